#include "platform/host/sdl_keys.h"

#include <algorithm>
#include <array>

namespace sonvexa {
namespace {

// A key of the PC keyboard: its scan code and the characters it gives alone and with Shift (0: none).
struct PcKey {
  SDL_Scancode Sdl;
  uint8_t Scan;
  char Plain;
  char Shifted;
};

// The US layout, as the BIOS reports it.
constexpr std::array PcKeys{
    PcKey{SDL_SCANCODE_ESCAPE, 0x01, 27, 27},
    PcKey{SDL_SCANCODE_1, 0x02, '1', '!'},
    PcKey{SDL_SCANCODE_2, 0x03, '2', '@'},
    PcKey{SDL_SCANCODE_3, 0x04, '3', '#'},
    PcKey{SDL_SCANCODE_4, 0x05, '4', '$'},
    PcKey{SDL_SCANCODE_5, 0x06, '5', '%'},
    PcKey{SDL_SCANCODE_6, 0x07, '6', '^'},
    PcKey{SDL_SCANCODE_7, 0x08, '7', '&'},
    PcKey{SDL_SCANCODE_8, 0x09, '8', '*'},
    PcKey{SDL_SCANCODE_9, 0x0A, '9', '('},
    PcKey{SDL_SCANCODE_0, 0x0B, '0', ')'},
    PcKey{SDL_SCANCODE_MINUS, 0x0C, '-', '_'},
    PcKey{SDL_SCANCODE_EQUALS, 0x0D, '=', '+'},
    PcKey{SDL_SCANCODE_BACKSPACE, 0x0E, 8, 8},
    PcKey{SDL_SCANCODE_TAB, 0x0F, 9, 0},
    PcKey{SDL_SCANCODE_Q, 0x10, 'q', 'Q'},
    PcKey{SDL_SCANCODE_W, 0x11, 'w', 'W'},
    PcKey{SDL_SCANCODE_E, 0x12, 'e', 'E'},
    PcKey{SDL_SCANCODE_R, 0x13, 'r', 'R'},
    PcKey{SDL_SCANCODE_T, 0x14, 't', 'T'},
    PcKey{SDL_SCANCODE_Y, 0x15, 'y', 'Y'},
    PcKey{SDL_SCANCODE_U, 0x16, 'u', 'U'},
    PcKey{SDL_SCANCODE_I, 0x17, 'i', 'I'},
    PcKey{SDL_SCANCODE_O, 0x18, 'o', 'O'},
    PcKey{SDL_SCANCODE_P, 0x19, 'p', 'P'},
    PcKey{SDL_SCANCODE_LEFTBRACKET, 0x1A, '[', '{'},
    PcKey{SDL_SCANCODE_RIGHTBRACKET, 0x1B, ']', '}'},
    PcKey{SDL_SCANCODE_RETURN, 0x1C, 13, 13},
    PcKey{SDL_SCANCODE_KP_ENTER, 0x1C, 13, 13},
    PcKey{SDL_SCANCODE_A, 0x1E, 'a', 'A'},
    PcKey{SDL_SCANCODE_S, 0x1F, 's', 'S'},
    PcKey{SDL_SCANCODE_D, 0x20, 'd', 'D'},
    PcKey{SDL_SCANCODE_F, 0x21, 'f', 'F'},
    PcKey{SDL_SCANCODE_G, 0x22, 'g', 'G'},
    PcKey{SDL_SCANCODE_H, 0x23, 'h', 'H'},
    PcKey{SDL_SCANCODE_J, 0x24, 'j', 'J'},
    PcKey{SDL_SCANCODE_K, 0x25, 'k', 'K'},
    PcKey{SDL_SCANCODE_L, 0x26, 'l', 'L'},
    PcKey{SDL_SCANCODE_SEMICOLON, 0x27, ';', ':'},
    PcKey{SDL_SCANCODE_APOSTROPHE, 0x28, '\'', '"'},
    PcKey{SDL_SCANCODE_GRAVE, 0x29, '`', '~'},
    PcKey{SDL_SCANCODE_BACKSLASH, 0x2B, '\\', '|'},
    PcKey{SDL_SCANCODE_Z, 0x2C, 'z', 'Z'},
    PcKey{SDL_SCANCODE_X, 0x2D, 'x', 'X'},
    PcKey{SDL_SCANCODE_C, 0x2E, 'c', 'C'},
    PcKey{SDL_SCANCODE_V, 0x2F, 'v', 'V'},
    PcKey{SDL_SCANCODE_B, 0x30, 'b', 'B'},
    PcKey{SDL_SCANCODE_N, 0x31, 'n', 'N'},
    PcKey{SDL_SCANCODE_M, 0x32, 'm', 'M'},
    PcKey{SDL_SCANCODE_COMMA, 0x33, ',', '<'},
    PcKey{SDL_SCANCODE_PERIOD, 0x34, '.', '>'},
    PcKey{SDL_SCANCODE_SLASH, 0x35, '/', '?'},
    PcKey{SDL_SCANCODE_SPACE, 0x39, ' ', ' '},
    PcKey{SDL_SCANCODE_HOME, 0x47, 0, 0},
    PcKey{SDL_SCANCODE_UP, 0x48, 0, 0},
    PcKey{SDL_SCANCODE_PAGEUP, 0x49, 0, 0},
    PcKey{SDL_SCANCODE_LEFT, 0x4B, 0, 0},
    PcKey{SDL_SCANCODE_RIGHT, 0x4D, 0, 0},
    PcKey{SDL_SCANCODE_END, 0x4F, 0, 0},
    PcKey{SDL_SCANCODE_DOWN, 0x50, 0, 0},
    PcKey{SDL_SCANCODE_PAGEDOWN, 0x51, 0, 0},
    PcKey{SDL_SCANCODE_INSERT, 0x52, 0, 0},
    PcKey{SDL_SCANCODE_DELETE, 0x53, 0, 0},
};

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
  const auto* pc = std::ranges::find(PcKeys, key.scancode, &PcKey::Sdl);
  if (pc == PcKeys.end()) return std::nullopt;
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
