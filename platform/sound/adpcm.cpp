/*
 * Turns packed ADPCM bytes into unsigned 8-bit samples. Decode cuts a byte into codes, top bits
 * first, and Next applies them in turn to the level and step. Both carry over from byte to byte,
 * so bytes must be decoded in the order they come.
 */
#include "platform/sound/adpcm.h"

#include <algorithm>

namespace sonvexa {
namespace {

struct Shape {
  int CodeBits;  // sign and magnitude
  int StepUpAt;  // the smallest magnitude after which the step grows
  int LargestStep;
};

Shape ShapeOf(AdpcmPacking packing) {
  switch (packing) {
    case AdpcmPacking::Bits4: return {.CodeBits = 4, .StepUpAt = 5, .LargestStep = 3};
    case AdpcmPacking::Bits26: return {.CodeBits = 3, .StepUpAt = 3, .LargestStep = 4};
    case AdpcmPacking::Bits2: return {.CodeBits = 2, .StepUpAt = 1, .LargestStep = 5};
  }
  return {};
}

}  // namespace

int AdpcmDecoder::SamplesPerByte(AdpcmPacking packing) {
  switch (packing) {
    case AdpcmPacking::Bits4: return 2;
    case AdpcmPacking::Bits26: return 3;
    case AdpcmPacking::Bits2: return 4;
  }
  return 0;
}

uint8_t AdpcmDecoder::Next(AdpcmPacking packing, uint8_t code) {
  const Shape shape = ShapeOf(packing);
  const int sign = 1 << (shape.CodeBits - 1);
  const int magnitude = code & (sign - 1);
  // Uses the step as it was before this code. In 4-bit packing from level 128 and step 0, code 7
  // adds 15 >> 1 = 7, giving 135 and step 1; code 0Fh then takes off (15 << 1) >> 1 = 15, giving
  // 120.
  const int difference = ((2 * magnitude + 1) << step_) >> 1;
  level_ = std::clamp(level_ + ((code & sign) != 0 ? -difference : difference), 0, 255);
  if (magnitude >= shape.StepUpAt) {
    step_ = std::min(step_ + 1, shape.LargestStep);
  } else if (magnitude == 0) {
    step_ = std::max(step_ - 1, 0);
  }
  return static_cast<uint8_t>(level_);
}

int AdpcmDecoder::Decode(AdpcmPacking packing, uint8_t byte, Samples& out) {
  switch (packing) {
    case AdpcmPacking::Bits4:
      out[0] = Next(packing, byte >> 4);
      out[1] = Next(packing, byte & 0x0F);
      return 2;
    case AdpcmPacking::Bits26:
      out[0] = Next(packing, byte >> 5);
      out[1] = Next(packing, byte >> 2 & 0x07);
      // The missing low bit is taken as 0, so the magnitude is 0 or 2 and this code never raises
      // the step.
      out[2] = Next(packing, static_cast<uint8_t>((byte & 0x03) << 1));
      return 3;
    case AdpcmPacking::Bits2:
      for (int n = 0; n < 4; ++n) out[n] = Next(packing, byte >> (6 - 2 * n) & 0x03);
      return 4;
  }
  return 0;
}

}  // namespace sonvexa
