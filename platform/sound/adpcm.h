// The Sound Blaster's ADPCM: every code is a signed difference from the level before, in units of a step
// that adapts: it grows after a code near the top of its range and shrinks after a zero. The first byte
// of a block that comes "with reference" is not a code but the level to start from, and resets the step.
//
// packing   codes a byte, from the top bits     step up after      steps
// 4-bit     2 of 4 bits (sign, 3 magnitude)     magnitude 5 to 7   0 to 3
// 2.6-bit   3: 3 bits, 3 bits, then 2 bits      magnitude 3        0 to 4
//           that stand for the top two of 3
// 2-bit     4 of 2 bits (sign, 1 magnitude)     magnitude 1        0 to 5
//
// A code of magnitude m at step s moves the level by ((2m + 1) << s) >> 1, and the level stays within
// the 8 bits of an unsigned sample.
#pragma once

#include <array>
#include <cstdint>

namespace sonvexa {

enum class AdpcmPacking : uint8_t { Bits4, Bits26, Bits2 };

class AdpcmDecoder {
 public:
  static constexpr int MostSamplesPerByte = 4;
  using Samples = std::array<uint8_t, MostSamplesPerByte>;

  static int SamplesPerByte(AdpcmPacking packing);

  // The level to go on from, with the smallest step.
  void SetReference(uint8_t level) {
    level_ = level;
    step_ = 0;
  }

  // Decodes the codes of one byte, first the top ones, into `out`; gives their count.
  int Decode(AdpcmPacking packing, uint8_t byte, Samples& out);

 private:
  uint8_t Next(AdpcmPacking packing, uint8_t code);

  int level_ = 0x80;
  int step_ = 0;
};

}  // namespace sonvexa
