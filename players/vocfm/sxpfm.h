// The program on the machine it is given, whose sound card is already on the ports and whose run time
// has the keyboard: the voice module and the player.
#pragma once

#include "platform/runtime/runtime.h"

namespace sonvexa::vocfm {

void RunSxpfm(Runtime& runtime);

}  // namespace sonvexa::vocfm
