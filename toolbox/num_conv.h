// Bytes and words as hexadecimal digits, and numbers written in any base from 2 to 36.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace sonvexa {

class NumConv {
 public:
  // '0' + n below 10, else a letter: 10 is 'A' with `HexCase` 0 and 'a' with 32.
  char HexDigit(uint8_t n) const;
  std::string ByteToHex(uint8_t b) const;  // high nibble first
  std::string WordToHex(uint16_t w) const;

  // Reads the first 32 characters of `s` as a number in `base`, from the last character to the first.
  // The first character that is no digit of the base sets `NumBaseError`, still adds its share (its
  // position in the 36 digits, or 255) and stops the reading; an empty text is 0. Overflow wraps.
  uint32_t StrToNumBase(std::string_view s, uint8_t base);
  uint32_t HexToNum(std::string_view s) { return StrToNumBase(s, 16); }

  uint8_t HexCase = 0;
  bool NumBaseError = false;
};

}  // namespace sonvexa
