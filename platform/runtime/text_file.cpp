/*
 * Reads and writes text through one buffer that serves a single direction at a time, as the mode
 * says. Input goes through Peek, which refills the buffer from DOS and shows one character; the
 * readers step over it by moving the position. Output gathers in the buffer until Flush hands it
 * to DOS. The public calls first look for an I/O result still waiting, and the readers and writers
 * do so through Usable, which also sets the code that fits a wrong mode.
 */
#include "platform/runtime/text_file.h"

#include "platform/pc/byte_view.h"
#include "platform/runtime/file_stream.h"

namespace sonvexa {
namespace {

constexpr size_t BufferSize = 4096;

}  // namespace

TextFile::~TextFile() { Drop(); }

void TextFile::Drop() {
  // What a program wrote and did not close still reaches the file, and no error comes of it.
  if (mode_ == Mode::Output && !buffer_.empty()) runtime_.Dos.Write(handle_, AsBytes(buffer_));
  // A handle given by AssignHandle belongs to someone else and stays open.
  if (mode_ != Mode::Closed && own_handle_) runtime_.Dos.Close(handle_);
  mode_ = Mode::Closed;
  buffer_.clear();
}

void TextFile::Assign(std::string_view name) {
  Drop();
  name_ = std::string(name.substr(0, MostFileNameLength));
  assigned_ = true;
  own_handle_ = true;
}

void TextFile::AssignHandle(uint16_t handle, bool output) {
  Drop();
  assigned_ = true;
  own_handle_ = false;
  handle_ = handle;
  mode_ = output ? Mode::Output : Mode::Input;
  buffer_.clear();
  position_ = 0;
  at_end_ = false;
}

void TextFile::Open(Mode mode, bool create, bool append) {
  if (runtime_.IoFailed()) return;
  if (!assigned_) return runtime_.SetIoResult(io_result::FileNotAssigned);
  if (mode_ != Mode::Closed) Close();
  // Set only after Close, which must still know whether the old handle was the file's own.
  own_handle_ = true;
  const DosResult<uint16_t> handle =
      create ? runtime_.Dos.Create(name_)
             : runtime_.Dos.Open(name_, mode == Mode::Input ? OpenAccess::Read : OpenAccess::ReadWrite);
  if (!handle.Ok()) return Report(handle.Error);
  handle_ = handle.Value;
  mode_ = mode;
  buffer_.clear();
  position_ = 0;
  at_end_ = false;
  if (append) {
    // A Ctrl-Z at the end is written over.
    const DosResult<uint32_t> size = runtime_.Dos.Seek(handle_, 0, SeekOrigin::End);
    if (size.Ok() && size.Value > 0) {
      // Reading the last byte leaves the position at the end again. In a 10-byte file that ends in
      // Ctrl-Z, the second step back goes to offset 9, so the next write replaces it.
      runtime_.Dos.Seek(handle_, -1, SeekOrigin::End);
      std::array<uint8_t, 1> last{};
      runtime_.Dos.Read(handle_, last);
      if (last[0] == CtrlZ) runtime_.Dos.Seek(handle_, -1, SeekOrigin::End);
    }
  }
}

void TextFile::Reset() { Open(Mode::Input, false, false); }
void TextFile::Rewrite() { Open(Mode::Output, true, false); }
void TextFile::Append() { Open(Mode::Output, false, true); }

void TextFile::Close() {
  if (runtime_.IoFailed()) return;
  if (!assigned_) return runtime_.SetIoResult(io_result::FileNotAssigned);
  if (mode_ == Mode::Closed) return runtime_.SetIoResult(io_result::FileNotOpen);
  if (mode_ == Mode::Output) Flush();
  const DosError error = own_handle_ ? runtime_.Dos.Close(handle_) : DosError::None;
  // The file counts as closed even when DOS reports an error, so Drop does not close the handle a
  // second time.
  mode_ = Mode::Closed;
  Report(error);
}

bool TextFile::Usable(Mode wanted) {
  if (runtime_.IoFailed()) return false;
  if (mode_ == wanted) return true;
  if (!assigned_) {
    runtime_.SetIoResult(io_result::FileNotAssigned);
  } else if (mode_ == Mode::Closed) {
    runtime_.SetIoResult(io_result::FileNotOpen);
  } else {
    runtime_.SetIoResult(wanted == Mode::Input ? io_result::NotOpenForInput : io_result::NotOpenForOutput);
  }
  return false;
}

char TextFile::Peek() {
  if (position_ < buffer_.size()) return buffer_[position_];
  // Once the end or an error is met, DOS is not asked again until the file is reopened.
  if (at_end_) return CtrlZ;
  buffer_.resize(BufferSize);
  const DosResult<size_t> read =
      runtime_.Dos.Read(handle_, std::span(reinterpret_cast<uint8_t*>(buffer_.data()), buffer_.size()));
  buffer_.resize(read.Ok() ? read.Value : 0);
  position_ = 0;
  if (!read.Ok()) {
    at_end_ = true;
    runtime_.SetIoResult(io_result::DiskReadError);
    return CtrlZ;
  }
  if (buffer_.empty()) {
    at_end_ = true;
    return CtrlZ;
  }
  return buffer_[0];
}

std::string TextFile::Read(size_t capacity) {
  std::string text;
  if (!Usable(Mode::Input)) return text;
  // A Ctrl-Z in the data is never stepped over, so it goes on marking the end. Characters beyond
  // the capacity are taken but dropped: with capacity 3, "abcdef" gives "abc" and the position
  // still moves to the line end.
  for (char c = Peek(); c != '\r' && c != '\n' && c != CtrlZ; c = Peek()) {
    if (text.size() < capacity) text += c;
    ++position_;
  }
  return text;
}

std::string TextFile::ReadLine(size_t capacity) {
  std::string text = Read(capacity);
  // Asked again because a disk error inside Read may have left a result waiting.
  if (!Usable(Mode::Input)) return text;
  const char end = Peek();
  if (end == '\r') {
    ++position_;
    // Peek refills the buffer if the CR was its last character, so a CR LF split between two
    // blocks still counts as one line end.
    if (Peek() == '\n') ++position_;
  } else if (end == '\n') {
    ++position_;
  }
  return text;
}

bool TextFile::Eof() {
  // True on failure too, so a loop that reads until Eof comes to a stop.
  if (!Usable(Mode::Input)) return true;
  return Peek() == CtrlZ;
}

bool TextFile::EoLn() {
  if (!Usable(Mode::Input)) return true;
  const char c = Peek();
  return c == '\r' || c == '\n' || c == CtrlZ;
}

void TextFile::Write(std::string_view text) {
  if (!Usable(Mode::Output)) return;
  buffer_ += text;
  if (buffer_.size() >= BufferSize) Flush();
}

void TextFile::WriteLine(std::string_view text) {
  Write(text);
  Write("\r\n");
  // What goes to a device, such as the console, goes at once.
  if (mode_ == Mode::Output && runtime_.Dos.IsDevice(handle_)) Flush();
}

void TextFile::Flush() {
  if (mode_ != Mode::Output || buffer_.empty()) return;
  const DosResult<size_t> written = runtime_.Dos.Write(handle_, AsBytes(buffer_));
  const bool short_write = written.Ok() && written.Value < buffer_.size();
  // Emptied before any error is reported, so that text which failed is not sent again by a later
  // Flush or Drop.
  buffer_.clear();
  if (!written.Ok()) return Report(written.Error);
  // DOS calls a write to a full disk a success with fewer bytes written, so the count has to be
  // compared.
  if (short_write) runtime_.SetIoResult(io_result::DiskWriteError);
}

}  // namespace sonvexa
