// Everything that the emulated PC takes from the world outside. A program gets the real things and a
// test gets fakes; files are real for both.
#pragma once

#include "platform/host/host_clock.h"
#include "platform/host/host_terminal.h"
#include "platform/host/host_window.h"
#include "platform/host/sound_out.h"

namespace sonvexa {

struct Host {
  HostClock& Clock;
  SoundOut& Sound;
  HostTerminal& Terminal;
  HostWindow& Window;
};

}  // namespace sonvexa
