/*
 * Translates one terminal key into a scan code and character, without keeping any state.
 * BiosKeyWord sorts by the kind of key: characters are looked up in the main block's rows,
 * function keys are computed from a base per modifier, and cursor keys come from a table. Where
 * several modifiers are held, Alt outranks Ctrl and Ctrl outranks Shift.
 */
#include "platform/pc/key_words.h"

#include <array>
#include <string_view>

#include "platform/pc/bits.h"

namespace sonvexa {
namespace {

using namespace key_modifier;

// The keys of the main block, with the scan code of the first in each row; shifted and unshifted.
struct KeyRow {
  uint8_t FirstScan;
  std::string_view Plain, Shifted;
};
// The two strings of a row must stay aligned, because a character's place is added to FirstScan: 5
// and % are both at place 4, giving 06h.
constexpr std::array<KeyRow, 4> MainBlock{{
    {0x02, "1234567890-=", "!@#$%^&*()_+"},
    {0x10, "qwertyuiop[]", "QWERTYUIOP{}"},
    {0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
}};
constexpr uint8_t SpaceScan = 0x39;

// Gives 0 for a character that no key in the table types; AltCharacter relies on that to refuse
// it.
uint8_t ScanOf(uint8_t character) {
  if (character == ' ') return SpaceScan;
  for (const KeyRow& row : MainBlock) {
    for (const std::string_view keys : {row.Plain, row.Shifted}) {
      if (const size_t at = keys.find(static_cast<char>(character)); at != std::string_view::npos) {
        return static_cast<uint8_t>(row.FirstScan + at);
      }
    }
  }
  return 0;
}

// The scan codes of the cursor block: plain, with Ctrl, with Alt.
struct CursorKey {
  Key Name;
  uint8_t Plain, Ctrl, Alt;
};
constexpr std::array<CursorKey, 10> CursorBlock{{
    {Key::Home, 0x47, 0x77, 0x97},
    {Key::Up, 0x48, 0x8D, 0x98},
    {Key::PageUp, 0x49, 0x84, 0x99},
    {Key::Left, 0x4B, 0x73, 0x9B},
    {Key::Right, 0x4D, 0x74, 0x9D},
    {Key::End, 0x4F, 0x75, 0x9F},
    {Key::Down, 0x50, 0x91, 0xA0},
    {Key::PageDown, 0x51, 0x76, 0xA1},
    {Key::Insert, 0x52, 0x92, 0xA2},
    {Key::Delete, 0x53, 0x93, 0xA3},
}};

constexpr uint16_t Extended(uint8_t scan) { return MakeWord(scan, 0); }

// F11 and F12 have codes apart from the first ten. Alt-F3 is 68h + 2 = 6Ah, Shift-F12 is 87h + 1 =
// 88h. The caller has checked that the number is 1 to 12.
uint16_t FunctionKey(int number, uint8_t modifiers) {
  if (number <= 10) {
    const int first = (modifiers & Alt) != 0     ? 0x68
                      : (modifiers & Ctrl) != 0  ? 0x5E
                      : (modifiers & Shift) != 0 ? 0x54
                                                 : 0x3B;
    return Extended(static_cast<uint8_t>(first + number - 1));
  }
  const int first = (modifiers & Alt) != 0     ? 0x8B
                    : (modifiers & Ctrl) != 0  ? 0x89
                    : (modifiers & Shift) != 0 ? 0x87
                                               : 0x85;
  return Extended(static_cast<uint8_t>(first + number - 11));
}

std::optional<uint16_t> AltCharacter(uint8_t character) {
  // A control character goes back to its letter, so 1 with Alt gives the same 1E00h as Alt-A.
  if (character >= 1 && character <= 26) character = static_cast<uint8_t>('a' + character - 1);
  // Digits, minus and equals have codes of their own with Alt, so they must be caught before
  // ScanOf: Alt-1 is 7800h, not 0200h.
  if (character >= '1' && character <= '9') return Extended(static_cast<uint8_t>(0x78 + character - '1'));
  if (character == '0') return Extended(0x81);
  if (character == '-') return Extended(0x82);
  if (character == '=') return Extended(0x83);
  const uint8_t scan = ScanOf(character);
  if (scan == 0) return std::nullopt;
  return Extended(scan);
}

uint16_t Character(uint8_t character) {
  if (character == 0) return Extended(0x03);  // Ctrl-@
  // The scan code is that of the letter's key: Ctrl-C, character 3, gives 2E03h.
  if (character >= 1 && character <= 26)
    return MakeWord(ScanOf(static_cast<uint8_t>('a' + character - 1)), character);
  constexpr std::array<uint8_t, 5> ControlScans = {0x01, 0x2B, 0x1B, 0x07, 0x0C};  // 27 to 31
  // 0 to 26 have already returned, so the index starts at 0: character 28 gives 2B1Ch.
  if (character < 32) return MakeWord(ControlScans[character - 27], character);
  // Characters beyond ASCII come as from the numeric keypad with Alt held: no scan code.
  return MakeWord(character < 0x80 ? ScanOf(character) : 0, character);
}

}  // namespace

std::optional<uint16_t> BiosKeyWord(const TerminalKey& key) {
  const uint8_t modifiers = key.Modifiers;
  const bool alt = (modifiers & Alt) != 0, ctrl = (modifiers & Ctrl) != 0, shift = (modifiers & Shift) != 0;
  switch (key.Name) {
    // Ctrl and Shift are not looked at here; the character itself decides the word.
    case Key::Character: return alt ? AltCharacter(key.Char) : Character(key.Char);
    case Key::Enter: return alt ? Extended(0x1C) : ctrl ? 0x1C0A : 0x1C0D;
    case Key::Escape: return alt ? Extended(0x01) : 0x011B;
    case Key::Tab: return alt ? Extended(0xA5) : ctrl ? Extended(0x94) : shift ? Extended(0x0F) : 0x0F09;
    case Key::Backspace: return alt ? Extended(0x0E) : ctrl ? 0x0E7F : 0x0E08;
    case Key::Function:
      // Without this check F13 would come out as 85h + 2 = 87h, the code of Shift-F11.
      if (key.Function < 1 || key.Function > 12) return std::nullopt;
      return FunctionKey(key.Function, modifiers);
    default: break;
  }
  for (const CursorKey& cursor : CursorBlock) {
    // Shift makes no difference: Shift-Home gives 4700h, as Home does.
    if (cursor.Name == key.Name) return Extended(alt ? cursor.Alt : ctrl ? cursor.Ctrl : cursor.Plain);
  }
  return std::nullopt;
}

}  // namespace sonvexa
