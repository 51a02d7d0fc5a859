// The engine's access to the Sound Blaster family: finding the card, talking to its DSP with bounded
// waits, telling a Sound Blaster Pro and a Sound Blaster 16 from the others, the SB Pro mixer's stereo
// switch, the DSP's rate and block commands, and the DMA and interrupt controller programming that the
// DMA devices need.
#pragma once

#include <cstdint>
#include <string>

#include "engine/output/device_settings.h"
#include "platform/pc/far_ptr.h"
#include "platform/pc/machine.h"
#include "platform/pc/sound_blaster_ports.h"

namespace sonvexa {

namespace dsp {
constexpr uint16_t Timeout = 5'000;  // status reads
constexpr uint16_t TimeConstantTimeout = 4 * Timeout;
// The 16's 8-bit output, auto-initialised, through the FIFO.
constexpr uint8_t ByteAutoInitFifo16 = ByteOutput16 | AutoInit16 | Fifo16;
}  // namespace dsp

namespace dma {
// Single transfer, address increasing, auto-initialised, memory to device.
constexpr uint8_t AutoInitPlayback = 0x58;
}  // namespace dma

class SoundBlaster {
 public:
  SoundBlaster(Machine& pc, DeviceSettings& settings) : pc_(pc), settings_(settings) {}

  bool DspReset();
  void DspWaitWrite(uint16_t limit);
  void DspWrite(uint16_t limit, uint8_t value);
  void DspWaitRead(uint16_t limit);
  uint8_t DspRead(uint16_t limit);
  void MixerRegWrite(uint8_t reg, uint8_t value);
  uint8_t MixerRegRead(uint8_t reg);

  // Finds the card at `SbBasePort`, or searches 210h to 280h and stores the port found there.
  bool DetectSbBase();
  // Lets detection start again as at first, for a card that may now sit elsewhere.
  void ForgetCard();
  void SbSpeakerOn();
  void SbSpeakerOff();
  void ReadDspVersion();
  void ReadDspIdString();
  bool DetectSbProMixer();
  bool IsSbPro();
  bool IsSb16();
  void CheckSbPro() { IsSbPro(); }
  void CheckSb16();
  void SetStereo(bool on);
  void SetTimeConstant(uint8_t tc);
  void ApplyPendingTimeConstant();
  // Starts the next output block of `length` frames; `same` lets an unchanged length skip its command.
  void StartDspBlock(uint16_t length, bool same);

  void UnmaskIrq(uint16_t irq);
  void MaskIrq(uint16_t irq);
  // Installs `handler` on the IRQ's vector and returns the previous one.
  FarPtr SetIrqVector(uint16_t irq, FarPtr handler);
  // Programs a channel over a buffer of `length` bytes. Channel 2 (the diskette's) and the 16-bit channels
  // are refused: nothing is programmed.
  void ProgramDmaBuffer(uint16_t channel, uint8_t mode, uint32_t buffer, uint16_t length);
  // The remaining count of `SbDma`.
  uint16_t ReadDmaPosition();

  // Ports of the current base.
  uint16_t MixerIndexPort() const { return base_ + sb::MixerIndex; }
  uint16_t MixerDataPort() const { return base_ + sb::MixerData; }
  uint16_t ResetPort() const { return base_ + sb::Reset; }
  uint16_t ReadDataPort() const { return base_ + sb::ReadData; }
  uint16_t WritePort() const { return base_ + sb::WriteData; }
  uint16_t ReadStatusPort() const { return base_ + sb::ReadStatus; }

  bool SbFound = false;
  bool SpeakerOn = false;
  bool DspOk = false;          // the last wait ended before its limit
  uint16_t DspVersion = 0;     // major * 256 + minor
  std::string DspVersionText;  // "3.02"
  bool HighSpeed = false;      // DSP 2.00 or later
  bool MixerPresent = false;
  bool IsSbProFlag = false;
  bool IsSb16Flag = false;
  bool Stereo = false;  // the DMA output is stereo
  uint16_t LastBlock48 = 0;
  uint16_t LastBlock16 = 0;
  uint8_t PendingTimeConstant = 0;  // 0: none

 private:
  // A read that is the first byte of an answer: a stray reset answer or a timeout is read past, up to 10
  // times.
  uint8_t ReadFirstAnswerByte();
  void UseBase(uint16_t base) { base_ = base; }

  Machine& pc_;
  DeviceSettings& settings_;
  uint16_t base_ = 0x220;
};

}  // namespace sonvexa
