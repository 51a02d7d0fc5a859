// The mixer chip of a Sound Blaster Pro, driven through twelve numbered controls. A control byte names
// the control in its low six bits and, for a volume, the side in its top two.
#pragma once

#include <cstdint>

#include "platform/pc/machine.h"

namespace sonvexa {

// Bits 0-5: the control 0..11. Bits 6-7: 40h left, 80h right, C0h both; none means both when setting
// and left when reading.
using SbMixerControl = uint8_t;

namespace sb_mixer {

enum Control : uint8_t {
  Reset = 0,
  MasterVolume = 1,
  VoiceVolume = 2,
  FmVolume = 3,
  CdVolume = 4,
  MicVolume = 5,
  LineVolume = 6,
  StereoOutput = 7,
  OutputFilter = 8,
  InputFilter = 9,
  RecordSource = 10,
  FmChannels = 11,
};

constexpr SbMixerControl Left = 0x40;
constexpr SbMixerControl Right = 0x80;
constexpr SbMixerControl Both = 0xC0;

// Values of `RecordSource`: 1 microphone, 2 CD, 3 line-in; plus 40h for the high filter range.
constexpr uint8_t HighFilterRange = 0x40;

}  // namespace sb_mixer

class SbMixer {
 public:
  explicit SbMixer(Machine& machine) : machine_(machine) {}

  // There is no detection: the mixer is enabled for card type 1 at base 220h or 240h, and trusted.
  void Init(uint8_t card_type, uint16_t base_port);
  // Both do nothing, or read 0, while the mixer is disabled or for a control above 11.
  void Set(SbMixerControl control, uint8_t value);
  uint8_t Get(SbMixerControl control);

  bool Enabled() const { return MixerCardType == 1; }

  uint8_t MixerCardType = 0;
  uint16_t MixerPort = 0;  // the index port, base + 4; the data port follows it

 private:
  uint8_t Read(uint8_t reg);
  void Write(uint8_t reg, uint8_t value);
  void SetVolume(uint8_t reg, SbMixerControl control, uint8_t level);
  uint8_t GetVolume(uint8_t reg, SbMixerControl control);
  void SetBit(uint8_t reg, int bit, bool on);

  Machine& machine_;
};

}  // namespace sonvexa
