// The run time's text files: lines that end in CR LF, written and read through DOS handles. Input ends
// at the file's physical end or at a Ctrl-Z; a line may also end in LF or CR alone.
//
// Every operation reports to the run time's I/O result: with I/O checking on, a failure ends the
// program with its code as a run-time error; with it off, the code waits in IoResult, and until it is
// taken every text-file operation does nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/runtime/runtime.h"

namespace sonvexa {

class TextFile {
 public:
  static constexpr char CtrlZ = '\x1A';
  static constexpr size_t MostLine = 255;

  explicit TextFile(Runtime& runtime) : runtime_(runtime) {}
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  // The name the next Reset, Rewrite or Append opens, cut to 79 characters.
  void Assign(std::string_view name);
  // A handle that is open already, such as standard output; Close leaves it open.
  void AssignHandle(uint16_t handle, bool output);

  void Reset();    // for reading
  void Rewrite();  // a new, empty file for writing
  void Append();   // for writing at the end, over a Ctrl-Z there
  void Close();
  bool IsOpen() const { return mode_ != Mode::Closed; }

  // The rest of the line, of which at most `capacity` characters are kept; the line end is passed over.
  std::string ReadLine(size_t capacity = MostLine);
  // Up to the line end, which stays.
  std::string Read(size_t capacity = MostLine);
  bool Eof();
  bool EoLn();

  void Write(std::string_view text);
  void WriteLine(std::string_view text = {});
  void Flush();

 private:
  enum class Mode : uint8_t { Closed, Input, Output };

  bool Usable(Mode wanted);
  // Closes the file without a word, as a new Assign or the end of the file's life does.
  void Drop();
  void Open(Mode mode, bool create, bool append);
  // The next character without taking it; Ctrl-Z at the end.
  char Peek();
  void Report(DosError error) { runtime_.SetIoResult(Code(error)); }

  Runtime& runtime_;
  std::string name_;
  bool assigned_ = false;
  bool own_handle_ = true;
  uint16_t handle_ = 0;
  Mode mode_ = Mode::Closed;
  std::string buffer_;
  size_t position_ = 0;
  bool at_end_ = false;
};

}  // namespace sonvexa
