/*
 * Loads a text file into memory as lines and hands them out in turn or by number. The constructor
 * does all the disk work; afterwards Skip, ReadLine and Line move one shared position. A caller
 * that needs a certain line must therefore Reset first or use Line, which does so itself.
 */
#include "players/common/overlay_text.h"

#include <algorithm>
#include <array>

#include "platform/runtime/runtime.h"

namespace sonvexa {
namespace {

constexpr char EndOfFile = 0x1A;

}  // namespace

OverlayText::OverlayText(Dos& dos, std::string_view path) {
  const DosResult<uint16_t> handle = dos.Open(path, OpenAccess::Read);
  if (!handle.Ok()) IoError(Code(handle.Error));
  std::string text;
  std::array<uint8_t, 4096> chunk{};
  for (;;) {
    const DosResult<size_t> read = dos.Read(handle.Value, chunk);
    if (!read.Ok()) {
      // Closed before the error is raised, as IoError ends the program and the Close after the
      // loop would not be reached.
      dos.Close(handle.Value);
      IoError(Code(read.Error));
    }
    if (read.Value == 0) break;
    text.append(reinterpret_cast<const char*>(chunk.data()), read.Value);
  }
  dos.Close(handle.Value);

  // Ctrl-Z ends a DOS text file; lines end in CR LF, or in a lone LF.
  text = text.substr(0, text.find(EndOfFile));
  // A final line end adds no empty line: "A", CR LF, "B", CR LF gives two lines.
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines_.push_back(line.substr(0, OverlayLineCapacity));
    start = end + 1;
  }
}

// A negative count moves nothing, so Line(0) reads the first line, just as Line(1) does.
void OverlayText::Skip(int lines) { next_ += static_cast<size_t>(std::max(lines, 0)); }

std::string OverlayText::ReadLine() {
  const size_t at = next_++;
  return at < lines_.size() ? lines_[at] : std::string();
}

std::string OverlayText::Line(int number) {
  Reset();
  Skip(number - 1);
  return ReadLine();
}

}  // namespace sonvexa
