#include "platform/sound/peak_limiter.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace sonvexa {
namespace {

// The gain of every frame of `sizes`, told to the limiter `Attack` frames ahead as the output stage does.
std::vector<float> GainsFor(const std::vector<float>& sizes) {
  PeakLimiter limiter;
  const auto size_at = [&](size_t n) { return n < sizes.size() ? sizes[n] : 0.0F; };
  for (size_t j = 0; j < PeakLimiter::Attack; ++j) limiter.Look(size_at(j));
  std::vector<float> gains;
  for (size_t n = 0; n < sizes.size(); ++n) {
    limiter.Look(size_at(n + PeakLimiter::Attack));
    gains.push_back(limiter.Next());
  }
  return gains;
}

TEST(PeakLimiterTest, ALonePeakIsMetByAStraightRampOfTwoMilliseconds) {
  constexpr size_t Peak = 1000;
  std::vector<float> sizes(3000, 0.5F);
  sizes[Peak] = 1.8F;  // needs half the gain
  const std::vector<float> gains = GainsFor(sizes);
  constexpr size_t Ramp = PeakLimiter::Attack + 1;
  for (size_t n = 0; n + Ramp <= Peak; ++n) ASSERT_EQ(gains[n], 1.0F) << "frame " << n;
  for (size_t j = 0; j < Ramp; ++j) {
    EXPECT_NEAR(gains[Peak - j], 0.5 + 0.5 * static_cast<double>(j) / Ramp, 1e-5) << j << " frames before";
  }
  EXPECT_GT(gains[Peak + 1], gains[Peak]) << "and rises after it";
  EXPECT_LT(gains[Peak + 100], 0.6F) << "slowly";
}

TEST(PeakLimiterTest, CrowdedPeaksOfEverySizeNeverPassTheCeiling) {
  // Peaks of random size closer together than a ramp, then quiet: every frame stays below the ceiling, and
  // the gain comes back once they have passed.
  std::mt19937 random(7);
  std::uniform_real_distribution<float> size(0, 3);
  std::vector<float> sizes;
  for (int n = 0; n < 20'000; ++n) sizes.push_back(n % 5 == 0 ? size(random) : 0.2F);
  sizes.resize(sizes.size() + OutputRate, 0.2F);
  const std::vector<float> gains = GainsFor(sizes);
  for (size_t n = 0; n < sizes.size(); ++n) {
    ASSERT_LE(sizes[n] * gains[n], PeakLimiter::Ceiling * 1.000001F) << "frame " << n;
  }
  EXPECT_GT(gains.back(), 0.99F);
}

}  // namespace
}  // namespace sonvexa
