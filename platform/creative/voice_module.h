// The voice module: plays a Creative Voice file from disk on a Sound Blaster, through the DSP's DMA
// output and its block-end interrupt, with a buffer of DOS memory whose two halves are refilled from the
// file in turn. It is called through one far entry with the function in BX, an argument in AX (a far
// address in DX:AX), and answers in AX.
//
//  1  base port (AX)                       2  IRQ (AX)
//  3  take AX units of 4 KB of DOS memory and reset the DSP; AX 0: ready
//  4  speaker: AX 0 off, 1 on              5  address of the status word (DX:AX)
//  6  start output from the open DOS handle AX; AX 0: started, 1: not a file it can play
//  8  stop                                 9  stop, and give back the interrupt vector and the memory
// 10  pause                               11  continue
//
// The status word is FFFFh while output runs and 0 when it has ended or stopped. Every packing of the
// file is turned into 8-bit samples as the buffer is filled, so any DSP plays any file; a stereo sound
// on a mono DSP is heard mixed into one channel.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "platform/creative/voc_decoder.h"
#include "platform/dos/dos.h"
#include "platform/pc/machine.h"

namespace sonvexa::creative {

namespace voice_function {
constexpr uint16_t SetBasePort = 1;
constexpr uint16_t SetIrq = 2;
constexpr uint16_t Initialise = 3;
constexpr uint16_t Speaker = 4;
constexpr uint16_t SetStatusAddress = 5;
constexpr uint16_t OutputFromHandle = 6;
constexpr uint16_t Stop = 8;
constexpr uint16_t Terminate = 9;
constexpr uint16_t Pause = 10;
constexpr uint16_t Continue = 11;
}  // namespace voice_function

namespace voice_result {
constexpr uint16_t Ready = 0;
constexpr uint16_t NoDsp = 1;
constexpr uint16_t NoMemory = 2;
constexpr uint16_t NotReady = 3;
constexpr uint16_t Refused = 1;
}  // namespace voice_result

class VoiceModule {
 public:
  static constexpr uint32_t BufferUnit = 4096;
  static constexpr uint16_t MaxUnits = 16;
  static constexpr int DmaChannel = 1;

  VoiceModule(Machine& machine, Dos& dos);
  ~VoiceModule();
  VoiceModule(const VoiceModule&) = delete;
  VoiceModule& operator=(const VoiceModule&) = delete;

  FarPtr Entry() const { return entry_.Address(); }

 private:
  // A run of samples in one format, inside one half of the buffer and one 64 KB page of DMA.
  struct Chunk {
    FarPtr Start;
    uint32_t Length = 0;
    VocFormat Format;
  };

  void Call(RegisterSet& regs);
  uint16_t Initialise(uint16_t units);
  uint16_t StartOutput(uint16_t handle);
  void Stop();
  void Terminate();

  bool ResetDsp();
  bool WriteDsp(uint8_t value);
  std::optional<uint8_t> ReadDsp();
  void SetStereo(bool on);

  void Fill(int half);
  void Play(int half);
  void OnBlockEnd();
  void SetStatus(uint16_t value);

  Machine& machine_;
  Dos& dos_;
  uint16_t base_ = 0x220;
  int irq_ = 7;
  uint8_t dsp_major_ = 0;
  FarPtr status_;
  uint16_t buffer_segment_ = 0;
  uint32_t buffer_size_ = 0;
  std::optional<InterruptHook> irq_hook_;
  bool irq_was_masked_ = true;

  std::optional<VocDecoder> decoder_;
  std::array<Chunk, 2> chunks_{};
  int playing_ = 0;
  bool output_ = false;

  Routine entry_;
};

}  // namespace sonvexa::creative
