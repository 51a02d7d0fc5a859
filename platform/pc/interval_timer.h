// The 8253 interval timer. Channel 0 raises IRQ 0 once a period; channel 2 belongs to the speaker, which
// is told of every count. No program reads a counter back, so none runs.
//
// 40h-42h  count of channels 0 to 2; 0 stands for 65,536
// 43h      xx------ channel
//          --xx---- bytes of a count: 1 low, 2 high, 3 low then high; 0 latches
//          ----xxx- mode: 0 one pulse, 2 rate generator, 3 square wave
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "platform/pc/interrupt_controller.h"
#include "platform/pc/port_bus.h"
#include "platform/pc/timeline.h"

namespace sonvexa {

namespace pit {
constexpr uint16_t Channel0Port = 0x40;
constexpr uint16_t Channel2Port = 0x42;
constexpr uint16_t ControlPort = 0x43;
constexpr uint8_t Channel0SquareWave = 0x36;
constexpr uint8_t Channel2SquareWave = 0xB6;
constexpr Clocks LongestCount{0x10000};

enum class Mode : uint8_t { OnePulse = 0, RateGenerator = 2, SquareWave = 3 };
}  // namespace pit

class IntervalTimer final : public PortDevice {
 public:
  IntervalTimer(Timeline& timeline, PortBus& ports, InterruptController& interrupts);

  Clocks Channel0Period() const { return period_; }
  // Rings at the end of each period of channel 0.
  const Alarm& PeriodEnd() const { return period_end_; }

  void Write(uint16_t port, uint8_t value) override;

  std::function<void(pit::Mode mode, Clocks count)> OnChannel2Count;

 private:
  enum class Access : uint8_t { Latch, Low, High, LowThenHigh };

  struct Channel {
    pit::Mode Mode = pit::Mode::SquareWave;
    Access Bytes = Access::LowThenHigh;
    bool AwaitsHighByte = false;
    uint8_t FirstByte = 0;
  };

  void WriteControl(uint8_t control);
  void WriteCount(int number, uint8_t value);
  void Load(int number, uint16_t count);
  void EndPeriod();

  InterruptController& interrupts_;
  std::array<Channel, 3> channels_;
  Clocks period_ = pit::LongestCount;
  Alarm period_end_;
};

}  // namespace sonvexa
