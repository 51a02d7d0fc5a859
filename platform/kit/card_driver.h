// The sound kit's card driver. It drives a Sound Blaster, or a card that answers as one, the way a DOS
// driver does: DSP reset and version, speaker on, the rate, stereo through the SB Pro mixer, and an
// auto-initialised DMA ring in real memory whose two halves take turns. The card's block-end interrupt
// has the half that has just been played filled anew from the kit's mixer.
//
// What the DSP's version allows:
//   4.xx        16-bit stereo, signed, on the 16-bit DMA channel; the rate is set in frames (41h)
//   3.xx        8-bit stereo when the mixer answers: bytes in pairs, right first, at twice the frame rate
//   2.00, 2.01  8-bit mono; high speed above 22,050 bytes a second
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "platform/pc/far_ptr.h"
#include "platform/pc/machine.h"
#include "platform/pc/routine.h"
#include "platform/runtime/heap.h"

namespace sonvexa::kit {

class CardDriver {
 public:
  // Fills interleaved frames (left, right) of signed 16-bit sound.
  using Source = std::function<void(std::span<int16_t>)>;

  // The card's 16-bit DMA channel; the machine's 16 has it fixed.
  static constexpr uint8_t WordDma = 5;

  CardDriver(Machine& machine, HeapManager& heap);
  ~CardDriver();
  CardDriver(const CardDriver&) = delete;
  CardDriver& operator=(const CardDriver&) = delete;

  // Resets the DSP at `port`, reads its version and fits `rate` (frames a second) to what the card can.
  // `ring_bytes` is the size of the DMA ring. False when no DSP answers at the port.
  bool Open(uint16_t port, uint8_t irq, uint8_t dma, uint16_t rate, uint16_t ring_bytes);
  bool IsOpen() const { return open_; }

  // Takes the ring, fills it from `source`, hooks the card's interrupt and starts the card. False when
  // there is no room for the ring.
  bool Start(Source source);
  bool Running() const { return running_; }

  // Stops the card and gives back the ring, the interrupt vector and line, the DMA channel and the
  // mixer's output control as they were found. Does nothing when the driver is not open.
  void Close();

  uint16_t Rate() const { return rate_; }  // frames a second, as the card plays them
  bool Stereo() const { return stereo_; }
  bool Words() const { return words_; }
  uint16_t DspVersion() const { return version_; }  // major in the high byte
  uint32_t BlocksPlayed() const { return blocks_; }

 private:
  bool ResetDsp();
  bool WaitWrite();
  void WriteDsp(uint8_t value);
  bool WaitRead();
  uint8_t ReadDsp();
  uint8_t MixerRead(uint8_t reg);
  void MixerWrite(uint8_t reg, uint8_t value);
  bool MixerAnswers();
  void FitRate(uint16_t rate);

  void ProgramDma();
  void StartDsp();
  void HookIrq();
  void UnhookIrq();
  void OnBlockEnd();
  // Renders one half of the ring: 0 the first, 1 the second.
  void FillHalf(int half);

  uint32_t HalfBytes() const { return ring_bytes_ / 2; }
  uint32_t HalfFrames() const;

  Machine& machine_;
  HeapManager& heap_;
  bool open_ = false;
  bool running_ = false;
  uint16_t base_ = 0;
  uint8_t irq_ = 0;
  uint8_t dma_ = 0;
  uint16_t version_ = 0;
  bool has_mixer_ = false;
  bool stereo_ = false;
  bool words_ = false;
  bool high_speed_ = false;
  bool right_first_ = false;
  uint16_t rate_ = 0;
  uint8_t time_constant_ = 0;
  uint16_t ring_bytes_ = 0;

  Source source_;
  FarPtr ring_block_;  // the heap block that holds the ring
  uint32_t ring_block_size_ = 0;
  uint32_t ring_linear_ = 0;
  int next_half_ = 0;
  std::vector<int16_t> frames_;
  uint32_t blocks_ = 0;

  bool hooked_ = false;
  FarPtr saved_vector_;
  bool line_was_masked_ = true;
  bool cascade_was_masked_ = true;
  uint8_t saved_output_control_ = 0;
  Routine block_end_;
};

}  // namespace sonvexa::kit
