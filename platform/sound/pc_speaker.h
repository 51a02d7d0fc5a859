// The PC speaker behind timer channel 2 and port 61h.
//
// 61h  ------x- speaker data: the cone follows channel 2's output only while this is set
//      -------x timer 2 gate: channel 2 counts only while this is set
//      --x----- read: channel 2's output
//
// Channel 2 as a square wave is a tone. As a one-shot whose count is written once a sample period, it
// is a pulse-width converter: the speaker is held low for the count and high for the rest of the
// period, and what a listener hears is the mean. So each count becomes the level it stands for, held
// for the period, and the carrier at the sample rate is never heard.
#pragma once

#include <cstdint>

#include "platform/pc/interval_timer.h"
#include "platform/pc/port_bus.h"
#include "platform/sound/held_level.h"
#include "platform/sound/mix_bus.h"

namespace sonvexa {

namespace speaker {
constexpr uint16_t ControlPort = 0x61;
}  // namespace speaker

class PcSpeaker final : public PortDevice, public SoundSource {
 public:
  PcSpeaker(PortBus& ports, const Timeline& time, MixBus& bus);

  // Channel 2 has been given a count.
  void LoadCount(pit::Mode mode, Clocks count);

  uint8_t Read(uint16_t port) override;
  void Write(uint16_t port, uint8_t value) override;
  void RenderUntil(Clocks time) override;

 private:
  bool Gate() const;
  bool Data() const;
  void StartTone(Clocks at);
  void Move(Clocks at, bool high);

  const Timeline& time_;
  HeldLevel out_;
  uint8_t control_ = 0;
  pit::Mode mode_ = pit::Mode::SquareWave;
  Clocks count_ = pit::LongestCount;
  bool counting_ = false;  // channel 2 has a count to run
  // One-shot pulses.
  Clocks last_pulse_{};
  Clocks carrier_{};  // the period of the pulses, once they have come at a sample rate
  // The tone.
  bool high_ = true;
  Clocks next_edge_ = Clocks::max();
};

}  // namespace sonvexa
