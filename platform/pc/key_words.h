// The BIOS key word of a key from the terminal, as int 16h function 0 returns it on a PC with a US
// keyboard: scan code in the high byte, character in the low byte, 0 there for an extended key.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/host/host_terminal.h"

namespace sonvexa {

// None for a key that the PC's keyboard cannot make.
std::optional<uint16_t> BiosKeyWord(const TerminalKey& key);

}  // namespace sonvexa
