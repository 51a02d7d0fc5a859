// SONVEX.000, the screen texts that the players and the launcher show by line number: a DOS text file
// that is read from its start again for every page. A line is read as at most 80 characters; a line
// past the end of the file reads as empty.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos.h"

namespace sonvexa {

constexpr std::string_view OverlayTextFile = "SONVEX.000";
constexpr size_t OverlayLineCapacity = 80;

class OverlayText {
 public:
  // Reads the whole file, which is small; a file that cannot be read ends the program with its I/O error.
  OverlayText(Dos& dos, std::string_view path);

  // Back to line 1.
  void Reset() { next_ = 0; }
  void Skip(int lines);
  std::string ReadLine();
  // Line `number` (from 1), leaving the file after it.
  std::string Line(int number);

 private:
  std::vector<std::string> lines_;
  size_t next_ = 0;
};

}  // namespace sonvexa
