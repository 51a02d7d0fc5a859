// One OPL2 FM chip: its registers, its two timers and status register, and its sound. The synthesis is
// AdPlug's; the ports that reach the chip are `FmChips`'.
//
// status   x------- either timer has run out (the interrupt line)
//          -x------ timer 1 has run out
//          --x----- timer 2 has run out
//
// 02h   timer 1 start value; it counts up in steps of 80 us and runs out after 256 - value steps
// 03h   timer 2 start value, steps of 320 us
// 04h   x------- clears both timers' flags; the other bits are then not taken
//       -x------ timer 1 is masked: running out sets no flag
//       --x----- timer 2 is masked
//       ------x- timer 2 runs
//       -------x timer 1 runs
// B0h-B8h  --x----- key on, a channel each
// BDh      --x----- rhythm mode; ---xxxxx the five drums keyed on
//
// The chip makes its samples at 49,716 Hz, a 72nd of its 3.58 MHz clock; they pass the card's low-pass
// filter before they are taken at the output rate. A voice at a frequency beyond hearing is heard as its
// level only, which is how the AdLib sample device plays.
//
// A chip whose keys are all off and whose output has stayed at nothing for a while makes no sound until
// a register is written again, so it is not run then.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/pc/timeline.h"
#include "platform/sound/low_pass.h"
#include "platform/sound/mix_bus.h"

class Copl;

namespace sonvexa {

namespace opl {
constexpr uint16_t AddressPort = 0x388;
constexpr uint16_t DataPort = 0x389;
constexpr uint8_t TimerControl = 0x04;
// The status register's low bits read 6 on an OPL2.
constexpr uint8_t IdleStatus = 0x06;
}  // namespace opl

class Opl2 final : public SoundSource {
 public:
  // `full_scale`: the level on the mix bus of the chip's loudest output, eight voices at full level.
  Opl2(const Timeline& time, MixBus& bus, float full_scale);
  ~Opl2() override;

  void SetGains(float left, float right);

  // The AdLib sample device reads the status six times a sample, with both timers stopped.
  uint8_t Status() { return timers_idle_ ? opl::IdleStatus : TimerStatus(); }
  void WriteRegister(uint8_t reg, uint8_t value);
  // What the register was last given.
  uint8_t Register(uint8_t reg) const { return written_[reg]; }

  // True while the chip's synthesis runs.
  bool Sounding() const { return sounding_; }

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

  uint8_t TimerStatus();
  void WriteTimerControl(uint8_t value);
  bool KeysOn() const;
  void StartAt(int64_t frame);
  void NextFrame();
  // Makes the chip samples that the output frames before `end` lie between. They reach the bus in
  // LayFrames, which filters them all at once: a program writes a register every few samples.
  void MakeSamples(int64_t end);
  void LayFrames();
  // Lays what has been made, and stops the synthesis from `end` on.
  void FallQuiet(int64_t end);
  // Counts the chip samples at the end of `samples` that are silent, on from those before.
  void CountSilence(std::span<const int16_t> samples);

  const Timeline& time_;
  MixBus& bus_;
  std::unique_ptr<Copl> synthesis_;
  float scale_;
  std::array<uint8_t, 256> written_{};
  std::array<Timer, 2> timers_{Timer{.StepsPerSecond = 12'500}, Timer{.StepsPerSecond = 3'125}};
  bool timers_idle_ = true;  // neither runs nor has run out

  bool sounding_ = false;
  int64_t silent_samples_ = 0;  // of the synthesis, in a row
  int64_t made_for_ = 0;        // the chip samples of the frames before this one have been made
  int64_t next_frame_ = 0;      // the next output frame to be laid on the bus
  // Where that frame lies: after chip sample `frame_sample_`, by `frame_share_` 4,000ths of the next.
  int64_t frame_sample_ = 0;
  int64_t frame_share_ = 0;
  int64_t made_ = 0;  // the chip's next sample, counted from the machine's start
  LowPass<8> filter_;
  std::vector<int16_t> samples_;
  // The chip sample filtered last, then those made since, scaled and not yet filtered. Output frames lie
  // between two of them.
  std::vector<float> pending_;
  float left_ = 1;
  float right_ = 1;
};

}  // namespace sonvexa
