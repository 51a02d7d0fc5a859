// How a mixed frame becomes the 8-bit samples that every device sends. The voices fall into two groups,
// L R R L repeated: voices 1, 4, 5, 8, 9, 12, 13, 16 on the left and the others on the right. Each group
// is summed with 16-bit wrap-around; the sides are then formed with saturation.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>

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

// The mono 8-bit samples of a run of frames, each as To8Bit(Mono(SumGroups(frame))) gives it. Four
// frames are folded side by side, so that each step serves all four.
inline void MonoBytes(std::span<const MixFrame> frames, uint8_t* out) {
  using Words = uint16_t __attribute__((vector_size(16)));
  using Pairs = uint32_t __attribute__((vector_size(16)));
  using Longs = int32_t __attribute__((vector_size(16)));
  using Bytes = uint8_t __attribute__((vector_size(4)));
  const auto fold = [](const MixFrame& frame) {
    Words low;
    Words high;
    std::memcpy(&low, frame.data(), sizeof low);
    std::memcpy(&high, frame.data() + 8, sizeof high);
    return low + high;  // voices k and k + 8
  };
  size_t i = 0;
  for (; i + 4 <= frames.size(); i += 4) {
    const Words a = fold(frames[i]);
    const Words b = fold(frames[i + 1]);
    const Words c = fold(frames[i + 2]);
    const Words d = fold(frames[i + 3]);
    // Words k and k + 4 of two frames: words 0 and 3 of each frame's four hold left voices, 1 and 2 right.
    const Words ab = __builtin_shufflevector(a, b, 0, 1, 2, 3, 8, 9, 10, 11) +
                     __builtin_shufflevector(a, b, 4, 5, 6, 7, 12, 13, 14, 15);
    const Words cd = __builtin_shufflevector(c, d, 0, 1, 2, 3, 8, 9, 10, 11) +
                     __builtin_shufflevector(c, d, 4, 5, 6, 7, 12, 13, 14, 15);
    // Word pairs 0-1 and 3-2 of each frame: the sum is its left group in the low word, right in the high.
    const auto ab_pairs = reinterpret_cast<Pairs>(ab);
    const auto cd_pairs = reinterpret_cast<Pairs>(cd);
    const auto outer = reinterpret_cast<Words>(__builtin_shufflevector(ab_pairs, cd_pairs, 0, 2, 4, 6));
    const auto inner = reinterpret_cast<Words>(__builtin_shufflevector(ab_pairs, cd_pairs, 1, 3, 5, 7));
    const auto sides =
        reinterpret_cast<Longs>(outer + __builtin_shufflevector(inner, inner, 1, 0, 3, 2, 5, 4, 7, 6));
    // Mono, saturated, as its high byte with the sign flipped: the clamp of the sum's high part.
    const Longs mono = ((sides << 16) >> 16) + (sides >> 16);
    Longs bytes = (mono >> 8) + 128;
    bytes = bytes < 0 ? 0 : bytes;
    bytes = bytes > 255 ? 255 : bytes;
    const Bytes packed = __builtin_convertvector(bytes, Bytes);
    std::memcpy(out + i, &packed, sizeof packed);
  }
  for (; i < frames.size(); ++i) out[i] = To8Bit(Mono(SumGroups(frames[i])));
}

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
