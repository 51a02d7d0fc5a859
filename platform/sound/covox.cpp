/*
 * Turns bytes written to the printer data ports into held output levels, with sides settled by the
 * shared converter pairs.
 */
#include "platform/sound/covox.h"

namespace sonvexa {
namespace {

constexpr float Scale = 0.5F / 128;

float Output(uint8_t value) { return static_cast<float>(value - 0x80) * Scale; }

}  // namespace

CovoxBank::CovoxBank(PortBus& ports, const Timeline& time, MixBus& bus, ConverterPairs& pairs)
    : time_(time),
      pairs_(pairs),
      converters_{Converter(*this, 0), Converter(*this, 1), Converter(*this, 2)},
      outputs_{HeldLevel(bus), HeldLevel(bus), HeldLevel(bus)} {
  for (size_t i = 0; i < covox::DataPorts.size(); ++i) {
    ports.Attach(converters_[i], covox::DataPorts[i]);
    converters_[i].Number = pairs_.Add(outputs_[i]);
  }
}

void CovoxBank::Take(size_t index, uint8_t value) {
  const Clocks now = time_.Now();
  Converter& converter = converters_[index];
  float level = Output(value);
  // Must come before Written, which records this write as the last. C0h then 80h in one frame are
  // 0.25 and 0, so 0.125 is played.
  if (pairs_.WrittenJustBefore(converter.Number, now)) level = (outputs_[index].Level() + level) / 2;
  pairs_.Written(converter.Number, now);
  // Reads give back the raw byte, not the mean.
  converter.Latch = value;
  outputs_[index].Set(now, level);
}

void CovoxBank::RenderUntil(Clocks time) {
  for (HeldLevel& output : outputs_) output.RenderUntil(time);
}

}  // namespace sonvexa
