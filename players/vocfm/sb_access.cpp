/*
 * Drives the Sound Blaster through its ports and calls the two music drivers. CheckSbCard comes
 * first: it resets the DSP, measures the FM delays and tests the FM chip. ScanSbInterrupt then
 * finds the IRQ, which it leaves in irq_ for VoiceInit. Interrupt handlers report to the waiting
 * loops through timer_flag_ and irq_, and the drivers report progress through the status cells in
 * real memory. Each wait on the hardware has an upper limit, so a silent card ends in a failure
 * result or a forced access, not in a hang.
 */
#include "players/vocfm/sb_access.h"

#include <algorithm>
#include <string_view>

#include "platform/creative/fm_driver.h"
#include "platform/creative/voice_module.h"
#include "platform/pc/bits.h"
#include "platform/pc/interrupt_controller.h"
#include "platform/pc/sound_blaster_ports.h"

namespace sonvexa::vocfm {
namespace {

constexpr int DspPolls = 512;
constexpr int DspResetReads = 32;
constexpr uint32_t ResetPasses = 256;
constexpr int FmStatusReads = 64;
constexpr uint8_t FmStatusBits = 0xE0;
constexpr uint32_t IrqPolls = 65536;

// The two bytes are complements of each other, so between them each data bit is tested as 0 and as
// 1. The DSP's identify command also answers with the complement of the byte it is sent.
constexpr uint8_t EchoFirst = 0xC6;
constexpr uint8_t EchoSecond = 0x39;

// The OPL2's timer registers.
constexpr uint8_t FmTestRegister = 0x01;
constexpr uint8_t FmTimer1 = 0x02;
constexpr uint8_t FmTimerControl = 0x04;
constexpr uint8_t FmTimersOff = 0x60;
constexpr uint8_t FmResetFlags = 0x80;
// Starts timer 1 and masks timer 2.
constexpr uint8_t FmStartTimer1 = 0x21;
constexpr uint8_t FmTimer1Fired = 0xC0;

// The timer chip takes 0 as 65,536, which gives the BIOS rate of about 18.2 ticks a second.
constexpr uint16_t BiosTimerDivisor = 0;
// A set bit in the mask closes a line; only bit 0, the timer, is clear.
constexpr uint8_t OnlyTimerIrq = 0xFE;

// The IRQ lines that the card may be on, with their vectors, and the mask that opens them.
struct ProbeLine {
  uint8_t Vector;
  uint16_t Irq;
};
// The BIOS maps IRQ n of the first controller to vector 8 + n, so IRQ 5 arrives at 0Dh.
constexpr std::array<ProbeLine, 4> ProbeLines{{{0x0A, 2}, {0x0B, 3}, {0x0D, 5}, {0x0F, 7}}};
// Bits 2, 3, 5 and 7 are clear. ANDed with the current mask, it opens these lines and leaves the
// others as they were.
constexpr uint8_t ProbeLinesOpen = 0x53;

constexpr uint8_t DosVector = 0x21;
constexpr uint8_t DosGetVector = 0x35;
constexpr uint16_t FmSignatureOffset = 0x103;
// The length is given because the signature includes its closing zero.
constexpr std::string_view FmSignature{"FMDRV\0", 6};

// The function numbers of the two drivers' call gates, as the drivers themselves define them.
namespace fm_function = creative::fm_function;
namespace voice_function = creative::voice_function;

}  // namespace

// The probe handlers stand in the order of ProbeLines, because ScanSbInterrupt installs handler n
// on the vector of line n.
SbAccess::SbAccess(Machine& machine, StatusCells cells, FarPtr voice_entry)
    : machine_(machine),
      cells_(cells),
      voice_entry_(voice_entry),
      calibration_handler_(machine.Routines,
                           [this](RegisterSet&) {
                             // Flipping the flag makes each tick visible as a change, so a waiting
                             // loop need not reset it.
                             timer_flag_ = !timer_flag_;
                             machine_.Out(pic::MasterCommandPort, pic::EndOfInterrupt);
                           }),
      probe_handlers_{{{machine.Routines, [this](RegisterSet&) { OnProbe(ProbeLines[0].Irq); }},
                       {machine.Routines, [this](RegisterSet&) { OnProbe(ProbeLines[1].Irq); }},
                       {machine.Routines, [this](RegisterSet&) { OnProbe(ProbeLines[2].Irq); }},
                       {machine.Routines, [this](RegisterSet&) { OnProbe(ProbeLines[3].Irq); }}}} {}

// The probe's handler of one line: notes the line and ends the DSP's interrupt.
void SbAccess::OnProbe(uint16_t irq) {
  irq_ = irq;
  // The value is not needed; the read itself makes the card drop its request.
  machine_.In(base_ + sb::ReadStatus);
  machine_.Out(pic::MasterCommandPort, pic::EndOfInterrupt);
}

// Rounds up to whole clocks: 1 pass costs 1 clock, 17 passes cost 2.
void SbAccess::Passes(uint32_t count) {
  machine_.Spend(Clocks{(count + PassesPerClock - 1) / PassesPerClock});
}

// Returns the card_check bits. PortsEcho means that the data port gave back what was written, as
// plain latches would and a DSP would not; the DSP is then left untested. The FM test runs in
// either case.
uint16_t SbAccess::CheckSbCard() {
  uint16_t result = 0;
  machine_.Out(base_ + sb::Reset, EchoFirst);
  machine_.Out(base_ + sb::ReadData, 0);
  if (machine_.In(base_ + sb::ReadData) == EchoFirst) {
    machine_.Out(base_ + sb::Reset, EchoSecond);
    machine_.Out(base_ + sb::ReadData, 0);
    if (machine_.In(base_ + sb::ReadData) == EchoSecond) result |= card_check::PortsEcho;
  }
  if ((result & card_check::PortsEcho) == 0) {
    uint8_t answer = 0;
    if (ResetDsp() == 0 && DspWriteByte(dsp::Identify) && DspWriteByte(EchoFirst) && DspReadByte(answer) &&
        answer == EchoSecond) {
      result |= card_check::DspAnswers;
      // Comes before the FM test, whose register writes use these delays. Without it both delays
      // are still 0, which Delay takes as 65,536 passes, the longest wait.
      CalibrateFmDelay();
    }
  }

  WriteFmRegister(FmTestRegister, 0);
  WriteFmRegister(FmTimerControl, FmTimersOff);
  WriteFmRegister(FmTimerControl, FmResetFlags);
  if (!WaitFmStatus(0)) return result;
  // Loaded with FFh, timer 1 overflows after a single step of 80 us, so its flag should rise
  // within the reads of WaitFmStatus.
  WriteFmRegister(FmTimer1, 0xFF);
  WriteFmRegister(FmTimerControl, FmStartTimer1);
  if (!WaitFmStatus(FmTimer1Fired)) return result;
  WriteFmRegister(FmTimerControl, FmTimersOff);
  WriteFmRegister(FmTimerControl, FmResetFlags);
  return result | card_check::FmAnswers;
}

// The reset line is held for 256 passes, or 16 timer clocks, about 13 us. Up to 32 bytes are then
// read, so that leftover bytes before the reset answer do no harm.
int SbAccess::ResetDsp() {
  machine_.Out(base_ + sb::Reset, 1);
  Passes(ResetPasses);
  machine_.Out(base_ + sb::Reset, 0);
  for (int read = 0; read < DspResetReads; ++read) {
    uint8_t answer = 0;
    if (DspReadByte(answer) && answer == dsp::ResetAnswer) return 0;
  }
  return 1;
}

// Leaves value untouched when no byte arrives within 512 polls.
bool SbAccess::DspReadByte(uint8_t& value) {
  for (int poll = 0; poll < DspPolls; ++poll) {
    if (sb::AnswerWaiting(machine_.In(base_ + sb::ReadStatus))) {
      value = machine_.In(base_ + sb::ReadData);
      return true;
    }
  }
  return false;
}

bool SbAccess::DspWriteByte(uint8_t value) {
  for (int poll = 0; poll < DspPolls; ++poll) {
    if (!sb::Busy(machine_.In(base_ + sb::WriteData))) {
      machine_.Out(base_ + sb::WriteData, value);
      return true;
    }
  }
  return false;
}

// Waits as long as the DSP is busy; only called once the DSP has answered. A DSP that stays busy for
// 65,536 reads has gone, and the byte is written all the same.
void SbAccess::DspWriteByteWait(uint8_t value) {
  for (uint32_t poll = 0; poll < IrqPolls && sb::Busy(machine_.In(base_ + sb::WriteData)); ++poll) {
  }
  machine_.Out(base_ + sb::WriteData, value);
}

// Waits as long as no byte is there; after 65,536 reads the DSP has gone, and what the data port holds
// is read all the same.
uint8_t SbAccess::DspReadByteWait() {
  for (uint32_t poll = 0; poll < IrqPolls && !sb::AnswerWaiting(machine_.In(base_ + sb::ReadStatus));
       ++poll) {
  }
  return machine_.In(base_ + sb::ReadData);
}

// Compares only the top three bits, the chip's interrupt and timer flags.
bool SbAccess::WaitFmStatus(uint8_t expected) {
  for (int read = 0; read < FmStatusReads; ++read) {
    if ((machine_.In(base_ + sb::FmBoth) & FmStatusBits) == (expected & FmStatusBits)) return true;
  }
  return false;
}

// Returns the passes made until the calibration handler sets the flag to value, or 448,000 when it
// never does. Machine time moves on by one clock in every 16 passes, and the handler gets its
// chance to run in that time.
uint32_t SbAccess::PassesUntilFlagIs(bool value) {
  // A timer that never ticks would hold the loop for ever; four periods are ample.
  constexpr uint32_t Limit = 4 * CalibrationDivisor * PassesPerClock;
  uint32_t count = 0;
  while (timer_flag_ != value && count < Limit) {
    ++count;
    if (count % PassesPerClock == 0) machine_.Spend(Clocks{1});
  }
  return count;
}

// Counts the passes of a delay loop in one period of the timer at 7,000 clocks; the delays are then
// about 51.6 us after an index and 361 us after a data byte, whatever the speed of the processor. The
// count is kept in 32 bits, since a fast processor makes more passes than 16 bits hold.
void SbAccess::CalibrateFmDelay() {
  const FarPtr old_timer = GetVector(TimerVector);
  {
    InterruptsOff off(machine_);
    saved_mask_ = machine_.In(pic::MasterMaskPort);
    // With the other lines masked, no other hardware interrupt can stretch the period being
    // measured.
    machine_.Out(pic::MasterMaskPort, OnlyTimerIrq);
    SetTimerDivisor(CalibrationDivisor);
    SetVector(TimerVector, calibration_handler_.Address());
  }
  const bool start = timer_flag_;
  // The first wait ends at a tick that may come early or late, as the divisor has just changed.
  // The second lets one more period go by, and the third counts a whole one from tick to tick.
  PassesUntilFlagIs(!start);
  PassesUntilFlagIs(start);
  const uint32_t count = PassesUntilFlagIs(!start);
  {
    InterruptsOff off(machine_);
    machine_.Out(pic::MasterMaskPort, saved_mask_);
    SetTimerDivisor(BiosTimerDivisor);
  }
  // A tick that comes before this line still meets the calibration handler, which only flips the
  // flag.
  SetVector(TimerVector, old_timer);

  // One period of 7,000 clocks is about 112,000 passes, which gives an index delay of 984 and a
  // data delay of 6,888. The lower limit of 1 matters because Delay takes 0 as 65,536 passes. The
  // upper one, 9,362, keeps seven times the value within 16 bits.
  const uint32_t index = std::max<uint32_t>(9 * count / 1024, 1);
  index_delay_ = static_cast<uint16_t>(std::min<uint32_t>(index, 0xFFFF / 7));
  data_delay_ = static_cast<uint16_t>(7 * index_delay_);
}

// The OPL2 needs time to take in the index before the data, and longer after the data before the
// next write.
void SbAccess::WriteFmRegister(uint8_t reg, uint8_t value) {
  machine_.Out(base_ + sb::FmBoth, reg);
  Delay(index_delay_);
  machine_.Out(base_ + sb::FmBoth + 1, value);
  Delay(data_delay_);
}

void SbAccess::SetTimerDivisor(uint16_t divisor) { pit::LoadChannel0(machine_, divisor); }

// Makes the DSP raise its interrupt and sees which probe handler runs. The DSP must have answered
// before. The handlers are in place before the lines open, and the old mask is back before the old
// vectors are.
uint16_t SbAccess::ScanSbInterrupt() {
  std::array<FarPtr, ProbeLines.size()> saved{};
  for (size_t n = 0; n < ProbeLines.size(); ++n) {
    saved[n] = GetVector(ProbeLines[n].Vector);
    SetVector(ProbeLines[n].Vector, probe_handlers_[n].Address());
  }
  saved_mask_ = machine_.In(pic::MasterMaskPort);
  machine_.Out(pic::MasterMaskPort, saved_mask_ & ProbeLinesOpen);

  // Cleared before the command goes out, since the handler may run at once and the loop takes any
  // other value as the answer.
  irq_ = 0;
  DspWriteByteWait(dsp::RaiseIrq8);
  // Each pass is rounded up to one clock, so the wait lasts at most 65,536 clocks, about 55 ms.
  for (uint32_t poll = 0; poll < IrqPolls && irq_ == 0; ++poll) Passes(1);

  machine_.Out(pic::MasterMaskPort, saved_mask_);
  for (size_t n = ProbeLines.size(); n-- > 0;) SetVector(ProbeLines[n].Vector, saved[n]);
  return irq_;
}

FarPtr SbAccess::GetVector(uint8_t number) {
  InterruptsOff off(machine_);
  return machine_.Vector(number);
}

// A vector is two words; with interrupts off, none can be taken through a half-written one.
void SbAccess::SetVector(uint8_t number, FarPtr handler) {
  InterruptsOff off(machine_);
  machine_.SetVector(number, handler);
}

// Needs the line found by ScanSbInterrupt: with irq_ at 0 this would change the timer's bit.
// Interrupts are off so that no handler changes the mask between the read and the write.
void SbAccess::UnmaskSbIrq() {
  InterruptsOff off(machine_);
  machine_.Out(pic::MasterMaskPort, WithBit(machine_.In(pic::MasterMaskPort), irq_, false));
}

void SbAccess::MaskSbIrq() {
  InterruptsOff off(machine_);
  machine_.Out(pic::MasterMaskPort, WithBit(machine_.In(pic::MasterMaskPort), irq_, true));
}

// The voice module is entered by a call to its address, with the function number in BX and the
// result in AX.
uint16_t SbAccess::VoiceCall(uint16_t function, uint16_t ax, uint16_t dx) {
  RegisterSet regs{.AX = ax, .BX = function, .DX = dx};
  machine_.Routines.Call(voice_entry_, regs);
  return regs.AX;
}

// The port and IRQ are set before the module is initialised with them, so the IRQ scan must have
// run. VocCmfMain takes any result but 0 as a failure.
uint16_t SbAccess::VoiceInit(uint16_t units) {
  VoiceCall(voice_function::SetBasePort, base_);
  VoiceCall(voice_function::SetIrq, irq_);
  const uint16_t result = VoiceCall(voice_function::Initialise, units);
  VoiceCall(voice_function::SetStatusAddress, cells_.VoiceStatus.Offset, cells_.VoiceStatus.Segment);
  return result;
}

void SbAccess::VoiceSpeaker(uint16_t on) { VoiceCall(voice_function::Speaker, on); }
uint16_t SbAccess::VoiceOutputHandle(uint16_t handle) {
  return VoiceCall(voice_function::OutputFromHandle, handle);
}
void SbAccess::VoiceStop() { VoiceCall(voice_function::Stop); }
void SbAccess::VoicePause() { VoiceCall(voice_function::Pause); }
void SbAccess::VoiceContinue() { VoiceCall(voice_function::Continue); }
void SbAccess::VoiceTerminate() { VoiceCall(voice_function::Terminate); }
uint16_t SbAccess::GetVoiceStatus() const { return machine_.Memory.Word(cells_.VoiceStatus); }

// Hands back all registers, because the old status address comes in two of them, DX:AX.
RegisterSet SbAccess::FmCall(uint16_t function, uint16_t ax, uint16_t dx, uint16_t cx) {
  RegisterSet regs{.AX = ax, .BX = function, .CX = cx, .DX = dx};
  machine_.Interrupt(fm_vector_, regs);
  return regs;
}

// Only the segment of each vector counts; the signature is looked for at a fixed offset in it. On
// success the driver already writes to this player's status cell, so FmRestoreStatusAddress must
// run before the program ends. After a result of 0 no FM call may follow.
uint8_t SbAccess::FindFmDriver() {
  for (int vector = FirstFmVector; vector <= LastFmVector; ++vector) {
    RegisterSet regs{.AX = MakeWord(DosGetVector, static_cast<uint8_t>(vector))};
    machine_.Interrupt(DosVector, regs);
    if (machine_.Memory.Text({regs.ES, FmSignatureOffset}, FmSignature.size()) != FmSignature) continue;
    fm_vector_ = static_cast<uint8_t>(vector);
    const RegisterSet answer =
        FmCall(fm_function::SetStatusAddress, cells_.MusicStatus.Offset, cells_.MusicStatus.Segment);
    previous_status_ = {answer.DX, answer.AX};
    return fm_vector_;
  }
  return 0;
}

void SbAccess::FmRestoreStatusAddress() {
  FmCall(fm_function::SetStatusAddress, previous_status_.Offset, previous_status_.Segment);
}
void SbAccess::FmResetDriver() { FmCall(fm_function::Reset); }
void SbAccess::FmSetDriverClock(uint16_t divisor) { FmCall(fm_function::SetClock, divisor); }
void SbAccess::FmSetInstruments(FarPtr instruments, uint16_t count) {
  FmCall(fm_function::SetInstruments, instruments.Offset, instruments.Segment, count);
}
void SbAccess::FmPlayMusic(FarPtr music) { FmCall(fm_function::Play, music.Offset, music.Segment); }
void SbAccess::FmStopMusic() { FmCall(fm_function::Stop); }
void SbAccess::FmPauseMusic() { FmCall(fm_function::Pause); }
void SbAccess::FmResumeMusic() { FmCall(fm_function::Resume); }
// A negative shift travels as two's complement: -1 goes out as FFFFh.
void SbAccess::FmTranspose(int16_t semitones) {
  FmCall(fm_function::Transpose, static_cast<uint16_t>(semitones));
}

// With interrupts off, the driver cannot store a new status between the read and the write and
// have it overwritten with FFh.
uint8_t SbAccess::FmReadStatus() {
  InterruptsOff off(machine_);
  const uint8_t status = machine_.Memory.Byte(cells_.MusicStatus);
  if (status != 0) machine_.Memory.SetByte(cells_.MusicStatus, 0xFF);
  return status;
}

}  // namespace sonvexa::vocfm
