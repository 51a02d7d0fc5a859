// Keeps the summed sound below full scale without bending its waveform. Where a frame would pass the
// ceiling, the gain of both sides comes down along a ramp that ends at that frame, so the frames are told
// to the limiter a little before it gives their gain; after the peak the gain rises back slowly. Sound that
// stays below the ceiling keeps its level.
#pragma once

#include <array>
#include <cstddef>

#include "platform/sound/mix_bus.h"

namespace sonvexa {

class PeakLimiter {
 public:
  static constexpr float Ceiling = 0.9F;
  // How many frames ahead the ramp begins: 2 ms.
  static constexpr size_t Attack = OutputRate / 500;

  // Takes the size of the next frame to come (its larger side), at most `Attack` + 1 of them ahead of
  // the frame whose gain is given next.
  void Look(float size);
  // The gain of the oldest frame looked at, which is then passed.
  float Next();

 private:
  std::array<float, Attack + 1> needed_{};  // the gain that each frame looked at needs, oldest at first_
  size_t first_ = 0;
  size_t count_ = 0;
  int over_ = 0;  // of them, the frames that need less than 1
  float gain_ = 1;
};

}  // namespace sonvexa
