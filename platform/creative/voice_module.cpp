#include "platform/creative/voice_module.h"

#include <algorithm>
#include <utility>

#include "platform/pc/bits.h"
#include "platform/pc/interrupt_controller.h"
#include "platform/pc/sound_blaster_ports.h"

namespace sonvexa::creative {
namespace {

constexpr int DspPolls = 1024;

// The output filter and stereo register of the Pro's mixer chip.
constexpr uint8_t MixerOutputControl = 0x0E;
constexpr int MixerStereoBit = 1;

// Above this many bytes a second the DSP of a Pro needs its high-speed output.
constexpr uint32_t NormalSpeedLimit = 23000;

// The DMA controller of channels 0 to 3.
constexpr uint16_t DmaChannel1Address = 0x02;
constexpr uint16_t DmaChannel1Count = 0x03;
constexpr uint16_t DmaSingleMask = 0x0A;
constexpr uint16_t DmaMode = 0x0B;
constexpr uint16_t DmaFlipFlop = 0x0C;
constexpr uint16_t DmaChannel1Page = 0x83;
constexpr uint8_t DmaMaskOn = 0x04;
constexpr uint8_t DmaSingleRead = 0x48;  // single transfers, memory to the card, addresses rising

constexpr uint32_t DmaPage = 0x10000;
constexpr uint16_t StatusRunning = 0xFFFF;

}  // namespace

VoiceModule::VoiceModule(Machine& machine, Dos& dos)
    : machine_(machine), dos_(dos), entry_(machine.Routines, [this](RegisterSet& regs) { Call(regs); }) {}

VoiceModule::~VoiceModule() { Terminate(); }

void VoiceModule::Call(RegisterSet& regs) {
  switch (regs.BX) {
    case voice_function::SetBasePort: base_ = regs.AX; break;
    case voice_function::SetIrq: irq_ = regs.AX; break;
    case voice_function::Initialise: regs.AX = Initialise(regs.AX); break;
    case voice_function::Speaker: WriteDsp(regs.AX != 0 ? dsp::SpeakerOn : dsp::SpeakerOff); break;
    case voice_function::SetStatusAddress: status_ = {regs.DX, regs.AX}; break;
    case voice_function::OutputFromHandle: regs.AX = StartOutput(regs.AX); break;
    case voice_function::Stop: Stop(); break;
    case voice_function::Terminate: Terminate(); break;
    case voice_function::Pause:
      if (output_) WriteDsp(dsp::Pause8);
      break;
    case voice_function::Continue:
      if (output_) WriteDsp(dsp::Continue8);
      break;
    default: break;
  }
}

uint16_t VoiceModule::Initialise(uint16_t units) {
  Terminate();
  if (!ResetDsp()) return voice_result::NoDsp;
  if (!WriteDsp(dsp::Version)) return voice_result::NoDsp;
  const std::optional<uint8_t> major = ReadDsp();
  const std::optional<uint8_t> minor = ReadDsp();
  if (!major || !minor) return voice_result::NoDsp;
  dsp_major_ = *major;

  if (units == 0 || units > MaxUnits || irq_ < 0 || irq_ >= pic::LineCount) return voice_result::NotReady;
  const DosResult<uint16_t> block =
      dos_.Memory.Allocate(static_cast<uint16_t>(units * BufferUnit / ParagraphSize));
  if (!block.Ok()) return voice_result::NoMemory;
  buffer_segment_ = block.Value;
  buffer_size_ = units * BufferUnit;
  irq_hook_.emplace(machine_, pic::VectorOf(irq_), [this](RegisterSet&) { OnBlockEnd(); });
  return voice_result::Ready;
}

uint16_t VoiceModule::StartOutput(uint16_t handle) {
  if (buffer_segment_ == 0) return voice_result::Refused;
  Stop();
  decoder_.emplace(
      [this, handle](std::span<uint8_t> bytes) -> size_t {
        const DosResult<size_t> read = dos_.Read(handle, bytes);
        return read.Ok() ? read.Value : 0;
      },
      [this, handle](uint32_t position) {
        return dos_.Seek(handle, static_cast<int32_t>(position), SeekOrigin::Start).Ok();
      });
  if (!decoder_->Start()) {
    decoder_.reset();
    return voice_result::Refused;
  }
  Fill(0);
  if (chunks_[0].Length == 0) {
    decoder_.reset();
    return voice_result::Refused;
  }
  Fill(1);

  const uint16_t mask_port = irq_ < pic::LinesPerChip ? pic::MasterMaskPort : pic::SlaveMaskPort;
  const int line = irq_ % pic::LinesPerChip;
  {
    InterruptsOff off(machine_);
    const uint8_t mask = machine_.In(mask_port);
    irq_was_masked_ = Bit(mask, line);
    machine_.Out(mask_port, WithBit(mask, line, false));
  }
  output_ = true;
  SetStatus(StatusRunning);
  Play(0);
  return voice_result::Ready;
}

void VoiceModule::Stop() {
  if (output_) {
    WriteDsp(dsp::Pause8);
    machine_.Out(DmaSingleMask, DmaMaskOn | DmaChannel);
    output_ = false;
    const uint16_t mask_port = irq_ < pic::LinesPerChip ? pic::MasterMaskPort : pic::SlaveMaskPort;
    const int line = irq_ % pic::LinesPerChip;
    InterruptsOff off(machine_);
    machine_.Out(mask_port, WithBit(machine_.In(mask_port), line, irq_was_masked_));
  }
  decoder_.reset();
  chunks_ = {};
  SetStatus(0);
}

void VoiceModule::Terminate() {
  Stop();
  irq_hook_.reset();
  if (buffer_segment_ != 0) {
    dos_.Memory.Free(buffer_segment_);
    buffer_segment_ = 0;
    buffer_size_ = 0;
  }
}

bool VoiceModule::ResetDsp() {
  machine_.Out(base_ + sb::Reset, 1);
  machine_.Spend(Clocks{3});
  machine_.Out(base_ + sb::Reset, 0);
  for (int poll = 0; poll < DspPolls; ++poll) {
    if (sb::AnswerWaiting(machine_.In(base_ + sb::ReadStatus)) &&
        machine_.In(base_ + sb::ReadData) == dsp::ResetAnswer) {
      return true;
    }
  }
  return false;
}

bool VoiceModule::WriteDsp(uint8_t value) {
  for (int poll = 0; poll < DspPolls; ++poll) {
    if (!sb::Busy(machine_.In(base_ + sb::WriteData))) {
      machine_.Out(base_ + sb::WriteData, value);
      return true;
    }
  }
  return false;
}

std::optional<uint8_t> VoiceModule::ReadDsp() {
  for (int poll = 0; poll < DspPolls; ++poll) {
    if (sb::AnswerWaiting(machine_.In(base_ + sb::ReadStatus))) return machine_.In(base_ + sb::ReadData);
  }
  return std::nullopt;
}

void VoiceModule::SetStereo(bool on) {
  machine_.Out(base_ + sb::MixerIndex, MixerOutputControl);
  const uint8_t control = machine_.In(base_ + sb::MixerData);
  machine_.Out(base_ + sb::MixerData, WithBit(control, MixerStereoBit, on));
}

// Decodes the next samples into a half of the buffer, as far as the larger part of it that lies within
// one 64 KB page, since a DMA transfer cannot cross a page.
void VoiceModule::Fill(int half) {
  Chunk& chunk = chunks_[half];
  chunk = {};
  if (!decoder_) return;
  const uint32_t half_size = buffer_size_ / 2;
  uint32_t start = FarPtr{buffer_segment_, 0}.Linear() + half * half_size;
  uint32_t size = half_size;
  const uint32_t before_page = DmaPage - start % DmaPage;
  if (before_page < size) {
    if (before_page >= size - before_page) {
      size = before_page;
    } else {
      start += before_page;
      size -= before_page;
    }
  }
  chunk.Start = FarPtr::FromLinear(start);
  std::span<uint8_t> bytes = machine_.Memory.Bytes(chunk.Start, size);
  uint32_t length = static_cast<uint32_t>(decoder_->Decode(bytes, chunk.Format));
  if (chunk.Format.Channels == 2 && dsp_major_ < 3) {
    for (uint32_t frame = 0; frame < length / 2; ++frame) {
      bytes[frame] = static_cast<uint8_t>((bytes[2 * frame] + bytes[2 * frame + 1]) / 2);
    }
    length /= 2;
    chunk.Format.Channels = 1;
  }
  chunk.Length = length;
}

void VoiceModule::Play(int half) {
  const Chunk& chunk = chunks_[half];
  playing_ = half;
  const uint32_t linear = chunk.Start.Linear();
  const uint16_t count = static_cast<uint16_t>(chunk.Length - 1);
  machine_.Out(DmaSingleMask, DmaMaskOn | DmaChannel);
  machine_.Out(DmaFlipFlop, 0);
  machine_.Out(DmaMode, DmaSingleRead | DmaChannel);
  machine_.Out(DmaChannel1Address, LowByte(static_cast<uint16_t>(linear)));
  machine_.Out(DmaChannel1Address, HighByte(static_cast<uint16_t>(linear)));
  machine_.Out(DmaChannel1Page, static_cast<uint8_t>(linear >> 16));
  machine_.Out(DmaChannel1Count, LowByte(count));
  machine_.Out(DmaChannel1Count, HighByte(count));
  machine_.Out(DmaSingleMask, DmaChannel);

  const bool stereo = chunk.Format.Channels == 2;
  if (dsp_major_ >= 4) {
    const uint32_t rate = std::min<uint32_t>(chunk.Format.Rate, 0xFFFF);
    WriteDsp(dsp::OutputRate);
    WriteDsp(HighByte(static_cast<uint16_t>(rate)));
    WriteDsp(LowByte(static_cast<uint16_t>(rate)));
    const uint16_t frames = static_cast<uint16_t>(chunk.Length / chunk.Format.Channels - 1);
    WriteDsp(dsp::ByteOutput16);
    WriteDsp(stereo ? dsp::ModeStereo : 0);
    WriteDsp(LowByte(frames));
    WriteDsp(HighByte(frames));
    return;
  }
  const uint32_t bytes_per_second = chunk.Format.Rate * chunk.Format.Channels;
  const uint32_t divisor =
      std::clamp<uint32_t>((1'000'000 + bytes_per_second / 2) / bytes_per_second, 1, 256);
  if (dsp_major_ == 3) SetStereo(stereo);
  WriteDsp(dsp::TimeConstant);
  WriteDsp(static_cast<uint8_t>(256 - divisor));
  if (bytes_per_second > NormalSpeedLimit && dsp_major_ >= 2) {
    WriteDsp(dsp::BlockLength);
    WriteDsp(LowByte(count));
    WriteDsp(HighByte(count));
    WriteDsp(dsp::HighSpeedSingleCycle);
  } else {
    WriteDsp(dsp::SingleCycleOutput);
    WriteDsp(LowByte(count));
    WriteDsp(HighByte(count));
  }
}

// The DSP's interrupt at the end of a block: the other half plays on while this one is refilled.
void VoiceModule::OnBlockEnd() {
  machine_.In(base_ + sb::ReadStatus);
  if (irq_ >= pic::LinesPerChip) machine_.Out(pic::SlaveCommandPort, pic::EndOfInterrupt);
  machine_.Out(pic::MasterCommandPort, pic::EndOfInterrupt);
  if (!output_) return;
  const int done = playing_;
  const int next = 1 - done;
  if (chunks_[next].Length == 0) {
    Stop();
    return;
  }
  Play(next);
  Fill(done);
}

void VoiceModule::SetStatus(uint16_t value) {
  if (status_) machine_.Memory.SetWord(status_, value);
}

}  // namespace sonvexa::creative
