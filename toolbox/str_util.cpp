/*
 * Cuts, pads and trims texts, and converts numbers to text and back. Callers count positions from
 * 1, and the routines turn them into offsets from 0. ReadInteger does all the integer parsing and
 * reports where it stopped, while StrUtil::StrToInt keeps that position for a later look.
 * RealToStr and FormatReal both take their digits from Fixed, add their own padding, and cut to
 * the text capacity last.
 */
#include "toolbox/str_util.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace sonvexa {

std::string AsciizToStr(const RealMemory& memory, FarPtr at) { return memory.Asciiz(at, TextCapacity); }

char UpperChar(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

void FillStr(std::string& s, char ch, uint8_t count) { s.assign(count, ch); }

std::string Spaces(uint8_t n) {
  std::string s;
  FillStr(s, ' ', n);
  return s;
}

char LastChar(std::string_view s) { return s.empty() ? '\0' : s.back(); }

std::string CopyRange(std::string_view s, uint8_t from, uint8_t to) {
  // Position 0 must be refused before the subtraction, which would wrap. For 2 to 4 of "ABCDE" the
  // start is 1 and the length 3: "BCD".
  if (to < from || from == 0) return {};
  const size_t start = from - 1U;
  if (start >= s.size()) return {};
  return Cut(s.substr(start, to - from + 1U));
}

std::string CopyFrom(std::string_view s, uint8_t from) { return CopyRange(s, from, UINT8_MAX); }

std::string PadRight(std::string_view s, uint8_t width) {
  std::string result(s.substr(0, width));
  result.resize(width, ' ');
  return result;
}

std::string PadLeft(std::string_view s, uint8_t width) {
  const std::string_view kept = s.substr(0, width);
  return std::string(width - kept.size(), ' ') + std::string(kept);
}

void TrimRight(std::string& s) {
  while (LastChar(s) == ' ') s.pop_back();
}

// LastChar cannot serve here, as it gives character 0 for an empty text too and the loop would go
// on popping.
void TrimRightNul(std::string& s) {
  while (!s.empty() && s.back() == '\0') s.pop_back();
}

std::string IntToStr(int32_t n) { return std::to_string(n); }

std::string IntToStrZ(int32_t n, uint8_t width) {
  const std::string digits = IntToStr(n);
  // The minimum keeps the unsigned subtraction from wrapping when the digits are wider than
  // `width`.
  return Cut(std::string(width - std::min<size_t>(width, digits.size()), '0') + digits);
}

IntegerReading ReadInteger(std::string_view s) {
  // Takes an offset from 0 and reports a position from 1: "12x" fails at 3, and an empty text at
  // 1, just past its end.
  const auto fail = [](size_t index) { return IntegerReading{.Value = 0, .ErrorAt = index + 1}; };
  size_t i = s.find_first_not_of(' ');
  if (i == std::string_view::npos) return fail(s.size());
  bool negative = false;
  if (s[i] == '+' || s[i] == '-') negative = s[i++] == '-';
  const bool hex = i < s.size() && s[i] == '$';
  if (hex) ++i;
  if (i == s.size()) return fail(i);

  // Decimal stays within the signed range; hexadecimal may use all 32 bits, as "$FFFFFFFF" is -1.
  const uint64_t limit = hex ? UINT32_MAX : uint64_t{INT32_MAX} + (negative ? 1 : 0);
  uint64_t magnitude = 0;
  for (; i < s.size(); ++i) {
    const char c = UpperChar(s[i]);
    int digit = 0;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (hex && c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return fail(i);
    }
    magnitude = magnitude * (hex ? 16 : 10) + static_cast<uint64_t>(digit);
    // Testing after each digit keeps the magnitude within 32 bits, so the next multiplication
    // cannot overflow 64.
    if (magnitude > limit) return fail(i);
  }
  // Negating without a sign lets -2147483648 through, whose magnitude does not fit in an int32_t.
  const auto bits = static_cast<uint32_t>(negative ? 0 - magnitude : magnitude);
  return {.Value = static_cast<int32_t>(bits), .ErrorAt = 0};
}

int32_t StrUtil::StrToInt(std::string_view s) {
  const IntegerReading reading = ReadInteger(s);
  StrToIntError = static_cast<uint8_t>(reading.ErrorAt);
  return reading.Value;
}

namespace {

std::string Fixed(double r, int decimals) {
  std::array<char, 400> text{};
  const int length = std::snprintf(text.data(), text.size(), "%.*f", decimals, r);
  // snprintf returns the length it wanted, even past the buffer, or a negative number on failure;
  // the clamp covers both.
  return std::string(text.data(), static_cast<size_t>(std::clamp(length, 0, int{text.size()} - 1)));
}

}  // namespace

std::string RealToStr(double r, uint8_t width, uint8_t decimals) {
  const std::string body = Fixed(r, decimals);
  return Cut(std::string(width - std::min<size_t>(width, body.size()), ' ') + body);
}

std::string FormatReal(double value, uint8_t int_width, uint8_t frac_width, char fill, char prefix,
                       uint8_t sign_mode) {
  const double magnitude = std::fabs(value);
  const double whole = std::trunc(magnitude);
  std::string integer = Fixed(whole, 0);
  const std::string fraction_digits = Fixed(magnitude - whole, 14);  // "0." and 14 digits
  // The fraction is cut, not rounded, to the width asked: 2.999 with two places gives "2.99".
  // Places beyond these 13 digits get `fill`.
  std::string fraction = fraction_digits.substr(2, 13);

  if (integer.size() < int_width) integer.insert(0, int_width - integer.size(), fill);
  fraction.resize(frac_width, fill);
  std::string body = integer + "." + fraction;

  // With prefix '$', fill '0', widths 4 and 2 and mode 0, -2.5 switches to mode 2 and becomes
  // "$0002.50-".
  if (prefix != '\0' && sign_mode != 2) sign_mode = value < 0 ? 2 : 3;
  const char sign = value < 0 ? '-' : (value > 0 && sign_mode != 0 ? '+' : ' ');
  switch (sign_mode) {
    case 0:
    case 1: body.insert(body.begin(), sign); break;
    case 2: body.push_back(sign); break;
    default: break;
  }
  if (prefix != '\0') body.insert(body.begin(), prefix);
  return Cut(body);
}

}  // namespace sonvexa
