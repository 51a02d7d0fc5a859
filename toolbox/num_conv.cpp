/*
 * Converts numbers to hexadecimal text, building words from bytes and bytes from digits, and reads
 * digit text back by adding each digit times a growing weight.
 */
#include "toolbox/num_conv.h"

#include "toolbox/str_util.h"

namespace sonvexa {
namespace {

constexpr std::string_view NumBaseDigits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr uint8_t NoDigit = 255;
constexpr size_t MostNumberLength = 32;

}  // namespace

// 0x37 is 'A' less 10, so 11 gives 0x42, 'B'; adding 32 makes it 'b'.
char NumConv::HexDigit(uint8_t n) const { return static_cast<char>(n < 10 ? '0' + n : n + 0x37 + HexCase); }

std::string NumConv::ByteToHex(uint8_t b) const { return {HexDigit(b >> 4), HexDigit(b & 0x0F)}; }

std::string NumConv::WordToHex(uint16_t w) const {
  return ByteToHex(static_cast<uint8_t>(w >> 8)) + ByteToHex(static_cast<uint8_t>(w));
}

uint32_t NumConv::StrToNumBase(std::string_view s, uint8_t base) {
  s = s.substr(0, MostNumberLength);
  NumBaseError = false;
  uint32_t total = 0;
  uint32_t weight = 1;
  // Going backwards, "1F" in base 16 adds 15 * 1, then 1 * 16, which is 31.
  for (auto c = s.rbegin(); c != s.rend() && !NumBaseError; ++c) {
    const size_t position = NumBaseDigits.find(UpperChar(*c));
    const uint32_t value = position == std::string_view::npos ? NoDigit : static_cast<uint32_t>(position);
    if (value >= base) NumBaseError = true;
    total += weight * value;
    weight *= base;
  }
  return total;
}

}  // namespace sonvexa
