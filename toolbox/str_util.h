// Text routines that the launcher, the text UI and the players share: case, fill, cut, pad and trim, and
// numbers to text and back. Texts are code page 437 and hold at most 255 characters; a result that would
// be longer is cut at its end.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos/short_name.h"
#include "platform/pc/far_ptr.h"
#include "platform/pc/real_memory.h"

namespace sonvexa {

constexpr size_t TextCapacity = 255;

// The first `capacity` characters of `text`.
inline std::string Cut(std::string_view text, size_t capacity = TextCapacity) {
  return std::string(text.substr(0, capacity));
}

// The characters from `at` up to the first zero byte, at most 255.
std::string AsciizToStr(const RealMemory& memory, FarPtr at);

// Only a to z change; accented letters stay as they are. `UpperCase` of a text is DOS's own, from
// platform/dos/short_name.h.
char UpperChar(char c);

void FillStr(std::string& s, char ch, uint8_t count);
std::string Spaces(uint8_t n);
// Character 0 for an empty text.
char LastChar(std::string_view s);

// Characters `from` to `to`, counted from 1; empty when `to` comes before `from`.
std::string CopyRange(std::string_view s, uint8_t from, uint8_t to);
std::string CopyFrom(std::string_view s, uint8_t from);

// Both cut a longer text to its first `width` characters; they differ in where the blanks go.
std::string PadRight(std::string_view s, uint8_t width);
std::string PadLeft(std::string_view s, uint8_t width);

void TrimRight(std::string& s);
// Archive member names and catalogue titles are padded with zero bytes.
void TrimRightNul(std::string& s);

std::string IntToStr(int32_t n);
// Zeros on the left up to `width`, in front of a sign too: -5 to width 4 is "00-5". Never cut.
std::string IntToStrZ(int32_t n, uint8_t width);

// How far a text reads as an integer, the way the run time reads one: leading blanks, an optional sign,
// decimal digits or "$" and hexadecimal digits, and nothing after them.
struct IntegerReading {
  int32_t Value = 0;   // 0 unless the whole text was read
  size_t ErrorAt = 0;  // 1-based position of the first character that could not be read; 0 for none
  bool Ok() const { return ErrorAt == 0; }
};
IntegerReading ReadInteger(std::string_view s);

// Fixed-point text of `r` with `decimals` digits after the point, right-aligned in `width`, never cut.
std::string RealToStr(double r, uint8_t width, uint8_t decimals);

// Fixed-point text with the integer part filled on the left and the fraction filled or cut on the right,
// both with `fill`. Sign modes: 0 "-" or a blank in front, 1 "-", "+" or (for zero) a blank in front,
// 2 the same at the end, 3 none. A `prefix` other than character 0 goes in front of everything, and turns
// the sign into "-" at the end for a negative value and none otherwise, unless mode 2 was asked.
std::string FormatReal(double value, uint8_t int_width, uint8_t frac_width, char fill, char prefix,
                       uint8_t sign_mode);

// Turns 1-based row and column numbers into 0-based offsets.
inline void DecrementPair(uint16_t& a, uint16_t& b) {
  --a;
  --b;
}

// The state of the text routines: where the last `StrToInt` stopped.
class StrUtil {
 public:
  // 0 when the whole text could not be read; the low byte of the position of the first bad character
  // goes to `StrToIntError` (0 when there was none).
  int32_t StrToInt(std::string_view s);

  uint8_t StrToIntError = 0;
};

}  // namespace sonvexa
