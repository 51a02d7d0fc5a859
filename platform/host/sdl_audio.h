// The host's audio device through SDL2: ALSA, or the driver that SDL_AUDIODRIVER names. SDL's own thread
// takes the queue 512 frames at a time.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include "platform/host/queued_output.h"

namespace sonvexa {

class SdlAudio final : public QueuedOutput {
 public:
  // A playing device, or empty with `report` told why there is none.
  static std::unique_ptr<SdlAudio> Open(const SilenceReport& report);
  ~SdlAudio() override;

  void Drain() override;

 private:
  explicit SdlAudio(uint32_t device) : device_(device) {}
  void Write(std::span<const int16_t> samples) override;
  std::optional<std::chrono::nanoseconds> Queued() override;

  uint32_t device_;
};

}  // namespace sonvexa
