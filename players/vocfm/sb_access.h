// The player's access to the Sound Blaster: the DSP and FM chip through their ports, the card check, the
// search for the card's IRQ, the FM register delays measured against the timer, and the call gates to
// the voice module and the resident FM driver.
//
// Ports from the base: +6 DSP reset, +0Ah DSP data, +0Ch DSP command (read: x------- busy), +0Eh DSP
// status (read: x------- a byte waits; the read also ends the DSP's interrupt), +8 FM index and status,
// +9 FM data.
#pragma once

#include <array>
#include <cstdint>

#include "platform/pc/machine.h"

namespace sonvexa::vocfm {

// Bits of the card check's result.
namespace card_check {
constexpr uint16_t PortsEcho = 1;
constexpr uint16_t FmAnswers = 2;
constexpr uint16_t DspAnswers = 4;
constexpr uint16_t Passes = DspAnswers | FmAnswers;
}  // namespace card_check

// Where the status cells that the voice module and the FM driver update lie in real memory.
struct StatusCells {
  FarPtr VoiceStatus;  // a word
  FarPtr MusicStatus;  // a byte
};

class SbAccess {
 public:
  // Loops of the native code pass in machine time, as on a processor that runs this many passes of a
  // short loop in one clock of the timer (about 52 ns each).
  static constexpr uint32_t PassesPerClock = 16;
  static constexpr uint16_t CalibrationDivisor = 7000;
  static constexpr uint8_t FirstFmVector = 0x80;
  static constexpr uint8_t LastFmVector = 0xBF;

  SbAccess(Machine& machine, StatusCells cells, FarPtr voice_entry);
  SbAccess(const SbAccess&) = delete;
  SbAccess& operator=(const SbAccess&) = delete;

  void SetSbBasePort(uint16_t port) { base_ = port; }
  uint16_t CheckSbCard();
  // 0 when the DSP answered the reset, else 1.
  int ResetDsp();
  bool DspReadByte(uint8_t& value);
  bool DspWriteByte(uint8_t value);
  // For a DSP that has already answered: they wait far longer than 512 reads, but not for ever.
  void DspWriteByteWait(uint8_t value);
  uint8_t DspReadByteWait();
  bool WaitFmStatus(uint8_t expected);
  void CalibrateFmDelay();
  void WriteFmRegister(uint8_t reg, uint8_t value);
  void SetTimerDivisor(uint16_t divisor);
  // 2, 3, 5 or 7, or 0 when none of them answered.
  uint16_t ScanSbInterrupt();

  FarPtr GetVector(uint8_t number);
  void SetVector(uint8_t number, FarPtr handler);
  void UnmaskSbIrq();
  void MaskSbIrq();

  uint16_t IndexDelay() const { return index_delay_; }
  uint16_t DataDelay() const { return data_delay_; }
  uint16_t Irq() const { return irq_; }

  // The voice module.
  uint16_t VoiceInit(uint16_t units);
  void VoiceSpeaker(uint16_t on);
  uint16_t VoiceOutputHandle(uint16_t handle);
  void VoiceStop();
  void VoicePause();
  void VoiceContinue();
  void VoiceTerminate();
  uint16_t GetVoiceStatus() const;

  // The FM driver, on the first of the vectors 80h to BFh whose segment holds "FMDRV" at 103h.
  uint8_t FindFmDriver();
  void FmRestoreStatusAddress();
  void FmResetDriver();
  void FmSetDriverClock(uint16_t divisor);
  void FmSetInstruments(FarPtr instruments, uint16_t count);
  void FmPlayMusic(FarPtr music);
  void FmStopMusic();
  void FmPauseMusic();
  void FmResumeMusic();
  void FmTranspose(int16_t semitones);
  // The music status byte; a byte that is not 0 is left as FFh.
  uint8_t FmReadStatus();

 private:
  void OnProbe(uint16_t irq);
  void Passes(uint32_t count);
  void Delay(uint16_t passes) { Passes(passes == 0 ? 0x10000 : passes); }
  uint32_t PassesUntilFlagIs(bool value);
  uint16_t VoiceCall(uint16_t function, uint16_t ax = 0, uint16_t dx = 0);
  RegisterSet FmCall(uint16_t function, uint16_t ax = 0, uint16_t dx = 0, uint16_t cx = 0);

  Machine& machine_;
  StatusCells cells_;
  FarPtr voice_entry_;
  uint16_t base_ = 0x220;
  uint16_t irq_ = 0;
  uint16_t index_delay_ = 0;
  uint16_t data_delay_ = 0;
  uint8_t saved_mask_ = 0;
  uint8_t fm_vector_ = FirstFmVector;
  FarPtr previous_status_;
  bool timer_flag_ = false;

  Routine calibration_handler_;
  std::array<Routine, 4> probe_handlers_;
};

}  // namespace sonvexa::vocfm
