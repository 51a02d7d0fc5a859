// Keeps the summed sound below full scale without bending its waveform. Where a frame would pass the
// ceiling, the gain of both sides comes down along a ramp that ends at that frame, so the frames are told
// to the limiter a little before it gives their gain; after the peak the gain rises back slowly. Sound that
// stays below the ceiling keeps its level.
//
// The ramp costs the same for every frame, however loud: the gain a frame may have is the average, over
// the `Attack` + 1 frames up to it, of the least gain that any frame within `Attack` frames after each of
// them needs. For a lone peak that average falls along a straight line from 1 to the peak's gain; where
// peaks come close together it lies below the line of each of them.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/sound/mix_bus.h"

namespace sonvexa {

class PeakLimiter {
 public:
  static constexpr float Ceiling = 0.9F;
  // How many frames ahead the ramp begins: 2 ms.
  static constexpr size_t Attack = OutputRate / 500;

  // Takes the size of the next frame to come (its larger side), at most `Attack` + 1 of them ahead of
  // the frame whose gain is given next.
  void Look(float size) {
    if (looked_ - passed_ == static_cast<int64_t>(Span)) Next();
    const int64_t frame = looked_++;
    if (size <= Ceiling) return;
    if (frame < static_cast<int64_t>(Attack)) first_needs_[frame] = Ceiling / size;
    AddNeed(frame, Ceiling / size);
  }

  // The gain of the oldest frame looked at, which is then passed.
  float Next() {
    if (looked_ == passed_) return gain_;
    if (needs_count_ > 0 || deep_ > 0) return NextDown();
    // Nothing near needs less than 1, and every depth in the ring is 0, so where it stands does not
    // matter: the gain only comes back.
    ++passed_;
    if (gain_ < 1) gain_ = std::min(gain_ + (1 - gain_) * Release, 1.0F);
    return gain_;
  }

 private:
  static const float Release;

  static constexpr size_t Span = Attack + 1;

  void AddNeed(int64_t frame, float needed);
  float NextDown();
  // Lays the depths that the windows before the first frame would have had: those of the frames in them.
  void StartDepths();
  // A power of two above `Span`, so that the ring positions wrap with a mask.
  static constexpr size_t RingSize = 128;
  static_assert(RingSize >= Span && (RingSize & (RingSize - 1)) == 0);

  // A frame looked at that needs less than 1.
  struct Need {
    int64_t Frame;
    float Gain;
  };

  // The frames that may yet be the least need of a window: each needs less than all before it, the least
  // first.
  std::array<Need, RingSize> needs_{};
  size_t needs_first_ = 0;
  size_t needs_count_ = 0;
  int64_t looked_ = 0;  // frames looked at
  int64_t passed_ = 0;  // frames whose gain was given

  // What each of the first `Attack` frames needs, for the windows that begin before them.
  std::array<float, Attack> first_needs_ = [] {
    std::array<float, Attack> needs{};
    needs.fill(1);
    return needs;
  }();

  // For each of the last `Span` frames passed, how far below 1 its window's least need lay, and their sum.
  std::array<float, Span> depths_{};
  size_t depth_next_ = 0;
  size_t deep_ = 0;  // of them, the ones above 0
  double depth_sum_ = 0;
  float gain_ = 1;
};

}  // namespace sonvexa
