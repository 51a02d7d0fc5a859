// The host's audio device through SDL2, opened with the first sound. When there is none, the sound is
// dropped, one line on standard error says why, and the machine keeps to the wall clock.
#pragma once

#include <cstdint>

#include "platform/host/sound_out.h"

namespace sonvexa {

class AudioDevice final : public SoundOut {
 public:
  // How far the machine runs ahead of what is heard, with the output stage's look-ahead, before it next
  // waits. A slice adds 20 ms to the queue; the queue runs down to this less the look-ahead, 20 ms, which
  // holds the device's next buffer of 512 frames (11 ms) with 9 ms to spare for a late wake-up. A key is
  // heard that much sooner than with a deeper queue.
  static constexpr std::chrono::milliseconds Ahead{30};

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
