// How a mixed frame becomes the 8-bit samples that every device sends. The voices fall into two groups,
// L R R L repeated: voices 1, 4, 5, 8, 9, 12, 13, 16 on the left and the others on the right. Each group
// is summed with 16-bit wrap-around; the sides are then formed with saturation.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/output/mix_buffer.h"
#include "platform/pc/bits.h"

namespace sonvexa {

// How a stereo device forms its two sides from the group sums.
enum class StereoMode : uint8_t {
  Plain = 0,   // each side its own group, doubled
  Mixed = 1,   // each side its group plus the average of both
  Mixed2 = 2,  // each side half its group plus three quarters of both halves
};

struct GroupSums {
  int16_t Left;
  int16_t Right;
};

struct StereoSample {
  int16_t Left;
  int16_t Right;
};

inline GroupSums SumGroups(const MixFrame& frame) {
  // Voices 4 and 8 places apart fall into the same group, and so do voices 1 and 4 of every four: three
  // folds of the frame leave the left group's sum in word 0 and the right group's in word 1.
  using Words = uint16_t __attribute__((vector_size(16)));
  Words low;
  Words high;
  std::memcpy(&low, frame.data(), sizeof low);
  std::memcpy(&high, frame.data() + 8, sizeof high);
  Words sums = low + high;
  sums += __builtin_shufflevector(sums, sums, 4, 5, 6, 7, 0, 1, 2, 3);
  sums += __builtin_shufflevector(sums, sums, 3, 2, 1, 0, 7, 6, 5, 4);
  return {.Left = static_cast<int16_t>(sums[0]), .Right = static_cast<int16_t>(sums[1])};
}

constexpr int16_t Saturate(int32_t value) { return static_cast<int16_t>(std::clamp(value, -32768, 32767)); }

constexpr int16_t Mono(GroupSums sums) { return Saturate(int32_t{sums.Left} + sums.Right); }

constexpr StereoSample Stereo(GroupSums sums, StereoMode mode) {
  const int32_t left = sums.Left;
  const int32_t right = sums.Right;
  switch (mode) {
    case StereoMode::Plain: return {Saturate(left + left), Saturate(right + right)};
    case StereoMode::Mixed: {
      const int32_t average = (left + right) >> 1;  // rounds toward minus infinity
      return {Saturate(left + average), Saturate(right + average)};
    }
    case StereoMode::Mixed2: {
      const int32_t halves = (left >> 1) + (right >> 1);
      const int32_t both = Saturate(halves + (halves >> 1));
      return {Saturate((left >> 1) + both), Saturate((right >> 1) + both)};
    }
  }
  return {};
}

// The unsigned sample of a value: its high byte with the sign flipped, 128 for silence.
constexpr uint8_t To8Bit(int16_t value) { return HighByte(static_cast<uint16_t>(value)) ^ 0x80; }

// A recursive filter that some mono paths pass their output through. Each path keeps its own.
class MonoFilter {
 public:
  explicit MonoFilter(int32_t start) : s1_(start), s2_(start) {}

  void Reset(int32_t state) { s1_ = s2_ = state; }

  int16_t operator()(int16_t sample) {
    const int32_t x = sample;
    s1_ = x - (s1_ >> 1) - (s1_ >> 2);
    s2_ = x + (s2_ >> 1) + (s2_ >> 2) + (s2_ >> 4);
    return Saturate((s2_ - 2 * s1_) >> 1);
  }

 private:
  int32_t s1_;
  int32_t s2_;
};

}  // namespace sonvexa
