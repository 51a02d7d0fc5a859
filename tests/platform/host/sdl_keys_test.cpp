/*
 * Runs BiosKeyWord over a table of keys, each with a modifier state and the word it must give. The
 * rows cover letters, digits, punctuation, editing keys and function keys, plain and with Shift,
 * Caps Lock, Ctrl or Alt. A mismatch is reported with the key's name and the modifier bits.
 */
#include "platform/host/sdl_keys.h"

#include <gtest/gtest.h>

#include <optional>

namespace sonvexa {
namespace {

TEST(SdlKeysTest, KeysGiveTheKeyWordsOfThePcKeyboard) {
  struct Case {
    SDL_Scancode Key;
    uint16_t Mod;
    // The high byte is the scan code, the low byte the character: plain A gives 0x1E61, 0x1E and
    // 'a'. Shift or Caps Lock makes that 0x1E41, and both together cancel out. The low byte is 0
    // where no character belongs to the key, and nullopt stands for a key that gives no word at
    // all.
    std::optional<uint16_t> Word;
  };
  for (const Case& c : {
           Case{SDL_SCANCODE_A, KMOD_NONE, 0x1E61},
           Case{SDL_SCANCODE_A, KMOD_LSHIFT, 0x1E41},
           Case{SDL_SCANCODE_A, KMOD_CAPS, 0x1E41},
           Case{SDL_SCANCODE_A, KMOD_CAPS | KMOD_RSHIFT, 0x1E61},
           Case{SDL_SCANCODE_1, KMOD_CAPS, 0x0231},
           Case{SDL_SCANCODE_1, KMOD_LSHIFT, 0x0221},
           Case{SDL_SCANCODE_0, KMOD_NONE, 0x0B30},
           Case{SDL_SCANCODE_RIGHTBRACKET, KMOD_LSHIFT, 0x1B7D},
           Case{SDL_SCANCODE_GRAVE, KMOD_RSHIFT, 0x297E},
           Case{SDL_SCANCODE_BACKSLASH, KMOD_NONE, 0x2B5C},
           Case{SDL_SCANCODE_M, KMOD_NONE, 0x326D},
           Case{SDL_SCANCODE_SLASH, KMOD_LSHIFT, 0x353F},
           Case{SDL_SCANCODE_SPACE, KMOD_NONE, 0x3920},
           Case{SDL_SCANCODE_TAB, KMOD_LSHIFT, 0x0F00},
           Case{SDL_SCANCODE_C, KMOD_LCTRL, 0x2E03},
           Case{SDL_SCANCODE_X, KMOD_LALT, 0x2D00},
           Case{SDL_SCANCODE_1, KMOD_RALT, 0x7800},
           Case{SDL_SCANCODE_EQUALS, KMOD_LALT, 0x8300},
           Case{SDL_SCANCODE_RETURN, KMOD_NONE, 0x1C0D},
           Case{SDL_SCANCODE_KP_ENTER, KMOD_NONE, 0x1C0D},
           Case{SDL_SCANCODE_ESCAPE, KMOD_NONE, 0x011B},
           Case{SDL_SCANCODE_UP, KMOD_NONE, 0x4800},
           Case{SDL_SCANCODE_F1, KMOD_NONE, 0x3B00},
           Case{SDL_SCANCODE_F10, KMOD_LSHIFT, 0x5D00},
           Case{SDL_SCANCODE_F2, KMOD_LCTRL, 0x5F00},
           Case{SDL_SCANCODE_F3, KMOD_LALT, 0x6A00},
           Case{SDL_SCANCODE_F11, KMOD_NONE, 0x8500},
           Case{SDL_SCANCODE_F12, KMOD_LALT, 0x8C00},
           Case{SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, std::nullopt},
       }) {
    // With sym at 0 in each row, the word has to come from the scancode and the modifiers.
    const SDL_Keysym key{.scancode = c.Key, .sym = 0, .mod = c.Mod, .unused = 0};
    EXPECT_EQ(BiosKeyWord(key), c.Word) << SDL_GetScancodeName(c.Key) << " with " << c.Mod;
  }
}

}  // namespace
}  // namespace sonvexa
