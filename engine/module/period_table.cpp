/*
 * Turns periods, effect codes and fixed-width name fields into display text without keeping any
 * state; note names come from tables built at compile time.
 */
#include "engine/module/period_table.h"

#include <algorithm>

namespace sonvexa {

std::string PeriodNoteName(uint16_t period) {
  const auto& name = Notes.NoteNames[NoteOfPeriod(period)];
  return {name.begin(), name.end()};
}

std::string EffectCodeText(uint8_t code) {
  constexpr std::string_view HexDigits = "0123456789ABCDEF";
  // Code 0 means no effect, so the digits sit one higher: code 1 shows "0" and code 10 shows "9".
  if (code >= 1 && code <= 10) return {HexDigits[code - 1]};
  switch (code) {
    case 11: return "A";
    case 12: return "B";
    case 13: return "C";
    case 14: return "D";
    case 16: return "F";
    default: break;
  }
  if (code >= 17 && code <= 32) return {'E', HexDigits[code - 17]};
  return {EffectPlaceholder};
}

std::string CopyPadded(std::span<const uint8_t> field, size_t width) {
  std::string text(width, ' ');
  const size_t copied = std::min(width, field.size());
  for (size_t i = 0; i < copied && field[i] != 0; ++i) text[i] = static_cast<char>(field[i]);
  return text;
}

}  // namespace sonvexa
