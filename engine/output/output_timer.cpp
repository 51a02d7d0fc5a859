/*
 * Picks a timer divisor for a requested sample rate, takes over interrupt 8 at that speed, and
 * divides the interrupts down to the sequencer's tick. Each sample interrupt ends in a countdown;
 * when it runs out, the elapsed clocks are credited to the BIOS clock and then the tick runs. Rate
 * and tick frequency both feed the divider, so a change to either needs it recomputed.
 */
#include "engine/output/output_timer.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "platform/pc/bits.h"
#include "platform/pc/interrupt_controller.h"
#include "platform/pc/interval_timer.h"

namespace sonvexa {
namespace {

uint16_t DivisorFor(uint32_t rate) {
  const uint32_t divisor = OutputTimer::InputClock / std::max(rate, uint32_t{1});
  return static_cast<uint16_t>(
      std::clamp<uint32_t>(divisor, OutputTimer::FastestDivisor, OutputTimer::SlowestDivisor));
}

}  // namespace

// The truncated divisor gives the rate at or above the request, the next one the rate below:
// 22,050 tries 54 (22,095 Hz) and 55 (21,694 Hz) and returns 22,095.
uint16_t OutputTimer::FitTimerRate(uint16_t rate) {
  // The divisor stays within 16 bits and so does its rate: 0 fits to the slowest rate, 65,535 to the
  // fastest.
  const uint16_t divisor = DivisorFor(rate);
  const auto higher = static_cast<int32_t>(InputClock / divisor);
  const auto lower = static_cast<int32_t>(InputClock / std::min<uint32_t>(divisor + 1, SlowestDivisor));
  return static_cast<uint16_t>(std::abs(higher - rate) <= std::abs(lower - rate) ? higher : lower);
}

void OutputTimer::SetTimerRate(uint16_t rate) {
  PitDivisor = DivisorFor(FitTimerRate(rate));
  TimerRate = static_cast<uint16_t>(InputClock / PitDivisor);
}

void OutputTimer::HookTimer(FarPtr isr) {
  RecomputeTickDivider();
  // A second call must not save the vector again, or the engine's own handler would replace the
  // BIOS one.
  if (!timer_hooked_) {
    timer_hooked_ = true;
    saved_timer_vector_ = pc_.Vector(TimerVector);
    pc_.SetVector(TimerVector, isr);
  }
  SetPitDivisor(PitDivisor);
}

void OutputTimer::UnhookTimer() {
  if (!timer_hooked_) return;
  const InterruptsOff off(pc_);
  pc_.SetVector(TimerVector, saved_timer_vector_);
  // The timer chip takes divisor 0 as 65,536, the BIOS's 18.2 Hz.
  RestorePit();
  timer_hooked_ = false;
}

void OutputTimer::SetTickHandler(TickHandler handler, uint8_t per_second) {
  const InterruptsOff off(pc_);
  if (tick_depth_ > 0) {
    next_tick_handler_ = std::move(handler);
  } else {
    tick_handler_ = std::move(handler);
  }
  TicksPerSecond = per_second;
  RecomputeTickDivider();
}

void OutputTimer::CallTickHandler() {
  ++tick_depth_;
  tick_handler_();
  --tick_depth_;
  if (tick_depth_ == 0 && next_tick_handler_) {
    const InterruptsOff off(pc_);
    tick_handler_ = std::move(*next_tick_handler_);
    next_tick_handler_.reset();
  }
}

void OutputTimer::RecomputeTickDivider() {
  if (TicksPerSecond == 0) {
    TickInterval = 0;
    TickCountdown = 0;
    ClockIncrement = PitDivisor;
    return;
  }
  // At 22,095 Hz and 150 ticks this is 147 interrupts, or 147 * 54 = 7,938 clocks a tick.
  TickInterval = std::max(TimerRate / TicksPerSecond, 1);
  TickCountdown = 1;
  ClockIncrement = static_cast<uint16_t>(PitDivisor * TickInterval);
}

void OutputTimer::EndSampleInterrupt() {
  if (--TickCountdown != 0) {
    pc_.Out(pic::MasterCommandPort, pic::EndOfInterrupt);
    return;
  }
  // Reloaded before interrupts come back on, since further sample interrupts may count down while
  // the tick runs.
  TickCountdown = TickInterval;
  AdvanceBiosClock();
  pc_.EnableInterrupts();
  CallTickHandler();
}

void OutputTimer::AdvanceBiosClock() {
  const uint32_t sum = uint32_t{ClockAccumulator} + ClockIncrement;
  ClockAccumulator = LowWord(sum);
  if (HighWord(sum) != 0) {
    ChainOldTimer();
  } else {
    pc_.Out(pic::MasterCommandPort, pic::EndOfInterrupt);
  }
}

void OutputTimer::SetPitDivisor(uint16_t divisor) { pit::LoadChannel0(pc_, divisor); }

void OutputTimer::ChainOldTimer() {
  // Entered as an interrupt: the BIOS handler acknowledges the interrupt controller itself.
  RegisterSet regs;
  pc_.Routines.Call(saved_timer_vector_, regs);
}

}  // namespace sonvexa
