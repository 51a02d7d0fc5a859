// Covox converters: an 8-bit converter on the data port of each printer port, 378h, 278h and 3BCh. The
// value written is held until the next (80h is the middle). Their sides come from `ConverterPairs`.
//
// One converter written twice within a few microseconds has been handed both halves of a stereo frame,
// as the stereo devices do when both their ports are the same; it plays their mean, so that neither side
// is lost.
#pragma once

#include <array>
#include <cstdint>

#include "platform/pc/port_bus.h"
#include "platform/sound/converter_pairs.h"
#include "platform/sound/held_level.h"
#include "platform/sound/mix_bus.h"

namespace sonvexa {

namespace covox {
constexpr std::array<uint16_t, 3> DataPorts{0x378, 0x278, 0x3BC};
}  // namespace covox

class CovoxBank final : public SoundSource {
 public:
  CovoxBank(PortBus& ports, const Timeline& time, MixBus& bus, ConverterPairs& pairs);

  void RenderUntil(Clocks time) override;

 private:
  class Converter final : public PortDevice {
   public:
    Converter(CovoxBank& bank, size_t index) : bank_(bank), index_(index) {}
    uint8_t Read(uint16_t /*port*/) override { return Latch; }
    void Write(uint16_t /*port*/, uint8_t value) override { bank_.Take(index_, value); }

    uint8_t Latch = 0x80;
    int Number = 0;  // among the converter pairs

   private:
    CovoxBank& bank_;
    size_t index_;
  };

  void Take(size_t index, uint8_t value);

  const Timeline& time_;
  ConverterPairs& pairs_;
  std::array<Converter, 3> converters_;
  std::array<HeldLevel, 3> outputs_;
};

}  // namespace sonvexa
