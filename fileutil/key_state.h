// The two looks at the keyboard that the players' loops take without reading a key.
#pragma once

#include "platform/pc/machine.h"

namespace sonvexa {

// Bit 5 of the BIOS keyboard flags.
bool NumLockOn(const Machine& machine);
// Whether the BIOS key buffer holds a key; the key stays there. The host's input is taken in before the
// look and after a wait. An empty buffer lets the machine idle for a slice first, so that a loop on it
// waits rather than spins; never longer, also while the machine rests, because the loops that look
// work between looks (a polled device, a listing). Interrupts are on afterwards.
bool KeyWaiting(Machine& machine);

}  // namespace sonvexa
