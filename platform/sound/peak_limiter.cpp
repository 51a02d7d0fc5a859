#include "platform/sound/peak_limiter.h"

#include <algorithm>
#include <cmath>

namespace sonvexa {

// After a peak the gain comes back within about 100 ms, too slowly to be heard as a change of level.
const float PeakLimiter::Release = 1 - std::exp(-1.0F / (0.100F * OutputRate));

void PeakLimiter::AddNeed(int64_t frame, float needed) {
  if (needed >= 1) return;
  // A frame before this one that needs no less is never again the least need of a window.
  constexpr size_t Mask = RingSize - 1;
  while (needs_count_ > 0 && needs_[(needs_first_ + needs_count_ - 1) & Mask].Gain >= needed) --needs_count_;
  needs_[(needs_first_ + needs_count_) & Mask] = {.Frame = frame, .Gain = needed};
  ++needs_count_;
}

void PeakLimiter::StartDepths() {
  // The window that begins `Attack` - k frames before the first one holds the first k + 1 frames. Sound
  // that is too loud from its first frames on thus gets its gain at once.
  float least = 1;
  for (size_t k = 0; k < Attack; ++k) {
    least = std::min(least, first_needs_[k]);
    const float depth = 1 - least;
    depths_[k + 1] = depth;
    if (depth > 0) ++deep_;
    depth_sum_ += depth;
  }
}

float PeakLimiter::NextDown() {
  if (passed_ == 0) StartDepths();
  const int64_t frame = passed_++;
  constexpr size_t Mask = RingSize - 1;
  while (needs_count_ > 0 && needs_[needs_first_].Frame < frame) {
    needs_first_ = (needs_first_ + 1) & Mask;
    --needs_count_;
  }
  // The least gain that this frame or one of the `Attack` after it needs.
  const float depth = needs_count_ > 0 ? 1 - needs_[needs_first_].Gain : 0;
  float& leaving = depths_[depth_next_];
  if (leaving > 0) --deep_;
  if (depth > 0) ++deep_;
  depth_sum_ += static_cast<double>(depth) - static_cast<double>(leaving);
  leaving = depth;
  depth_next_ = depth_next_ + 1 == Span ? 0 : depth_next_ + 1;

  float ramp = 1;
  if (deep_ > 0) {
    ramp = static_cast<float>(1 - depth_sum_ / static_cast<double>(Span));
  } else {
    depth_sum_ = 0;  // what rounding left of the sum goes with the last depth
  }
  gain_ = std::min(gain_ + (1 - gain_) * Release, ramp);
  return gain_;
}

}  // namespace sonvexa
