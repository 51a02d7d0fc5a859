/*
 * Holds the registers behind an address and value port pair, and works out gains and switches from
 * them at each call, so no copy can go stale. An even port selects the register that later
 * accesses to an odd port read or write. OnChange runs after value writes, not after a selection.
 */
#include "platform/sound/mixer_chip.h"

#include <algorithm>
#include <cmath>

#include "platform/pc/bits.h"

namespace sonvexa {
namespace {

// Steps of 2 dB below full.
constexpr float DecibelsPerStep = 2;
// Every volume starts at its top, so that a program that never sets the mixer is heard as on a card
// without one.
constexpr uint8_t StartVolume = 0xFF;
constexpr std::array StartVolumes{0x04, 0x22, 0x26, 0x28, 0x2E};

// Level 15 gives 1, 14 about 0.79 and 1 about 0.04; 0 is cut to true silence instead of the
// formula's -30 dB.
float Gain(uint8_t level) {
  if (level == 0) return 0;
  return std::pow(10.0F, (static_cast<float>(level) - 15) * DecibelsPerStep / 20);
}

}  // namespace

MixerChip::MixerChip(std::span<uint8_t> registers) : registers_(registers) {
  // Any byte can be selected, so storage short of 256 entries is replaced; storage that is long
  // enough keeps the contents it came with.
  if (registers_.size() < RegisterCount) {
    registers_ = own_;
    SetStartValues(registers_);
  }
}

void MixerChip::SetStartValues(std::span<uint8_t> registers) {
  std::ranges::fill(registers, 0);
  for (const int reg : StartVolumes) registers[reg] = StartVolume;
}

bool MixerChip::Stereo() const { return Bit(registers_[OutputControl], 1); }
bool MixerChip::FilterOn() const { return !Bit(registers_[OutputControl], 5); }
bool MixerChip::HighFilterRange() const { return Bit(registers_[InputControl], 3); }
bool MixerChip::FmLeft() const { return !Bit(registers_[FmOutput], 6); }
bool MixerChip::FmRight() const { return !Bit(registers_[FmOutput], 5); }
float MixerChip::LeftGain(Register volume) const { return Gain(HighNibble(registers_[volume])); }
float MixerChip::RightGain(Register volume) const { return Gain(LowNibble(registers_[volume])); }

uint8_t MixerChip::Read(uint16_t port) { return Bit(port, 0) ? registers_[address_] : address_; }

void MixerChip::Write(uint16_t port, uint8_t value) {
  if (!Bit(port, 0)) {
    address_ = value;
    return;
  }
  // The value is ignored, and OnChange still runs.
  if (address_ == Reset) {
    SetStartValues(registers_);
  } else {
    registers_[address_] = value;
  }
  if (OnChange) OnChange();
}

}  // namespace sonvexa
