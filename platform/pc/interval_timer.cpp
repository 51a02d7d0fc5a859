/*
 * Decodes control and count bytes into periods. A count for channel 0 sets the period of an alarm
 * that raises the timer interrupt and sets itself again; one for channel 2 goes to the callback.
 * Counts for channel 1 are taken in and have no further effect.
 */
#include "platform/pc/interval_timer.h"

#include "platform/pc/bits.h"

namespace sonvexa {

IntervalTimer::IntervalTimer(Timeline& timeline, PortBus& ports, InterruptController& interrupts)
    : interrupts_(interrupts), period_end_(timeline, [this] { EndPeriod(); }) {
  ports.Attach(*this, pit::Channel0Port, 4);
  period_end_.SetAfter(period_);
}

void IntervalTimer::Write(uint16_t port, uint8_t value) {
  if (port == pit::ControlPort) {
    WriteControl(value);
  } else {
    WriteCount(port - pit::Channel0Port, value);
  }
}

void IntervalTimer::WriteControl(uint8_t control) {
  const size_t number = Bits(control, 6, 2);
  const auto access = static_cast<Access>(Bits(control, 4, 2));
  if (number >= channels_.size() || access == Access::Latch) return;
  // Replacing the whole channel also forgets a half-written count. Example: 36h is channel 0, low
  // then high byte, mode 3.
  channels_[number] = {.Mode = static_cast<pit::Mode>(Bits(control, 1, 3)), .Bytes = access};
  // A new mode halts the channel until it has a count.
  if (number == 0) period_end_.Cancel();
}

void IntervalTimer::WriteCount(int number, uint8_t value) {
  Channel& channel = channels_[number];
  if (channel.Bytes == Access::Low) return Load(number, value);
  // The low byte is zero: 12h loads 1200h.
  if (channel.Bytes == Access::High) return Load(number, MakeWord(value, 0));
  channel.AwaitsHighByte = !channel.AwaitsHighByte;
  if (channel.AwaitsHighByte) {
    channel.FirstByte = value;
  } else {
    Load(number, MakeWord(value, channel.FirstByte));
  }
}

void IntervalTimer::Load(int number, uint16_t count) {
  const Clocks clocks = count == 0 ? pit::LongestCount : Clocks{count};
  if (number == 0) {
    period_ = clocks;
    // A running period is not cut short; the new count applies from the next one. After a control
    // write the alarm is off, so the count starts at once.
    if (!period_end_.IsSet()) period_end_.SetAfter(period_);
  } else if (number == 2 && OnChannel2Count) {
    OnChannel2Count(channels_[number].Mode, clocks);
  }
}

void IntervalTimer::EndPeriod() {
  interrupts_.Raise(pic::TimerIrq);
  period_end_.SetAfter(period_);
}

}  // namespace sonvexa
