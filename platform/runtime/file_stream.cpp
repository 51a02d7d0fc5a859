/*
 * Carries out a stream's reads, writes and seeks as DOS calls on one handle, opened by the
 * constructor and closed by the destructor. After a failed open or a close, the open flag stops
 * them before they reach DOS: reads, writes and seeks return the invalid-handle code, and position
 * and size are 0.
 */
#include "platform/runtime/file_stream.h"

namespace sonvexa {

FileStream::FileStream(Dos& dos, std::string_view name, FileMode mode) : dos_(dos) {
  name = name.substr(0, MostFileNameLength);
  // Indexed by the value of the mode, so the order must follow FileMode; the first entry only
  // fills the place of Create, which never reads it.
  constexpr OpenAccess Access[] = {OpenAccess::ReadWrite, OpenAccess::Read, OpenAccess::Write,
                                   OpenAccess::ReadWrite};
  const DosResult<uint16_t> handle =
      mode == FileMode::Create ? dos_.Create(name) : dos_.Open(name, Access[static_cast<int>(mode)]);
  if (!handle.Ok()) {
    Fail(StreamStatus::InitError, Code(handle.Error));
    return;
  }
  handle_ = handle.Value;
  open_ = true;
}

FileStream::~FileStream() { Close(); }

void FileStream::Close() {
  // A second close, such as the destructor's after an explicit one, must not reach a handle number
  // that DOS may have given out again.
  if (!open_) return;
  dos_.Close(handle_);
  open_ = false;
}

void FileStream::Truncate() {
  if (!Ok() || !open_) return;
  // To DOS, a write of no bytes sets the end of the file at the current position.
  if (const DosResult<size_t> written = dos_.Write(handle_, {}); !written.Ok()) {
    Fail(StreamStatus::WriteError, Code(written.Error));
  }
}

uint16_t FileStream::DoRead(std::span<uint8_t> buffer, size_t& done) {
  done = 0;
  if (!open_) return Code(DosError::InvalidHandle);
  const DosResult<size_t> read = dos_.Read(handle_, buffer);
  done = read.Value;
  return Code(read.Error);
}

uint16_t FileStream::DoWrite(std::span<const uint8_t> bytes) {
  if (!open_) return Code(DosError::InvalidHandle);
  const DosResult<size_t> written = dos_.Write(handle_, bytes);
  if (!written.Ok()) return Code(written.Error);
  // A disk that is full takes less.
  return written.Value < bytes.size() ? Code(DosError::DiskFull) : 0;
}

uint16_t FileStream::DoSeek(uint32_t position) {
  if (!open_) return Code(DosError::InvalidHandle);
  return Code(dos_.Seek(handle_, static_cast<int32_t>(position), SeekOrigin::Start).Error);
}

uint32_t FileStream::DoPosition() {
  if (!open_) return 0;
  return dos_.Seek(handle_, 0, SeekOrigin::Current).Value;
}

uint32_t FileStream::DoSize() {
  if (!open_) return 0;
  // Measuring moves the DOS file pointer to the end, so the position is noted first and restored
  // after.
  const uint32_t position = DoPosition();
  const uint32_t size = dos_.Seek(handle_, 0, SeekOrigin::End).Value;
  dos_.Seek(handle_, static_cast<int32_t>(position), SeekOrigin::Start);
  return size;
}

}  // namespace sonvexa
