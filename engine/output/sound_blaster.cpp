/*
 * Talks to the card through I/O ports computed from `base_`, polling a counted number of times so
 * that a card that stays silent costs time but cannot hang the program. DSP waits leave their
 * outcome in `DspOk`, which callers read after the call. `DetectSbBase` settles the base;
 * `SbSpeakerOn` builds on it and reads the DSP version, from which `IsSbPro`, `IsSb16` and
 * `HighSpeed` follow. Those results then pick the commands used by `SetTimeConstant` and
 * `StartDspBlock`. Positive results are kept until `ForgetCard` clears them.
 */
#include "engine/output/sound_blaster.h"

#include "platform/pc/bits.h"
#include "platform/pc/interrupt_controller.h"

namespace sonvexa {
namespace {

constexpr uint16_t FirstSearchPort = 0x210;
constexpr uint16_t LastSearchPort = 0x280;
constexpr uint16_t SearchStep = 0x10;
constexpr int ResetPolls = 100;
constexpr int FirstAnswerReads = 10;
constexpr size_t LongestIdString = 80;
constexpr uint16_t Sb16Version = 0x0400;
constexpr uint16_t HighSpeedVersion = 0x0200;
// The DSP wants its reset line high for 3 us.
constexpr Clocks ResetPulse{4};

// 22h  master volume, which the mixer test writes and reads back
// 0Eh  --x----- output filter off
//      ------x- stereo
constexpr uint8_t MasterVolume = 0x22;
constexpr uint8_t MixerTestValue = 0xF3;
constexpr uint8_t OutputControl = 0x0E;
constexpr int StereoBit = 1;

// The 8237s. 8-bit controller: 00h-07h address and count of channels 0-3, 0Ah mask, 0Bh mode, 0Ch byte
// flip-flop. 16-bit controller: C0h-CEh address and count of channels 4-7, D4h mask, D6h mode, D8h
// flip-flop.
constexpr uint16_t DmaMaskPort = 0x0A;
constexpr uint16_t DmaModePort = 0x0B;
constexpr uint16_t DmaFlipFlopPort = 0x0C;
constexpr uint8_t DmaMaskOn = 0x04;
// Indexed by channel. The page ports do not run in channel order: channel 1 has 83h, channel 3 has
// 82h.
constexpr std::array<uint16_t, 4> DmaPagePorts{0x87, 0x83, 0x81, 0x82};
constexpr uint16_t DiskDmaChannel = 2;
constexpr uint16_t ByteChannels = 4;

uint16_t AddressPort(uint16_t channel) { return 2 * channel; }
// Address and count ports alternate, so channel 1 has its address at 02h and its count at 03h.
uint16_t CountPort(uint16_t channel) { return 2 * channel + 1; }

}  // namespace

bool SoundBlaster::DspReset() {
  pc_.Out(ResetPort(), 1);
  pc_.Spend(ResetPulse);
  pc_.Out(ResetPort(), 0);
  for (int poll = 0; poll < ResetPolls; ++poll) {
    pc_.In(ReadStatusPort());
    // The data port is read at every poll whatever the status says; only the answer byte itself
    // counts as success.
    if (pc_.In(ReadDataPort()) == dsp::ResetAnswer) return true;
  }
  return false;
}

// Makes at most `limit` - 1 status reads: 100 gives 99, while 0 and 1 give none and report a
// failure.
void SoundBlaster::DspWaitWrite(uint16_t limit) {
  for (uint32_t read = 1; read < limit; ++read) {
    if (!sb::Busy(pc_.In(WritePort()))) {
      DspOk = true;
      return;
    }
  }
  DspOk = false;
}

void SoundBlaster::DspWrite(uint16_t limit, uint8_t value) {
  DspWaitWrite(limit);
  if (!DspOk) {
    // An answer nobody has read can keep the DSP from taking more, so one byte is drained before
    // the second and last wait. The value is written even if that wait fails too.
    pc_.In(ReadDataPort());
    DspWaitWrite(limit);
  }
  pc_.Out(WritePort(), value);
}

void SoundBlaster::DspWaitRead(uint16_t limit) {
  for (uint32_t read = 1; read < limit; ++read) {
    if (sb::AnswerWaiting(pc_.In(ReadStatusPort()))) {
      DspOk = true;
      return;
    }
  }
  DspOk = false;
}

uint8_t SoundBlaster::DspRead(uint16_t limit) {
  DspWaitRead(limit);
  // After a timeout this is whatever the port holds, so a caller that cares has to look at
  // `DspOk`.
  return pc_.In(ReadDataPort());
}

void SoundBlaster::MixerRegWrite(uint8_t reg, uint8_t value) {
  pc_.Out(MixerIndexPort(), reg);
  pc_.Out(MixerDataPort(), value);
}

uint8_t SoundBlaster::MixerRegRead(uint8_t reg) {
  pc_.Out(MixerIndexPort(), reg);
  return pc_.In(MixerDataPort());
}

// `DspVersion` and `HighSpeed` keep their old values until `SbSpeakerOn` next finds a card and
// reads them anew.
void SoundBlaster::ForgetCard() { SbFound = SpeakerOn = MixerPresent = IsSbProFlag = IsSb16Flag = false; }

bool SoundBlaster::DetectSbBase() {
  // With the speaker on, the DSP may be playing, and a reset would cut the output off.
  if (SpeakerOn) return true;
  if (SbFound) {
    DspReset();
    return true;
  }
  const bool search = settings_.SbBasePort >= DeviceSettings::SearchSbPort;
  const uint16_t first = search ? FirstSearchPort : settings_.SbBasePort;
  const uint16_t last = search ? LastSearchPort : settings_.SbBasePort;
  // A fixed port makes `first` and `last` equal, so it is tried once; a search tries the eight
  // bases 210h, 220h and so on up to 280h.
  for (uint32_t port = first; port <= last; port += SearchStep) {
    UseBase(static_cast<uint16_t>(port));
    SbFound = DspReset();
    if (SbFound) {
      settings_.SbBasePort = base_;
      break;
    }
  }
  return SbFound;
}

void SoundBlaster::SbSpeakerOn() {
  if (!DetectSbBase()) return;
  if (!SpeakerOn) {
    // The version is read once per switch-on, after `DetectSbBase` has reset the DSP. `HighSpeed`
    // depends on it, so the order matters.
    ReadDspVersion();
    HighSpeed = DspVersion >= HighSpeedVersion;
    DspWrite(dsp::Timeout, dsp::SpeakerOn);
  }
  SpeakerOn = true;
}

void SoundBlaster::SbSpeakerOff() {
  if (!SbFound || !SpeakerOn) return;
  SpeakerOn = false;
  DspWrite(dsp::Timeout, dsp::SpeakerOff);
}

uint8_t SoundBlaster::ReadFirstAnswerByte() {
  uint8_t value = 0;
  for (int read = 0; read < FirstAnswerReads; ++read) {
    // Uses the longest wait there is, 65,534 status reads, for each of the ten tries. If none
    // succeeds, the last value is returned with `DspOk` telling whether that read timed out.
    value = DspRead(0xFFFF);
    if (value != dsp::ResetAnswer && DspOk) break;
  }
  return value;
}

void SoundBlaster::ReadDspVersion() {
  DspWrite(dsp::Timeout, dsp::Version);
  const uint8_t major = ReadFirstAnswerByte();
  const uint8_t minor = DspRead(dsp::Timeout);
  DspVersion = MakeWord(major, minor);
  // A minor version below 10 gets a leading zero: 4 and 5 give "4.05", 4 and 13 give "4.13".
  DspVersionText = std::to_string(major) + (minor < 10 ? ".0" : ".") + std::to_string(minor);
}

void SoundBlaster::ReadDspIdString() {
  // Read to empty the DSP's output; the text itself is not used.
  DspWrite(dsp::Timeout, dsp::IdentificationText);
  std::string text(1, static_cast<char>(ReadFirstAnswerByte()));
  while (DspOk && text.size() < LongestIdString) text += static_cast<char>(DspRead(dsp::Timeout));
  // When a timeout ended the loop, the last character was read with no answer waiting. The text
  // holds at least the first byte, so there is always one to remove.
  text.pop_back();
}

bool SoundBlaster::DetectSbProMixer() {
  if (MixerPresent || !DetectSbBase()) return MixerPresent;
  const uint8_t old = MixerRegRead(MasterVolume);
  MixerRegWrite(MasterVolume, MixerTestValue);
  MixerPresent = MixerRegRead(MasterVolume) == MixerTestValue;
  // The old volume goes back whether or not the test succeeded.
  MixerRegWrite(MasterVolume, old);
  return MixerPresent;
}

bool SoundBlaster::IsSbPro() {
  if (IsSbProFlag) return true;
  // `DspVersion` is only read on switching the speaker on, so this has to come before the
  // comparison. It also leaves the speaker on. Version 3.02 is 0302h, below 0400h, and passes;
  // 4.00 does not.
  if (!SpeakerOn) SbSpeakerOn();
  IsSbProFlag = DetectSbBase() && DetectSbProMixer() && DspVersion < Sb16Version;
  return IsSbProFlag;
}

bool SoundBlaster::IsSb16() {
  if (IsSb16Flag) return true;
  if (!SpeakerOn) SbSpeakerOn();
  IsSb16Flag = DetectSbBase() && DetectSbProMixer() && DspVersion >= Sb16Version;
  return IsSb16Flag;
}

void SoundBlaster::CheckSb16() {
  if (IsSb16()) ReadDspIdString();
}

void SoundBlaster::SetStereo(bool on) {
  // The SB 16 takes stereo from its block command.
  if (!IsSbProFlag) return;
  Stereo = on;
  // Changes the stereo bit alone, so the filter bit survives: 20h becomes 22h when stereo goes on.
  MixerRegWrite(OutputControl, WithBit(MixerRegRead(OutputControl), StereoBit, on));
}

void SoundBlaster::SetTimeConstant(uint8_t tc) {
  // On a Sound Blaster 16 the auto-initialised output is ended around the change and continued
  // once the new rate is in.
  if (IsSb16Flag) DspWrite(dsp::Timeout, dsp::EndAutoInit8);
  DspWrite(dsp::Timeout, dsp::TimeConstant);
  DspWrite(dsp::TimeConstantTimeout, tc);
  // A rate set directly also cancels one that was still waiting.
  PendingTimeConstant = 0;
  if (IsSb16Flag) DspWrite(dsp::Timeout, dsp::ContinueAutoInit8);
}

void SoundBlaster::ApplyPendingTimeConstant() {
  if (PendingTimeConstant != 0) SetTimeConstant(PendingTimeConstant);
}

void SoundBlaster::StartDspBlock(uint16_t length, bool same) {
  if (length < 10) return;
  // The DSP takes the number of bytes less one, and a stereo frame is two bytes: 1,000 frames give
  // 1,999 in stereo and 999 in mono.
  const auto count = static_cast<uint16_t>(Stereo ? 2 * length - 1 : length - 1);
  const auto write_count = [&] {
    DspWrite(dsp::Timeout, LowByte(count));
    DspWrite(dsp::Timeout, HighByte(count));
  };
  if (IsSb16Flag && Stereo) {
    // An unchanged block needs this one command instead of the four bytes below.
    if (same && count == LastBlock16) {
      DspWrite(dsp::Timeout, dsp::ContinueAutoInit8);
    } else {
      DspWrite(dsp::Timeout, dsp::ByteAutoInitFifo16);
      DspWrite(dsp::Timeout, dsp::ModeStereo);
      write_count();
      LastBlock16 = count;
    }
  } else if (HighSpeed) {
    // The DSP keeps its block length between high-speed blocks, so it is sent only when it
    // changes. A Sound Blaster 16 in mono comes through here too.
    if (!same || count != LastBlock48) {
      DspWrite(dsp::Timeout, dsp::BlockLength);
      write_count();
      LastBlock48 = count;
    }
    // Every block is started, also on a Sound Blaster 16 whose length has not changed: the chain waits
    // for its end.
    DspWrite(dsp::Timeout, dsp::HighSpeedSingleCycle);
  } else {
    // This command carries its own length. Zero matches no later count, the smallest being 9, so
    // the next high-speed block sends its length again.
    LastBlock48 = 0;
    DspWrite(dsp::Timeout, dsp::SingleCycleOutput);
    write_count();
  }
}

void SoundBlaster::UnmaskIrq(uint16_t irq) {
  if (irq < pic::LinesPerChip) {
    pc_.Out(pic::MasterMaskPort, WithBit(pc_.In(pic::MasterMaskPort), irq, false));
  } else {
    pc_.Out(pic::SlaveMaskPort, WithBit(pc_.In(pic::SlaveMaskPort), irq - pic::LinesPerChip, false));
    // The second chip reaches the processor through the cascade line of the first, so both must be
    // open. IRQ 10 is bit 2 of the slave mask.
    pc_.Out(pic::MasterMaskPort, WithBit(pc_.In(pic::MasterMaskPort), pic::CascadeIrq, false));
  }
}

void SoundBlaster::MaskIrq(uint16_t irq) {
  if (irq < pic::LinesPerChip) {
    pc_.Out(pic::MasterMaskPort, WithBit(pc_.In(pic::MasterMaskPort), irq, true));
  } else {
    // The cascade line stays open, since other devices on the second chip depend on it.
    pc_.Out(pic::SlaveMaskPort, WithBit(pc_.In(pic::SlaveMaskPort), irq - pic::LinesPerChip, true));
  }
}

FarPtr SoundBlaster::SetIrqVector(uint16_t irq, FarPtr handler) {
  const uint8_t vector = pic::VectorOf(irq);
  const FarPtr previous = pc_.Vector(vector);
  pc_.SetVector(vector, handler);
  return previous;
}

void SoundBlaster::ProgramDmaBuffer(uint16_t channel, uint8_t mode, uint32_t buffer, uint16_t length) {
  if (channel == DiskDmaChannel || channel >= ByteChannels) return;
  const uint16_t count = length - 1;
  // The channel is masked while its registers are half written and released last. Clearing the
  // flip-flop makes the next byte count as a low byte. A buffer at 12345h of 1000h bytes gives
  // address 2345h, page 1 and count 0FFFh. The 8237 does not carry into the page, so a buffer must
  // lie within one 64 KB page.
  pc_.Out(DmaMaskPort, DmaMaskOn + channel);
  pc_.Out(DmaFlipFlopPort, 0);
  pc_.Out(DmaModePort, mode + channel);
  pc_.Out(AddressPort(channel), LowByte(LowWord(buffer)));
  pc_.Out(AddressPort(channel), HighByte(LowWord(buffer)));
  pc_.Out(DmaPagePorts[channel], static_cast<uint8_t>(Bits(buffer, 16, 4)));
  pc_.Out(CountPort(channel), LowByte(count));
  pc_.Out(CountPort(channel), HighByte(count));
  pc_.Out(DmaMaskPort, channel);
}

uint16_t SoundBlaster::ReadDmaPosition() {
  const uint16_t channel = settings_.SbDma;
  // A 16-bit channel is never programmed, and reads as one that has run out.
  if (channel >= ByteChannels) return 0xFFFF;
  // Without this the two reads could come back as high byte, then low.
  pc_.Out(DmaFlipFlopPort, 0);
  const uint8_t low = pc_.In(CountPort(channel));
  const uint8_t high = pc_.In(CountPort(channel));
  return MakeWord(high, low);
}

}  // namespace sonvexa
