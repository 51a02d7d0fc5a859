// An audio output that holds a queue of its own, played at the output's pace: the machine keeps it
// `Ahead` of what has been heard and waits while it is further ahead.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/host/sound_out.h"

namespace sonvexa {

class QueuedOutput : public SoundOut {
 public:
  // How far the machine runs ahead of what is heard, with the output stage's 10 ms look-ahead, before it
  // next waits. A slice adds 20 ms, so the queue runs between 20 and 40 ms: enough for a late wake-up,
  // and a key is heard that much sooner than with a deeper queue.
  static constexpr std::chrono::milliseconds Ahead{30};
  static constexpr int BytesPerFrame = Channels * sizeof(int16_t);

  void Play(std::span<const int16_t> samples, std::chrono::nanoseconds until) final {
    played_until_ = until;
    Write(samples);
  }

  std::optional<std::chrono::nanoseconds> Lead(std::chrono::nanoseconds machine_time) final {
    const std::optional<std::chrono::nanoseconds> queued = Queued();
    if (!queued) return std::nullopt;
    // What is queued has not been heard; the machine is ahead by that, and by what it has run since.
    return machine_time - played_until_ + *queued - std::chrono::nanoseconds{Ahead};
  }

 protected:
  // How long Drain waits at most.
  static constexpr std::chrono::milliseconds LongestDrain{250};

  virtual void Write(std::span<const int16_t> samples) = 0;
  // The sound written and not yet heard; none when the output has stopped keeping time.
  virtual std::optional<std::chrono::nanoseconds> Queued() = 0;

 private:
  std::chrono::nanoseconds played_until_{};
};

}  // namespace sonvexa
