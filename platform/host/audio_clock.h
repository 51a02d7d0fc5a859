// The clock of a program whose sound goes to the audio device: once the device plays, the machine keeps
// pace with what has been heard; before that, and without a device, with the clock it is given. Sleeping
// is that clock's, so that input still cuts a sleep short.
#pragma once

#include "platform/host/host_clock.h"
#include "platform/host/sound_out.h"

namespace sonvexa {

class AudioClock final : public HostClock {
 public:
  AudioClock(HostClock& wall, SoundOut& sound) : wall_(wall), sound_(sound) {}

  std::chrono::nanoseconds Lead(std::chrono::nanoseconds machine_time) override {
    if (const auto lead = sound_.Lead(machine_time)) return *lead;
    return wall_.Lead(machine_time);
  }
  void Sleep(std::chrono::nanoseconds duration) override { wall_.Sleep(duration); }

 private:
  HostClock& wall_;
  SoundOut& sound_;
};

}  // namespace sonvexa
