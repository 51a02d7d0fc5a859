// The host's audio, opened with the first sound: a stream of the desktop's sound server when one
// answers, else SDL2's device; SDL's when SDL_AUDIODRIVER names one of its drivers. When there is no
// device, the sound is dropped, one line on standard error says why, and the machine keeps to the wall
// clock.
#pragma once

#include <memory>

#include "platform/host/sound_out.h"

namespace sonvexa {

class AudioDevice final : public SoundOut {
 public:
  explicit AudioDevice(SilenceReport report) : report_(std::move(report)) {}

  void Play(std::span<const int16_t> samples, std::chrono::nanoseconds until) override;
  std::optional<std::chrono::nanoseconds> Lead(std::chrono::nanoseconds machine_time) override;
  void Drain() override;

 private:
  bool opened_ = false;
  SilenceReport report_;
  std::unique_ptr<SoundOut> out_;
};

}  // namespace sonvexa
