#include "platform/sound/peak_limiter.h"

#include <algorithm>
#include <cmath>

namespace sonvexa {
namespace {

// After a peak the gain comes back within about 100 ms, too slowly to be heard as a change of level.
const float Release = 1 - std::exp(-1.0F / (0.100F * OutputRate));

}  // namespace

void PeakLimiter::Look(float size) {
  if (count_ == needed_.size()) Next();
  const float needed = size > Ceiling ? Ceiling / size : 1;
  if (needed < 1) ++over_;
  needed_[(first_ + count_) % needed_.size()] = needed;
  ++count_;
}

float PeakLimiter::Next() {
  if (count_ == 0) return gain_;
  float ramp = 1;
  if (over_ > 0) {
    // A frame j frames on that needs the gain g asks for g + (1 - g) j / (Attack + 1) now.
    for (size_t j = 0; j < count_; ++j) {
      const float needed = needed_[(first_ + j) % needed_.size()];
      if (needed < 1) {
        ramp = std::min(ramp, needed + (1 - needed) * static_cast<float>(j) / static_cast<float>(Attack + 1));
      }
    }
  }
  if (needed_[first_] < 1) --over_;
  first_ = (first_ + 1) % needed_.size();
  --count_;
  gain_ = std::min(gain_ + (1 - gain_) * Release, ramp);
  return gain_;
}

}  // namespace sonvexa
