// The host's audio device through SDL2, opened with the first sound. When there is none, the sound is
// dropped, one line on standard error says why, and the machine keeps to the wall clock.
#pragma once

#include <cstdint>

#include "platform/host/sound_out.h"

namespace sonvexa {

class AudioDevice final : public SoundOut {
 public:
  // About this much sound waits in the queue; the machine runs that far ahead of what is heard.
  static constexpr std::chrono::milliseconds Ahead{60};

  explicit AudioDevice(SilenceReport report) : report_(std::move(report)) {}
  ~AudioDevice() override;

  void Play(std::span<const int16_t> samples, std::chrono::nanoseconds until) override;
  std::optional<std::chrono::nanoseconds> Lead(std::chrono::nanoseconds machine_time) override;
  void Drain() override;

 private:
  bool Open();
  std::chrono::nanoseconds Queued() const;

  enum class State : uint8_t { Closed, Open, Failed };
  State state_ = State::Closed;
  SilenceReport report_;
  uint32_t device_ = 0;
  std::chrono::nanoseconds played_until_{};
};

}  // namespace sonvexa
