// The program on the machine it is given: the sound card, the keyboard, the voice module and the player.
#pragma once

#include "platform/runtime/runtime.h"
#include "platform/sound/sound_system.h"

namespace sonvexa::vocfm {

void RunSxpfm(Runtime& runtime, SoundCard card);

}  // namespace sonvexa::vocfm
