// The host's audio device through SDL2: ALSA, or the driver that SDL_AUDIODRIVER names. SDL's own thread
// takes the queue 512 frames at a time.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include "platform/host/sound_out.h"

namespace sonvexa {

class SdlAudio final : public SoundOut {
 public:
  // How far the machine runs ahead of what is heard, with the output stage's look-ahead, before it next
  // waits. A slice adds 20 ms to the queue; the queue runs down to this less the look-ahead, 20 ms, which
  // holds the device's next buffer of 512 frames (11 ms) with 9 ms to spare for a late wake-up. A key is
  // heard that much sooner than with a deeper queue.
  static constexpr std::chrono::milliseconds Ahead{30};

  // A playing device, or empty with `report` told why there is none.
  static std::unique_ptr<SdlAudio> Open(const SilenceReport& report);
  ~SdlAudio() override;

  void Play(std::span<const int16_t> samples, std::chrono::nanoseconds until) override;
  std::optional<std::chrono::nanoseconds> Lead(std::chrono::nanoseconds machine_time) override;
  void Drain() override;

 private:
  explicit SdlAudio(uint32_t device) : device_(device) {}
  std::chrono::nanoseconds Queued() const;

  uint32_t device_;
  std::chrono::nanoseconds played_until_{};
};

}  // namespace sonvexa
