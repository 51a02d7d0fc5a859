// The program on the machine it is given, whose sound card is already on the ports and whose run time
// has the keyboard: the voice module, the resident FM driver (unless a test leaves it out) and the player.
#pragma once

#include "platform/runtime/runtime.h"

namespace sonvexa::vocfm {

void RunSxpfm(Runtime& runtime, bool fm_driver = true);

}  // namespace sonvexa::vocfm
