// The BIOS key words of keys pressed in an SDL window: scan code * 256 + character, for the US layout.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>

namespace sonvexa {

// None for a key that gives no key word, such as Shift alone.
std::optional<uint16_t> BiosKeyWord(const SDL_Keysym& key);

}  // namespace sonvexa
