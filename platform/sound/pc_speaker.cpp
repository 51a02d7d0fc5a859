#include "platform/sound/pc_speaker.h"

#include <algorithm>

#include "platform/pc/bits.h"

namespace sonvexa {
namespace {

// Pulses that come further apart than this are no carrier: an idle timer that still writes the last
// count keeps the level the count stood for.
constexpr Clocks LongestCarrier{1'400};  // 852 Hz
constexpr Clocks ShortestCarrier{20};
// A tone above this is beyond hearing and is heard as its mean.
constexpr Clocks ShortestTone{2 * ClocksPerSecond / 20'000};
// The cone's travel, as a share of full scale.
constexpr float Swing = 0.5F;

float Output(float level) { return (level - 0.5F) * Swing; }

}  // namespace

PcSpeaker::PcSpeaker(PortBus& ports, const Timeline& time, MixBus& bus) : time_(time), out_(bus) {
  ports.Attach(*this, speaker::ControlPort);
}

bool PcSpeaker::Gate() const { return Bit(control_, 0); }
bool PcSpeaker::Data() const { return Bit(control_, 1); }

uint8_t PcSpeaker::Read(uint16_t /*port*/) { return WithBit(control_, 5, high_); }

void PcSpeaker::Write(uint16_t /*port*/, uint8_t value) {
  const Clocks now = time_.Now();
  RenderUntil(now);
  const bool was_on = Data();
  control_ = value & 0x0F;
  // Switched off, the cone stays where it was on the whole: letting it drop would be a click. A tone
  // rests in its middle, pulses at their level.
  if (!Data()) {
    if (was_on && next_edge_ != Clocks::max()) out_.Set(now, Output(0.5F));
    next_edge_ = Clocks::max();
    return;
  }
  // A pulse train sets its level at its next pulse.
  if (mode_ == pit::Mode::SquareWave && (!was_on || next_edge_ == Clocks::max())) StartTone(now);
}

void PcSpeaker::LoadCount(pit::Mode mode, Clocks count) {
  const Clocks now = time_.Now();
  RenderUntil(now);
  mode_ = mode;
  count_ = count;
  counting_ = true;
  if (mode_ == pit::Mode::SquareWave) {
    StartTone(now);
    return;
  }
  next_edge_ = Clocks::max();
  const Clocks period = now - last_pulse_;
  last_pulse_ = now;
  if (period >= ShortestCarrier && period <= LongestCarrier) carrier_ = period;
  high_ = false;
  // Until the pulses come at a rate, a count stands for no level, and the cone stays where it is.
  if (!Data() || carrier_ == Clocks::zero()) return;
  const float low =
      static_cast<float>(std::min(count, carrier_).count()) / static_cast<float>(carrier_.count());
  out_.Set(now, Output(1 - low));
}

void PcSpeaker::StartTone(Clocks at) {
  high_ = true;
  next_edge_ = Clocks::max();
  if (!Data()) return;
  if (!Gate() || !counting_) {
    // A counter without a count: the cone is not moved, and no sound is made.
  } else if (count_ < ShortestTone) {
    out_.Set(at, Output(0.5F));
  } else {
    out_.Set(at, Output(1));
    next_edge_ = at + (count_ + Clocks{1}) / 2;
  }
}

void PcSpeaker::Move(Clocks at, bool high) { out_.Set(at, Output(high ? 1.0F : 0.0F)); }

void PcSpeaker::RenderUntil(Clocks time) {
  while (next_edge_ <= time) {
    high_ = !high_;
    Move(next_edge_, high_);
    next_edge_ += high_ ? (count_ + Clocks{1}) / 2 : count_ / 2;
  }
  out_.RenderUntil(time);
}

}  // namespace sonvexa
