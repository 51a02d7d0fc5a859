// The Sound Blaster Pro's mixer chip, at base + 4 (register number) and base + 5 (value). Volumes hold
// the left level in the high nibble and the right in the low one, 0 (silent) to 15 (full).
//
// 00h  any value: every register back to its start value
// 04h  voice volume: the DSP's output
// 06h  -xx----- FM output (Pro): 00 both sides, 01 the left only, 10 the right only, 11 neither
// 0Ch  ----x--- the filters' high range, 8.8 kHz instead of 3.2 kHz
// 0Eh  --x----- output filter off: while it is on, the DSP's output passes the card's low-pass filter
//      ------x- stereo
// 22h  master volume
// 26h  FM volume
//
// The other registers (0Ah microphone, the rest of 0Ch, 28h CD, 2Eh line) are kept and read back, and
// change nothing that is heard here.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>

#include "platform/pc/port_bus.h"

namespace sonvexa {

class MixerChip final : public PortDevice {
 public:
  static constexpr int RegisterCount = 256;
  enum Register : uint8_t {
    Reset = 0x00,
    Voice = 0x04,
    FmOutput = 0x06,
    InputControl = 0x0C,
    OutputControl = 0x0E,
    Master = 0x22,
    Fm = 0x26
  };

  // The registers live where the caller keeps them, so that they outlast one program; empty storage
  // gives the chip its own, at the start values.
  explicit MixerChip(std::span<uint8_t> registers);

  // Fills storage for the registers with their start values, as register 00h does.
  static void SetStartValues(std::span<uint8_t> registers);

  bool Stereo() const;
  bool FilterOn() const;
  bool HighFilterRange() const;
  // Whether the FM chips are heard on each side.
  bool FmLeft() const;
  bool FmRight() const;
  // Gains of a volume register, 0 to 1.
  float LeftGain(Register volume) const;
  float RightGain(Register volume) const;

  uint8_t Read(uint16_t port) override;
  void Write(uint16_t port, uint8_t value) override;

  // Called after every change of a register.
  std::function<void()> OnChange;

 private:
  std::array<uint8_t, RegisterCount> own_{};
  std::span<uint8_t> registers_;
  uint8_t address_ = 0;
};

}  // namespace sonvexa
