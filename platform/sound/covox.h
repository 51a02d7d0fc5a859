// Covox converters: an 8-bit converter on the data port of each printer port, 378h, 278h and 3BCh.
// The value written is held until the next (80h is the middle).
//
// Converters are not told which side they are on, so the bank finds out as a stereo pair is used: two
// converters written in turn, within a few microseconds, are a pair, and the first of the two is the
// left. A converter outside a pair plays on both sides. One converter written twice as quickly as that
// has been handed both halves of a stereo frame, and plays their mean, so that neither side is lost.
#pragma once

#include <array>
#include <cstdint>

#include "platform/pc/port_bus.h"
#include "platform/sound/held_level.h"
#include "platform/sound/mix_bus.h"

namespace sonvexa {

namespace covox {
constexpr std::array<uint16_t, 3> DataPorts{0x378, 0x278, 0x3BC};
}  // namespace covox

class CovoxBank final : public SoundSource {
 public:
  CovoxBank(PortBus& ports, const Timeline& time, MixBus& bus);

  void RenderUntil(Clocks time) override;

 private:
  class Converter final : public PortDevice {
   public:
    Converter(CovoxBank& bank, int number) : bank_(bank), number_(number) {}
    uint8_t Read(uint16_t /*port*/) override { return Latch; }
    void Write(uint16_t /*port*/, uint8_t value) override { bank_.Take(number_, value); }

    uint8_t Latch = 0x80;
    bool Written = false;
    Clocks LastWrite{};

   private:
    CovoxBank& bank_;
    int number_;
  };

  void Take(int number, uint8_t value);
  void Pair(Clocks now, int left, int right);
  void Unpair(Clocks now);

  const Timeline& time_;
  std::array<Converter, 3> converters_;
  std::array<HeldLevel, 3> outputs_;
  int last_written_ = -1;
  int left_ = -1;
  int right_ = -1;
};

}  // namespace sonvexa
