// AdPlug's header first: it defines short names of its own that must not meet ours.
#include <adplug/wemuopl.h>

#include "platform/sound/opl2.h"

#include <algorithm>

#include "platform/pc/bits.h"

namespace sonvexa {
namespace {

constexpr uint8_t TimerRegisters[] = {0x02, 0x03};
constexpr uint8_t FirstVoiceRegister = 0x20;
constexpr int ChipRate = 49'716;
// Output frames and chip samples meet every 4,000 frames: 4,143 chip samples.
constexpr int64_t FramesPerRound = 4'000;
constexpr int64_t ChipSamplesPerRound = 4'143;
static_assert(ChipSamplesPerRound * OutputRate == ChipRate * FramesPerRound);
constexpr double FilterHz = 10'000;
// The emulator gives one voice at full level a tenth of a 16-bit sample's range; this makes it four
// tenths, so that the AdLib sample device is about as loud as a converter.
constexpr float Scale = 4.0F / 32768;
constexpr int Batch = 512;

// The status register's low bits read 6 on an OPL2.
constexpr uint8_t StatusIdleBits = 0x06;

constexpr uint8_t FirstLevelRegister = 0x40;
constexpr uint8_t LastLevelRegister = 0x55;
bool IsLevelRegister(uint8_t reg) { return reg >= FirstLevelRegister && reg <= LastLevelRegister; }

bool ResetsFlags(uint8_t control) { return Bit(control, 7); }
bool MasksTimer(uint8_t control, int timer) { return Bit(control, 6 - timer); }
bool RunsTimer(uint8_t control, int timer) { return Bit(control, timer); }

}  // namespace

int64_t Opl2::Timer::RunOutsBy(Clocks time, int64_t steps) const {
  if (!Running || time < Started) return 0;
  return (time - Started).count() * StepsPerSecond / (ClocksPerSecond * steps);
}

void Opl2::Timer::Update(Clocks now) {
  const int64_t steps = 256 - StartValue;
  if (!Masked && RunOutsBy(now, steps) > RunOutsBy(SeenUntil, steps)) RanOut = true;
  SeenUntil = now;
}

Opl2::Opl2(const Timeline& time, MixBus& bus)
    : time_(time),
      bus_(bus),
      synthesis_(std::make_unique<CWemuopl>(ChipRate, true, false)),
      filter_(FilterHz, ChipRate),
      samples_(Batch) {
  synthesis_->init();
  next_frame_ = MixBus::FrameAt(time_.Now());
  made_ = next_frame_ * ChipSamplesPerRound / FramesPerRound;
}

Opl2::~Opl2() = default;

void Opl2::SetGains(float left, float right) {
  RenderUntil(time_.Now());
  left_ = left;
  right_ = right;
}

uint8_t Opl2::Status() {
  const Clocks now = time_.Now();
  uint8_t status = StatusIdleBits;
  for (size_t i = 0; i < timers_.size(); ++i) {
    timers_[i].Update(now);
    if (timers_[i].RanOut) status = WithBit(WithBit(status, 6 - static_cast<int>(i), true), 7, true);
  }
  return status;
}

void Opl2::WriteTimerControl(uint8_t value) {
  const Clocks now = time_.Now();
  for (Timer& timer : timers_) timer.Update(now);
  if (ResetsFlags(value)) {
    for (Timer& timer : timers_) timer.RanOut = false;
    return;
  }
  for (int i = 0; i < 2; ++i) {
    Timer& timer = timers_[i];
    timer.Masked = MasksTimer(value, i);
    const bool runs = RunsTimer(value, i);
    if (runs && !timer.Running) timer.Started = timer.SeenUntil = now;
    timer.Running = runs;
  }
}

void Opl2::WriteRegister(uint8_t reg, uint8_t value) {
  if (reg == opl::TimerControl) return WriteTimerControl(value);
  for (int i = 0; i < 2; ++i) {
    if (reg == TimerRegisters[i]) {
      timers_[i].Update(time_.Now());
      timers_[i].StartValue = value;
    }
  }
  // A level written again changes nothing, and the AdLib sample device writes one every sample.
  if (IsLevelRegister(reg) && written_[reg] == value) return;
  written_[reg] = value;
  RenderUntil(time_.Now());
  if (reg >= FirstVoiceRegister && value != 0) sounding_ = true;
  synthesis_->write(reg, value);
}

uint8_t Opl2::Read(uint16_t port) { return Bit(port, 0) ? OpenBus : Status(); }

void Opl2::Write(uint16_t port, uint8_t value) {
  if (Bit(port, 0)) {
    WriteRegister(address_, value);
  } else {
    address_ = value;
  }
}

void Opl2::MakeSamples(int64_t until) {
  while (made_ < until) {
    const int count = static_cast<int>(std::min<int64_t>(Batch, until - made_));
    synthesis_->update(samples_.data(), count);
    for (int i = 0; i < count; ++i) filtered_.push_back(filter_(static_cast<float>(samples_[i]) * Scale));
    made_ += count;
  }
}

void Opl2::RenderUntil(Clocks time) {
  const int64_t end = MixBus::FrameAt(time);
  if (next_frame_ >= end) return;
  // The chip's samples on either side of the last frame.
  const int64_t last = (end - 1) * ChipSamplesPerRound / FramesPerRound + 2;
  if (!sounding_) {
    next_frame_ = end;
    made_ = std::max(made_, last);
    filtered_.clear();
    return;
  }
  MakeSamples(last);
  const int64_t first_held = made_ - static_cast<int64_t>(filtered_.size());
  for (; next_frame_ < end; ++next_frame_) {
    const int64_t at = next_frame_ * ChipSamplesPerRound;
    const int64_t index = at / FramesPerRound - first_held;
    const float share = static_cast<float>(at % FramesPerRound) / FramesPerRound;
    const float value = index < 0 ? 0 : filtered_[index] + (filtered_[index + 1] - filtered_[index]) * share;
    bus_.AddFrame(next_frame_, value * left_, value * right_);
  }
  // Keep the samples from the next frame's on.
  const int64_t keep_from =
      std::max<int64_t>(0, next_frame_ * ChipSamplesPerRound / FramesPerRound - first_held);
  filtered_.erase(filtered_.begin(), filtered_.begin() + std::min<int64_t>(keep_from, filtered_.size()));
}

}  // namespace sonvexa
