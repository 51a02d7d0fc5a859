// The run time's random numbers: a 32-bit linear congruential generator. A program that does not seed
// it draws the same numbers at every run.
#pragma once

#include <cstdint>

namespace sonvexa {

class RandomGenerator {
 public:
  static constexpr uint32_t Multiplier = 134'775'813;

  // From 0 to n - 1: the next seed scaled to n. 0 for n = 0.
  uint16_t Random(uint16_t n) {
    Seed = Seed * Multiplier + 1;
    return static_cast<uint16_t>((uint64_t{Seed} * n) >> 32);
  }

  uint32_t Seed = 0;
};

}  // namespace sonvexa
