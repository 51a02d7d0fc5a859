#include "platform/kit/card_driver.h"

#include <algorithm>

#include "platform/pc/bits.h"
#include "platform/pc/dma_controller.h"
#include "platform/pc/interrupt_controller.h"
#include "platform/pc/sound_blaster_ports.h"

namespace sonvexa::kit {
namespace {

// The 16's output: 16-bit, auto-initialised, through the FIFO, in signed stereo words.
constexpr uint8_t WordsAutoInit16 = dsp::WordOutput16 | dsp::AutoInit16 | dsp::Fifo16;
constexpr uint8_t StereoSigned = dsp::ModeStereo | dsp::ModeSigned;

// 0Eh  ------x- stereo       22h  master volume, which the presence test writes and reads back
constexpr uint8_t OutputControl = 0x0E;
constexpr int StereoBit = 1;
constexpr uint8_t MasterVolume = 0x22;
constexpr uint8_t MixerTestValue = 0xF3;

constexpr int ResetPolls = 100;
constexpr int WaitPolls = 5'000;  // a DSP that does not answer in time is left alone
constexpr Clocks ResetPulse{4};   // the DSP wants its reset line high for 3 us

constexpr uint16_t Sb16 = 0x0400;
constexpr uint16_t SbPro = 0x0300;
constexpr uint16_t HighSpeedDsp = 0x0201;

constexpr uint32_t DspClock = 1'000'000;      // of the time constant
constexpr uint32_t NormalMostBytes = 22'050;  // a second, without high speed
constexpr uint32_t LowestRate = 4'000;        // frames a second
constexpr uint32_t MostMonoRate = 44'100;
constexpr uint32_t MostProStereoRate = 22'050;
constexpr uint32_t LowestWordsRate = 5'000;
constexpr uint32_t MostWordsRate = 44'100;
constexpr uint16_t SmallestRing = 64;

// The DMA controller's address counter does not carry out of a page: 64 KB for the byte channels,
// 128 KB for the word channels.
constexpr uint32_t BytePage = 0x10000;
constexpr uint32_t WordPage = 0x20000;

uint8_t ToByte(int sample) { return static_cast<uint8_t>((sample >> 8) + 0x80); }

}  // namespace

CardDriver::CardDriver(Machine& machine, HeapManager& heap)
    : machine_(machine), heap_(heap), block_end_(machine.Routines, [this](RegisterSet&) { OnBlockEnd(); }) {}

CardDriver::~CardDriver() { Close(); }

bool CardDriver::ResetDsp() {
  machine_.Out(base_ + sb::Reset, 1);
  machine_.Spend(ResetPulse);
  machine_.Out(base_ + sb::Reset, 0);
  for (int poll = 0; poll < ResetPolls; ++poll) {
    if (sb::AnswerWaiting(machine_.In(base_ + sb::ReadStatus)) &&
        machine_.In(base_ + sb::ReadData) == dsp::ResetAnswer)
      return true;
  }
  return false;
}

bool CardDriver::WaitWrite() {
  for (int poll = 0; poll < WaitPolls; ++poll) {
    if (!sb::Busy(machine_.In(base_ + sb::WriteData))) return true;
  }
  return false;
}

void CardDriver::WriteDsp(uint8_t value) {
  if (WaitWrite()) machine_.Out(base_ + sb::WriteData, value);
}

bool CardDriver::WaitRead() {
  for (int poll = 0; poll < WaitPolls; ++poll) {
    if (sb::AnswerWaiting(machine_.In(base_ + sb::ReadStatus))) return true;
  }
  return false;
}

uint8_t CardDriver::ReadDsp() { return WaitRead() ? machine_.In(base_ + sb::ReadData) : 0; }

uint8_t CardDriver::MixerRead(uint8_t reg) {
  machine_.Out(base_ + sb::MixerIndex, reg);
  return machine_.In(base_ + sb::MixerData);
}

void CardDriver::MixerWrite(uint8_t reg, uint8_t value) {
  machine_.Out(base_ + sb::MixerIndex, reg);
  machine_.Out(base_ + sb::MixerData, value);
}

bool CardDriver::MixerAnswers() {
  const uint8_t old = MixerRead(MasterVolume);
  MixerWrite(MasterVolume, MixerTestValue);
  const bool answers = MixerRead(MasterVolume) == MixerTestValue;
  MixerWrite(MasterVolume, old);
  return answers;
}

bool CardDriver::Open(uint16_t port, uint8_t irq, uint8_t dma, uint16_t rate, uint16_t ring_bytes) {
  Close();
  base_ = port;
  irq_ = irq == pic::CascadeIrq ? 9 : irq;  // an AT hands the card's line 2 on as 9
  dma_ = dma;
  if (!ResetDsp()) return false;
  WriteDsp(dsp::Version);
  const uint8_t major = ReadDsp();
  const uint8_t minor = ReadDsp();
  version_ = MakeWord(major, minor);
  words_ = version_ >= Sb16;
  has_mixer_ = version_ >= SbPro && MixerAnswers();
  stereo_ = words_ || has_mixer_;
  // The Pro plays the first byte of a pair on the right.
  right_first_ = !words_ && stereo_;
  if (has_mixer_) saved_output_control_ = MixerRead(OutputControl);
  ring_bytes_ = std::max<uint16_t>(ring_bytes / 8 * 8, SmallestRing);
  FitRate(rate);
  WriteDsp(dsp::SpeakerOn);
  open_ = true;
  return true;
}

void CardDriver::FitRate(uint16_t rate) {
  if (words_) {
    rate_ = static_cast<uint16_t>(std::clamp<uint32_t>(rate, LowestWordsRate, MostWordsRate));
    high_speed_ = false;
    return;
  }
  // The 8-bit DSP counts bytes, two to a stereo frame, in steps of its time constant.
  const uint32_t per_frame = stereo_ ? 2 : 1;
  const uint32_t most = stereo_                    ? MostProStereoRate
                        : version_ >= HighSpeedDsp ? MostMonoRate
                                                   : NormalMostBytes;
  const uint32_t bytes = std::clamp<uint32_t>(rate, LowestRate, most) * per_frame;
  const uint32_t period = (DspClock + bytes / 2) / bytes;  // us a byte, rounded
  time_constant_ = static_cast<uint8_t>(256 - period);
  const uint32_t played = DspClock / (256 - time_constant_);
  high_speed_ = played > NormalMostBytes;
  rate_ = static_cast<uint16_t>(played / per_frame);
}

uint32_t CardDriver::HalfFrames() const {
  if (words_) return HalfBytes() / 4;
  return stereo_ ? HalfBytes() / 2 : HalfBytes();
}

bool CardDriver::Start(Source source) {
  if (!open_ || running_) return running_;
  // A block twice the ring's size holds a whole ring on one side of a page boundary.
  const uint32_t page = words_ ? WordPage : BytePage;
  ring_block_size_ = 2U * ring_bytes_;
  ring_block_ = heap_.TryGetMem(ring_block_size_);
  if (!ring_block_) return false;
  uint32_t linear = ring_block_.Linear();
  if (linear % page + ring_bytes_ > page) linear = (linear / page + 1) * page;
  ring_linear_ = linear;
  source_ = std::move(source);

  const InterruptsOff off(machine_);
  next_half_ = 0;
  FillHalf(0);
  FillHalf(1);
  HookIrq();
  ProgramDma();
  if (!words_ && stereo_) MixerWrite(OutputControl, WithBit(MixerRead(OutputControl), StereoBit, true));
  StartDsp();
  running_ = true;
  return true;
}

void CardDriver::ProgramDma() {
  const uint8_t mode = dma::SingleTransfer | dma::AutoInitialise | dma::ReadMemory;
  if (words_) {
    const int channel = WordDma;
    const uint8_t line = channel - dma::ChannelsPerChip;
    // The word channels count words, and their address register holds bits 1 to 16.
    const uint16_t address = LowWord(ring_linear_ >> 1);
    const uint16_t count = ring_bytes_ / 2 - 1;
    machine_.Out(dma::WordMaskPort, dma::SetMask | line);
    machine_.Out(dma::WordFlipFlopPort, 0);
    machine_.Out(dma::WordModePort, mode | line);
    machine_.Out(dma::AddressPort(channel), LowByte(address));
    machine_.Out(dma::AddressPort(channel), HighByte(address));
    machine_.Out(dma::PagePorts[channel], static_cast<uint8_t>(Bits(ring_linear_, 16, 8) & 0xFE));
    machine_.Out(dma::CountPort(channel), LowByte(count));
    machine_.Out(dma::CountPort(channel), HighByte(count));
    machine_.Out(dma::WordMaskPort, line);
    return;
  }
  if (dma_ >= dma::ChannelsPerChip) return;  // no byte channel: the card waits and stays silent
  const uint16_t address = LowWord(ring_linear_);
  const uint16_t count = ring_bytes_ - 1;
  machine_.Out(dma::MaskPort, dma::SetMask | dma_);
  machine_.Out(dma::FlipFlopPort, 0);
  machine_.Out(dma::ModePort, mode | dma_);
  machine_.Out(dma::AddressPort(dma_), LowByte(address));
  machine_.Out(dma::AddressPort(dma_), HighByte(address));
  machine_.Out(dma::PagePorts[dma_], static_cast<uint8_t>(Bits(ring_linear_, 16, 8)));
  machine_.Out(dma::CountPort(dma_), LowByte(count));
  machine_.Out(dma::CountPort(dma_), HighByte(count));
  machine_.Out(dma::MaskPort, dma_);
}

void CardDriver::StartDsp() {
  if (words_) {
    const uint16_t count = HalfBytes() / 2 - 1;  // words a block, less one
    WriteDsp(dsp::OutputRate);
    WriteDsp(HighByte(rate_));
    WriteDsp(LowByte(rate_));
    WriteDsp(WordsAutoInit16);
    WriteDsp(StereoSigned);
    WriteDsp(LowByte(count));
    WriteDsp(HighByte(count));
    return;
  }
  const auto count = static_cast<uint16_t>(HalfBytes() - 1);
  WriteDsp(dsp::TimeConstant);
  WriteDsp(time_constant_);
  WriteDsp(dsp::BlockLength);
  WriteDsp(LowByte(count));
  WriteDsp(HighByte(count));
  WriteDsp(high_speed_ ? dsp::HighSpeedAutoInit : dsp::AutoInitOutput);
}

void CardDriver::HookIrq() {
  // The timer's and the keyboard's lines are never the card's, nor is a line the machine lacks.
  if (irq_ < 2 || irq_ >= pic::LineCount) return;
  const uint8_t vector = pic::VectorOf(irq_);
  saved_vector_ = machine_.Vector(vector);
  machine_.SetVector(vector, block_end_.Address());
  if (irq_ < pic::LinesPerChip) {
    const uint8_t mask = machine_.In(pic::MasterMaskPort);
    line_was_masked_ = Bit(mask, irq_);
    machine_.Out(pic::MasterMaskPort, WithBit(mask, irq_, false));
  } else {
    const uint8_t mask = machine_.In(pic::SlaveMaskPort);
    line_was_masked_ = Bit(mask, irq_ - pic::LinesPerChip);
    machine_.Out(pic::SlaveMaskPort, WithBit(mask, irq_ - pic::LinesPerChip, false));
    const uint8_t master = machine_.In(pic::MasterMaskPort);
    cascade_was_masked_ = Bit(master, pic::CascadeIrq);
    machine_.Out(pic::MasterMaskPort, WithBit(master, pic::CascadeIrq, false));
  }
  hooked_ = true;
}

void CardDriver::UnhookIrq() {
  if (!hooked_) return;
  hooked_ = false;
  if (irq_ < pic::LinesPerChip) {
    machine_.Out(pic::MasterMaskPort, WithBit(machine_.In(pic::MasterMaskPort), irq_, line_was_masked_));
  } else {
    machine_.Out(pic::SlaveMaskPort,
                 WithBit(machine_.In(pic::SlaveMaskPort), irq_ - pic::LinesPerChip, line_was_masked_));
    machine_.Out(pic::MasterMaskPort,
                 WithBit(machine_.In(pic::MasterMaskPort), pic::CascadeIrq, cascade_was_masked_));
  }
  machine_.SetVector(pic::VectorOf(irq_), saved_vector_);
}

void CardDriver::OnBlockEnd() {
  machine_.In(base_ + (words_ ? sb::Ack16 : sb::ReadStatus));
  // The card has moved on to the other half; the one it has left is filled for its next turn.
  FillHalf(next_half_);
  next_half_ ^= 1;
  ++blocks_;
  if (irq_ >= pic::LinesPerChip) machine_.Out(pic::SlaveCommandPort, pic::EndOfInterrupt);
  machine_.Out(pic::MasterCommandPort, pic::EndOfInterrupt);
}

void CardDriver::FillHalf(int half) {
  const uint32_t frames = HalfFrames();
  frames_.resize(2 * frames);
  source_(frames_);
  const std::span<uint8_t> bytes =
      machine_.Memory.Bytes(FarPtr::FromLinear(ring_linear_ + half * HalfBytes()), HalfBytes());
  for (uint32_t n = 0; n < frames; ++n) {
    const int left = frames_[2 * n];
    const int right = frames_[2 * n + 1];
    if (words_) {
      bytes[4 * n] = LowByte(static_cast<uint16_t>(left));
      bytes[4 * n + 1] = HighByte(static_cast<uint16_t>(left));
      bytes[4 * n + 2] = LowByte(static_cast<uint16_t>(right));
      bytes[4 * n + 3] = HighByte(static_cast<uint16_t>(right));
    } else if (stereo_) {
      bytes[2 * n] = ToByte(right_first_ ? right : left);
      bytes[2 * n + 1] = ToByte(right_first_ ? left : right);
    } else {
      bytes[n] = ToByte((left + right) / 2);
    }
  }
}

void CardDriver::Close() {
  if (!open_) return;
  const InterruptsOff off(machine_);
  if (running_) {
    // A reset ends the transfer at once, wherever it is.
    ResetDsp();
    if (words_) {
      machine_.Out(dma::WordMaskPort, dma::SetMask | (WordDma - dma::ChannelsPerChip));
    } else if (dma_ < dma::ChannelsPerChip) {
      machine_.Out(dma::MaskPort, dma::SetMask | dma_);
    }
    UnhookIrq();
    heap_.FreeMem(ring_block_, ring_block_size_);
    ring_block_ = {};
    source_ = nullptr;
    running_ = false;
  }
  WriteDsp(dsp::SpeakerOff);
  if (has_mixer_) MixerWrite(OutputControl, saved_output_control_);
  open_ = false;
}

}  // namespace sonvexa::kit
