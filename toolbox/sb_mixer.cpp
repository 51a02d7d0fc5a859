/*
 * Translates numbered controls into accesses to the mixer's registers, each made by writing a
 * register number to the index port and then using the data port after it. Init must enable the
 * mixer first; until then Set and Get return before they touch a port. No setting is cached: a
 * change to part of a register reads it, replaces its own bits and writes it back, so settings
 * that share the register survive. Set and Get convert between the caller's values and the chip's
 * bits in opposite directions, so a change to one side needs its match in the other.
 */
#include "toolbox/sb_mixer.h"

namespace sonvexa {
namespace {

// Registers of the mixer chip. A volume holds the left level in its high nibble, the right in its low.
//
// 00h  reset: any write restores the chip's defaults
// 04h  voice volume            0Ah  microphone, low three bits
// 0Ch  --x-----  input filter off
//      ----x---  high filter range
//      -----xx-  recording source: 00 microphone, 01 CD, 11 line-in
// 0Eh  --x-----  output filter off
//      ------x-  stereo
// 06h  -xx-----  FM output channels
// 22h  master volume   26h  FM volume   28h  CD volume   2Eh  line-in volume
constexpr uint8_t ResetRegister = 0x00;
constexpr uint8_t VoiceRegister = 0x04;
constexpr uint8_t FmChannelRegister = 0x06;
constexpr uint8_t MicRegister = 0x0A;
constexpr uint8_t InputControl = 0x0C;
constexpr uint8_t OutputControl = 0x0E;
constexpr uint8_t MasterRegister = 0x22;
constexpr uint8_t FmRegister = 0x26;
constexpr uint8_t CdRegister = 0x28;
constexpr uint8_t LineRegister = 0x2E;

// These are bit positions counted from 0, not masks: position 5 is the bit 20h.
constexpr int StereoBit = 1;
constexpr int FilterOffBit = 5;
constexpr int SourceBit1 = 1;
constexpr int SourceBit2 = 2;
constexpr int HighRangeBit = 3;
constexpr int FmChannelsFirstBit = 5;

// Bits 1 and 2 select the source; bit 0 is set in all three patterns.
constexpr uint8_t SourceMicrophone = 0b001;
constexpr uint8_t SourceCd = 0b011;
constexpr uint8_t SourceLine = 0b111;

constexpr uint16_t FirstBasePort = 0x220;
constexpr uint16_t SecondBasePort = 0x240;
constexpr uint16_t MixerIndexOffset = 4;

constexpr uint8_t ControlNumber(SbMixerControl control) { return control & 0x3F; }
constexpr bool NamesLeft(SbMixerControl control) { return Bit(control, 6); }
constexpr bool NamesRight(SbMixerControl control) { return Bit(control, 7); }

}  // namespace

// A card or base that does not qualify also clears an earlier set-up. Base 220h puts the index
// port at 224h and the data port at 225h.
void SbMixer::Init(uint8_t card_type, uint16_t base_port) {
  const bool enable = card_type == 1 && (base_port == FirstBasePort || base_port == SecondBasePort);
  MixerCardType = enable ? 1 : 0;
  MixerPort = enable ? base_port + MixerIndexOffset : 0;
}

// The index write comes directly before the data access, because the data port reaches whichever
// register was selected last.
uint8_t SbMixer::Read(uint8_t reg) {
  machine_.Out(MixerPort, reg);
  return machine_.In(MixerPort + 1);
}

void SbMixer::Write(uint8_t reg, uint8_t value) {
  machine_.Out(MixerPort, reg);
  machine_.Out(MixerPort + 1, value);
}

// A side that is not named keeps its old level: with 5Ah in the register, level 12 for the left
// alone writes CAh.
void SbMixer::SetVolume(uint8_t reg, SbMixerControl control, uint8_t level) {
  const bool both = !NamesLeft(control) && !NamesRight(control);
  const uint8_t old = Read(reg);
  const uint8_t left = both || NamesLeft(control) ? level : HighNibble(old);
  const uint8_t right = both || NamesRight(control) ? level : LowNibble(old);
  Write(reg, MakeByte(LowNibble(left), right));
}

// With both sides named the answer is their average, rounded down: 12 and 9 give 10.
uint8_t SbMixer::GetVolume(uint8_t reg, SbMixerControl control) {
  const uint8_t levels = Read(reg);
  if (NamesLeft(control) && NamesRight(control)) return (HighNibble(levels) + LowNibble(levels)) / 2;
  return NamesRight(control) ? LowNibble(levels) : HighNibble(levels);
}

void SbMixer::SetBit(uint8_t reg, int bit, bool on) { Write(reg, WithBit(Read(reg), bit, on)); }

void SbMixer::Set(SbMixerControl control, uint8_t value) {
  if (!Enabled()) return;
  using namespace sb_mixer;
  switch (ControlNumber(control)) {
    case Reset: Write(ResetRegister, 0); break;
    case MasterVolume: SetVolume(MasterRegister, control, value); break;
    case VoiceVolume: SetVolume(VoiceRegister, control, value); break;
    case FmVolume: SetVolume(FmRegister, control, value); break;
    case CdVolume: SetVolume(CdRegister, Both, value); break;
    // The microphone has only eight steps, so a level of 0 to 15 is halved here and doubled in
    // Get: 15 is stored as 7 and reads back as 14.
    case MicVolume: SetVolume(MicRegister, Both, value / 2); break;
    case LineVolume: SetVolume(LineRegister, control, value); break;
    case StereoOutput: SetBit(OutputControl, StereoBit, value != 0); break;
    // The chip's bit means filter off, so the value is inverted: 1 clears the bit and any other
    // value sets it.
    case OutputFilter: SetBit(OutputControl, FilterOffBit, value != 1); break;
    case InputFilter: SetBit(InputControl, FilterOffBit, value != 1); break;
    case RecordSource: {
      // The 40h flag is taken off before the source is compared: 41h is the microphone with the
      // high range, and gives the low nibble 1001b. The high nibble is kept because the input
      // filter's bit lies there.
      const uint8_t choice = value & ~HighFilterRange;
      const uint8_t source = choice == 1 ? SourceMicrophone : (choice == 2 ? SourceCd : SourceLine);
      const bool high_range = (value & HighFilterRange) != 0;
      const uint8_t low = WithBit(source, HighRangeBit, high_range);
      Write(InputControl, MakeByte(HighNibble(Read(InputControl)), low));
      break;
    }
    case FmChannels: {
      // The FM volume is read before and written back after, so that it stays as it was.
      const uint8_t fm_volume = Read(FmRegister);
      const uint8_t old = Read(FmChannelRegister);
      const auto mask = static_cast<uint8_t>(0b11 << FmChannelsFirstBit);
      // Only bits 5 and 6 are replaced; a value of 2 sets bit 6 and clears bit 5.
      Write(FmChannelRegister, static_cast<uint8_t>((old & ~mask) | ((value & 0b11) << FmChannelsFirstBit)));
      Write(FmRegister, fm_volume);
      break;
    }
    default: break;
  }
}

uint8_t SbMixer::Get(SbMixerControl control) {
  if (!Enabled()) return 0;
  using namespace sb_mixer;
  switch (ControlNumber(control)) {
    case Reset: return control;
    case MasterVolume: return GetVolume(MasterRegister, control);
    case VoiceVolume: return GetVolume(VoiceRegister, control);
    case FmVolume: return GetVolume(FmRegister, control);
    case CdVolume: return GetVolume(CdRegister, Both);
    case MicVolume: return static_cast<uint8_t>(LowNibble(Read(MicRegister)) * 2);
    case LineVolume: return GetVolume(LineRegister, control);
    case StereoOutput: return Bit(Read(OutputControl), StereoBit) ? 1 : 0;
    case OutputFilter: return Bit(Read(OutputControl), FilterOffBit) ? 0 : 1;
    case InputFilter: return Bit(Read(InputControl), FilterOffBit) ? 0 : 1;
    case RecordSource: {
      const uint8_t input = Read(InputControl);
      // Bit 2 is tested first, because line-in sets both source bits and would otherwise read as
      // CD.
      const uint8_t source = Bit(input, SourceBit2) ? 3 : (Bit(input, SourceBit1) ? 2 : 1);
      return static_cast<uint8_t>(source | (Bit(input, HighRangeBit) ? HighFilterRange : 0));
    }
    case FmChannels: return static_cast<uint8_t>(Bits(Read(FmChannelRegister), FmChannelsFirstBit, 2));
    default: return 0;
  }
}

}  // namespace sonvexa
