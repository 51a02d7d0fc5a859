// The BIOS key words that the module players' loops and pages act on (scan code x 256 + character),
// and the two halves of a word.
#pragma once

#include <cstdint>

#include "platform/pc/bits.h"
#include "toolbox/str_util.h"

namespace sonvexa::player_key {

constexpr uint16_t Esc = 0x011B;
constexpr uint16_t Home = 0x4700;
constexpr uint16_t PgUp = 0x4900;
constexpr uint16_t PgDn = 0x5100;
constexpr uint16_t Up = 0x4800;
constexpr uint16_t Down = 0x5000;
constexpr uint16_t Left = 0x4B00;
constexpr uint16_t Right = 0x4D00;
constexpr uint16_t CtrlLeft = 0x7300;
constexpr uint16_t CtrlRight = 0x7400;

// Scan codes of the keys that come without a character.
constexpr uint8_t F1 = 0x3B, F2 = 0x3C, F3 = 0x3D, F6 = 0x40, F7 = 0x41, F8 = 0x42, F9 = 0x43, F10 = 0x44;
constexpr uint8_t AltF1 = 0x68, AltF10 = 0x71;  // Alt+F1 .. Alt+F10
constexpr uint8_t Alt1 = 0x78, Alt0 = 0x81;     // Alt+1 .. Alt+9, Alt+0
constexpr uint8_t AltQ = 0x10, AltP = 0x19;     // Alt+Q, W, E, R, T, Y, U, I, O, P

constexpr uint8_t ScanCode(uint16_t word) { return HighByte(word); }
// The character of the word as a capital, for the command letters.
inline char Letter(uint16_t word) { return UpperChar(static_cast<char>(LowByte(word))); }
// F7, F8 and F9 change the view, after which the lower area is blanked.
constexpr bool IsViewKey(uint16_t word) {
  const uint8_t scan = ScanCode(word);
  return scan == F7 || scan == F8 || scan == F9;
}

}  // namespace sonvexa::player_key
