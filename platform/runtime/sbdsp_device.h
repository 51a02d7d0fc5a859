// SBDSP$, the DOS character device that plays the 8-bit mono samples written to it, at the rate that
// device control (category 80h, function 1, a pointer to the rate word) sets.
#pragma once

#include "platform/dos/char_device.h"
#include "platform/pc/real_memory.h"
#include "platform/sound/dsp_stream.h"

namespace sonvexa {

class SbDspDevice final : public CharDevice {
 public:
  static constexpr uint8_t Category = 0x80;
  static constexpr uint8_t SetRateFunction = 1;

  SbDspDevice(const RealMemory& memory, DspStream& stream) : memory_(memory), stream_(stream) {}

  DosError Write(std::span<const uint8_t> bytes, size_t& done) override {
    stream_.Write(bytes);
    done = bytes.size();
    return DosError::None;
  }

  // The other functions of the category (0 before a new rate, 5 with a zero word) are taken as they come.
  DosError Control(uint8_t category, uint8_t function, FarPtr parameters) override {
    if (category != Category) return DosError::InvalidFunction;
    if (function == SetRateFunction && parameters) stream_.SetRate(memory_.Word(parameters));
    return DosError::None;
  }

 private:
  const RealMemory& memory_;
  DspStream& stream_;
};

}  // namespace sonvexa
