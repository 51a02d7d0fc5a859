// AdPlug's header first: it defines short names of its own that must not meet ours.
#include <adplug/wemuopl.h>

#include "platform/sound/opl2.h"

#include <algorithm>

#include "platform/pc/bits.h"

namespace sonvexa {
namespace {

constexpr uint8_t TimerRegisters[] = {0x02, 0x03};
constexpr uint8_t FirstVoiceRegister = 0x20;
// The emulator's full scale is that of a 16-bit sample; one voice at full level is about a quarter of it.
constexpr float Scale = 1.0F / 32768;
constexpr int Batch = 512;

// The status register's low bits read 6 on an OPL2.
constexpr uint8_t StatusIdleBits = 0x06;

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
      synthesis_(std::make_unique<CWemuopl>(OutputRate, true, false)),
      samples_(Batch) {
  synthesis_->init();
  next_frame_ = MixBus::FrameAt(time_.Now());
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

void Opl2::RenderUntil(Clocks time) {
  const int64_t end = MixBus::FrameAt(time);
  if (!sounding_) {
    next_frame_ = std::max(next_frame_, end);
    return;
  }
  while (next_frame_ < end) {
    const int count = static_cast<int>(std::min<int64_t>(Batch, end - next_frame_));
    synthesis_->update(samples_.data(), count);
    for (int i = 0; i < count; ++i) {
      const float value = static_cast<float>(samples_[i]) * Scale;
      bus_.AddFrame(next_frame_ + i, value * left_, value * right_);
    }
    next_frame_ += count;
  }
}

}  // namespace sonvexa
