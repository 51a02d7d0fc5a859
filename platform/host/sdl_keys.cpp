#include "platform/host/sdl_keys.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace sonvexa {
namespace {

// A key of the PC keyboard: its scan code and the characters it gives alone and with Shift (0: none).
struct PcKey {
  uint8_t Scan;
  char Plain;
  char Shifted;
};

// The rows of character keys of the US layout, as the BIOS reports them: the scan code of the row's first
// key, then what each key along the row gives alone and with Shift.
struct KeyRow {
  uint8_t FirstScan;
  std::string_view Plain;
  std::string_view Shifted;
};
constexpr std::array KeyRows{
    KeyRow{0x02, "1234567890-=", "!@#$%^&*()_+"},
    KeyRow{0x10, "qwertyuiop[]", "QWERTYUIOP{}"},
    KeyRow{0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    KeyRow{0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
};

// What a character key gives alone on the US layout, which SDL's scan codes follow; 0 for other keys.
char UsCharacter(SDL_Scancode key) {
  if (key >= SDL_SCANCODE_A && key <= SDL_SCANCODE_Z) return static_cast<char>('a' + (key - SDL_SCANCODE_A));
  if (key >= SDL_SCANCODE_1 && key <= SDL_SCANCODE_9) return static_cast<char>('1' + (key - SDL_SCANCODE_1));
  constexpr std::array<std::pair<SDL_Scancode, char>, 12> Others{{
      {SDL_SCANCODE_0, '0'},
      {SDL_SCANCODE_MINUS, '-'},
      {SDL_SCANCODE_EQUALS, '='},
      {SDL_SCANCODE_LEFTBRACKET, '['},
      {SDL_SCANCODE_RIGHTBRACKET, ']'},
      {SDL_SCANCODE_SEMICOLON, ';'},
      {SDL_SCANCODE_APOSTROPHE, '\''},
      {SDL_SCANCODE_GRAVE, '`'},
      {SDL_SCANCODE_BACKSLASH, '\\'},
      {SDL_SCANCODE_COMMA, ','},
      {SDL_SCANCODE_PERIOD, '.'},
      {SDL_SCANCODE_SLASH, '/'},
  }};
  const auto* other = std::ranges::find(Others, key, &std::pair<SDL_Scancode, char>::first);
  return other != Others.end() ? other->second : '\0';
}

// The keys outside those rows.
constexpr std::array<std::pair<SDL_Scancode, PcKey>, 16> OtherKeys{{
    {SDL_SCANCODE_ESCAPE, {0x01, 27, 27}},
    {SDL_SCANCODE_BACKSPACE, {0x0E, 8, 8}},
    {SDL_SCANCODE_TAB, {0x0F, 9, 0}},
    {SDL_SCANCODE_RETURN, {0x1C, 13, 13}},
    {SDL_SCANCODE_KP_ENTER, {0x1C, 13, 13}},
    {SDL_SCANCODE_SPACE, {0x39, ' ', ' '}},
    {SDL_SCANCODE_HOME, {0x47, 0, 0}},
    {SDL_SCANCODE_UP, {0x48, 0, 0}},
    {SDL_SCANCODE_PAGEUP, {0x49, 0, 0}},
    {SDL_SCANCODE_LEFT, {0x4B, 0, 0}},
    {SDL_SCANCODE_RIGHT, {0x4D, 0, 0}},
    {SDL_SCANCODE_END, {0x4F, 0, 0}},
    {SDL_SCANCODE_DOWN, {0x50, 0, 0}},
    {SDL_SCANCODE_PAGEDOWN, {0x51, 0, 0}},
    {SDL_SCANCODE_INSERT, {0x52, 0, 0}},
    {SDL_SCANCODE_DELETE, {0x53, 0, 0}},
}};

std::optional<PcKey> PcKeyOf(SDL_Scancode key) {
  if (const char plain = UsCharacter(key); plain != 0) {
    for (const KeyRow& row : KeyRows) {
      if (const size_t at = row.Plain.find(plain); at != std::string_view::npos) {
        return PcKey{static_cast<uint8_t>(row.FirstScan + at), plain, row.Shifted[at]};
      }
    }
  }
  const auto* other = std::ranges::find(OtherKeys, key, &std::pair<SDL_Scancode, PcKey>::first);
  if (other == OtherKeys.end()) return std::nullopt;
  return other->second;
}

// F1 to F10 have scan codes 3Bh to 44h alone, and further rows with Shift, Ctrl and Alt; F11 and F12
// came later and stand apart.
constexpr uint8_t FunctionScan(int n, SDL_Keymod mod) {
  const int row = (mod & KMOD_ALT) != 0 ? 3 : (mod & KMOD_CTRL) != 0 ? 2 : (mod & KMOD_SHIFT) != 0 ? 1 : 0;
  if (n <= 10) return static_cast<uint8_t>(std::array{0x3B, 0x54, 0x5E, 0x68}[row] + n - 1);
  return static_cast<uint8_t>(std::array{0x85, 0x87, 0x89, 0x8B}[row] + n - 11);
}

constexpr uint16_t KeyWord(uint8_t scan, uint8_t character) {
  return static_cast<uint16_t>(scan << 8 | character);
}

}  // namespace

std::optional<uint16_t> BiosKeyWord(const SDL_Keysym& key) {
  const auto mod = static_cast<SDL_Keymod>(key.mod);
  if (key.scancode >= SDL_SCANCODE_F1 && key.scancode <= SDL_SCANCODE_F12) {
    return KeyWord(FunctionScan(key.scancode - SDL_SCANCODE_F1 + 1, mod), 0);
  }
  const std::optional<PcKey> pc = PcKeyOf(key.scancode);
  if (!pc) return std::nullopt;
  if ((mod & KMOD_ALT) != 0) {
    // Alt with a digit row key reports scan codes 78h to 83h.
    if (pc->Scan >= 0x02 && pc->Scan <= 0x0D) return KeyWord(pc->Scan + 0x76, 0);
    return KeyWord(pc->Scan, 0);
  }
  if ((mod & KMOD_CTRL) != 0) {
    if (pc->Plain >= 'a' && pc->Plain <= 'z') return KeyWord(pc->Scan, pc->Plain - 'a' + 1);
    return KeyWord(pc->Scan, pc->Plain);
  }
  const bool caps = (mod & KMOD_CAPS) != 0 && pc->Plain >= 'a' && pc->Plain <= 'z';
  const bool shifted = ((mod & KMOD_SHIFT) != 0) != caps;
  return KeyWord(pc->Scan, static_cast<uint8_t>(shifted ? pc->Shifted : pc->Plain));
}

}  // namespace sonvexa
