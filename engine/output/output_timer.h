// Channel 0 of the interval timer while a device plays: the rate it runs at, the hook on interrupt 8, the
// sub-divider that calls the sequencer's tick a fixed number of times a second, and the accounting that
// keeps the BIOS clock at its 18.2 Hz however fast the timer runs.
//
// A device's handler does its output, then ends with `EndSampleInterrupt`: every `TickInterval`
// interrupts it adds the clocks that have passed to `ClockAccumulator`, and each time that carries out of
// 16 bits, 65,536 clocks have passed and the BIOS handler runs once, as if the interrupt were its own.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/output/mix_buffer.h"
#include "platform/pc/far_ptr.h"
#include "platform/pc/machine.h"

namespace sonvexa {

class OutputTimer {
 public:
  static constexpr uint32_t InputClock = 1'193'180;  // Hz
  // The shortest and longest divisors whose rates fit 16 bits.
  static constexpr uint16_t FastestDivisor = 19;
  static constexpr uint16_t SlowestDivisor = 0xFFFF;

  explicit OutputTimer(Machine& pc) : pc_(pc) {}
  ~OutputTimer() { UnhookTimer(); }
  OutputTimer(const OutputTimer&) = delete;
  OutputTimer& operator=(const OutputTimer&) = delete;

  // The nearest rate that a divisor gives; a tie gives the higher rate.
  static uint16_t FitTimerRate(uint16_t rate);

  // Sets `PitDivisor` and `TimerRate`; the timer itself is programmed by `HookTimer`.
  void SetTimerRate(uint16_t rate);
  // Installs `isr` on interrupt 8 (once) and programs the timer with `PitDivisor`.
  void HookTimer(FarPtr isr);
  void UnhookTimer();
  void SetTickHandler(TickHandler handler, uint8_t per_second);
  void RecomputeTickDivider();

  // The end of a per-sample handler: end of interrupt, and every `TickInterval` interrupts the BIOS clock
  // and the tick, with interrupts enabled.
  void EndSampleInterrupt();
  // Adds one tick's clocks to the BIOS clock: chains to the BIOS handler on a carry, otherwise ends the
  // interrupt itself.
  void AdvanceBiosClock();
  void CallTickHandler();

  bool TimerHooked() const { return timer_hooked_; }
  FarPtr SavedTimerVector() const { return saved_timer_vector_; }

  uint16_t PitDivisor = 0;
  uint16_t TimerRate = 0;  // Hz
  uint8_t TicksPerSecond = 0;
  uint16_t TickInterval = 0;  // interrupts from one tick to the next
  uint16_t TickCountdown = 0;
  uint16_t ClockAccumulator = 0;
  uint16_t ClockIncrement = 0;  // timer clocks from one tick to the next, low 16 bits

 private:
  void SetPitDivisor(uint16_t divisor);
  void RestorePit() { SetPitDivisor(0); }
  void ChainOldTimer();

  Machine& pc_;
  bool timer_hooked_ = false;
  FarPtr saved_timer_vector_;
  TickHandler tick_handler_ = NoTickHandler;
  // A handler set from inside the tick (the sequencer changes its rate there) takes over once the tick
  // has returned, so that the running one is not destroyed under itself.
  int tick_depth_ = 0;
  std::optional<TickHandler> next_tick_handler_;
};

}  // namespace sonvexa
