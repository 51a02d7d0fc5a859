#include "platform/sound/covox.h"

namespace sonvexa {
namespace {

// Writes closer than this belong to one frame.
constexpr Clocks FrameWindow{12};  // 10 us
// A pair whose partner has not been written for this long has become one converter again.
constexpr Clocks PairLifetime{ClocksPerSecond / 100};
constexpr float Scale = 0.5F / 128;

float Output(uint8_t value) { return static_cast<float>(value - 0x80) * Scale; }

}  // namespace

CovoxBank::CovoxBank(PortBus& ports, const Timeline& time, MixBus& bus)
    : time_(time),
      converters_{Converter(*this, 0), Converter(*this, 1), Converter(*this, 2)},
      outputs_{HeldLevel(bus), HeldLevel(bus), HeldLevel(bus)} {
  for (size_t i = 0; i < covox::DataPorts.size(); ++i) ports.Attach(converters_[i], covox::DataPorts[i]);
}

void CovoxBank::Take(int number, uint8_t value) {
  const Clocks now = time_.Now();
  Converter& converter = converters_[number];
  const bool same_frame = converter.Written && now - converter.LastWrite <= FrameWindow;
  float level = Output(value);
  if (same_frame && last_written_ == number) level = (outputs_[number].Level() + level) / 2;

  if (last_written_ >= 0 && last_written_ != number &&
      now - converters_[last_written_].LastWrite <= FrameWindow &&
      (left_ != last_written_ || right_ != number)) {
    Pair(now, last_written_, number);
  } else if (left_ >= 0 && (number == left_ || number == right_)) {
    const int partner = number == left_ ? right_ : left_;
    if (now - converters_[partner].LastWrite > PairLifetime) Unpair(now);
  }

  converter.Latch = value;
  converter.Written = true;
  converter.LastWrite = now;
  last_written_ = number;
  outputs_[number].Set(now, level);
}

void CovoxBank::Pair(Clocks now, int left, int right) {
  Unpair(now);
  left_ = left;
  right_ = right;
  outputs_[left].SetGains(now, 1, 0);
  outputs_[right].SetGains(now, 0, 1);
}

void CovoxBank::Unpair(Clocks now) {
  for (HeldLevel& output : outputs_) output.SetGains(now, 1, 1);
  left_ = right_ = -1;
}

void CovoxBank::RenderUntil(Clocks time) {
  for (HeldLevel& output : outputs_) output.RenderUntil(time);
}

}  // namespace sonvexa
