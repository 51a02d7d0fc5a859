// What the DOS character device SBDSP$ plays: unsigned 8-bit mono samples, at the rate that the last
// device-control call gave, from the moment they are written. A writer that is further ahead than a
// moment waits, running the machine, so that what it writes is heard in time and nothing is lost.
#pragma once

#include <cstdint>
#include <deque>
#include <span>

#include "platform/pc/machine.h"
#include "platform/sound/held_level.h"
#include "platform/sound/mix_bus.h"

namespace sonvexa {

class DspStream final : public SoundSource {
 public:
  // A writer waits while more than this is still to be played.
  static constexpr Clocks MostAhead = ToClocks(std::chrono::milliseconds(150));
  static constexpr uint32_t StartRate = 22'050;

  DspStream(Machine& machine, MixBus& bus);

  // The rate of the samples written from now on, Hz; 0 is taken as 1.
  void SetRate(uint32_t rate);
  // Queues the samples, after waiting for those ahead of them to play down to `MostAhead`.
  void Write(std::span<const uint8_t> samples);

  // The machine time at which everything written has been played.
  Clocks EndOfQueue() const;

  void RenderUntil(Clocks time) override;

 private:
  struct Run {
    uint32_t Rate;
    uint64_t Samples = 0;  // written at this rate
  };

  Clocks TimeOfSample(uint64_t index) const;

  Machine& machine_;
  HeldLevel out_;
  std::deque<uint8_t> samples_;
  std::deque<Run> runs_;  // runs_.front() is being played
  uint32_t rate_ = StartRate;
  Clocks run_start_{};   // when the first sample of the run being played plays
  uint64_t played_ = 0;  // samples of that run played so far
  bool playing_ = false;
};

}  // namespace sonvexa
