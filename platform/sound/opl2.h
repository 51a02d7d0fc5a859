// The OPL2 FM chip of the AdLib card, and of every Sound Blaster, at 388h-389h (and base + 8 and 9 of a
// Sound Blaster). Its two timers and status register are modelled here; the synthesis is AdPlug's.
//
// 388h  write: register number; read: status
//       x------- either timer has run out (the interrupt line)
//       -x------ timer 1 has run out
//       --x----- timer 2 has run out
// 389h  write: value for the register
//
// The chip makes its samples at 49,716 Hz, a 72nd of its 3.58 MHz clock; they pass the card's low-pass
// filter before they are taken at the output rate. A voice at a frequency beyond hearing is heard as its
// level only, which is how the AdLib sample device plays.
//
// 02h   timer 1 start value; it counts up in steps of 80 us and runs out after 256 - value steps
// 03h   timer 2 start value, steps of 320 us
// 04h   x------- clears both timers' flags; the other bits are then not taken
//       -x------ timer 1 is masked: running out sets no flag
//       --x----- timer 2 is masked
//       ------x- timer 2 runs
//       -------x timer 1 runs
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/pc/port_bus.h"
#include "platform/sound/low_pass.h"
#include "platform/sound/mix_bus.h"

class Copl;

namespace sonvexa {

namespace opl {
constexpr uint16_t AddressPort = 0x388;
constexpr uint16_t DataPort = 0x389;
constexpr uint8_t TimerControl = 0x04;
}  // namespace opl

class Opl2 final : public PortDevice, public SoundSource {
 public:
  Opl2(const Timeline& time, MixBus& bus);
  ~Opl2() override;

  // The chip answers at `first` and `first` + 1.
  void AttachAt(PortBus& ports, uint16_t first) { ports.Attach(*this, first, 2); }

  void SetGains(float left, float right);

  uint8_t Status();
  void WriteRegister(uint8_t reg, uint8_t value);

  uint8_t Read(uint16_t port) override;
  void Write(uint16_t port, uint8_t value) override;
  void RenderUntil(Clocks time) override;

 private:
  struct Timer {
    int64_t StepsPerSecond;
    uint8_t StartValue = 0;
    bool Running = false;
    bool Masked = false;
    bool RanOut = false;
    Clocks Started{};
    Clocks SeenUntil{};  // run-outs up to here have been looked at

    int64_t RunOutsBy(Clocks time, int64_t steps) const;
    void Update(Clocks now);
  };

  void WriteTimerControl(uint8_t value);

  const Timeline& time_;
  MixBus& bus_;
  std::unique_ptr<Copl> synthesis_;
  uint8_t address_ = 0;
  std::array<uint8_t, 256> written_{};  // what each register holds
  std::array<Timer, 2> timers_{Timer{.StepsPerSecond = 12'500}, Timer{.StepsPerSecond = 3'125}};
  void MakeSamples(int64_t until);

  bool sounding_ = false;  // a register that makes sound has been set
  int64_t next_frame_ = 0;
  int64_t made_ = 0;  // the chip's samples made so far, counted from the machine's start
  LowPass<8> filter_;
  std::vector<float> filtered_;  // filtered_[0] is the chip's sample made_ - filtered_.size()
  std::vector<int16_t> samples_;
  float left_ = 1;
  float right_ = 1;
};

}  // namespace sonvexa
