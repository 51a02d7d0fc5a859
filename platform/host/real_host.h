// The real things behind `Host`, as a program's entry builds them.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "platform/host/audio_clock.h"
#include "platform/host/host.h"
#include "platform/host/sdl_window.h"
#include "platform/host/sound_out.h"
#include "platform/host/system_terminal.h"
#include "platform/host/wall_clock.h"

namespace sonvexa {

class RealHost {
  bool fast_ = FastClockWanted();

 public:
  RealHost() { Clock.WakeOn(Terminal); }

  // Once the audio device plays, it paces the machine; a fast clock never waits for it.
  Host Interfaces() {
    return {.Clock = fast_ ? static_cast<HostClock&>(Clock) : Pacing,
            .Sound = *Sound,
            .Terminal = Terminal,
            .Window = Window};
  }

  // First in, last out: the terminal is put back after everything else has ended.
  SystemTerminal Terminal;
  WallClock Clock{fast_};
  std::unique_ptr<SoundOut> Sound = OpenSound();
  AudioClock Pacing{Clock, *Sound};
  SdlWindow Window;

 private:
  static bool FastClockWanted() {
    const char* clock = std::getenv("SONVEXA_CLOCK");
    return clock != nullptr && std::string_view(clock) == "fast";
  }

  // A value of SONVEXA_PCM that cannot be used ends the program before it starts.
  std::unique_ptr<SoundOut> OpenSound() {
    std::string error;
    std::unique_ptr<SoundOut> sound = OpenSoundOut(std::getenv("SONVEXA_PCM"), error,
                                                   [this](const std::string& line) { Terminal.Note(line); });
    if (!sound) {
      std::fprintf(stderr, "%s\n", error.c_str());
      std::exit(1);
    }
    return sound;
  }
};

}  // namespace sonvexa
