// The Sound Blaster Pro DMA devices. The DMA controller runs through a 3,500-byte ring over and over for
// as long as output lasts; the engine converts mix buffers into the ring a little ahead of the DMA
// position and starts one DSP block at a time, each as long as the frames put into the ring since the
// block before. The card's block-end interrupt starts the next block, and a 150 Hz timer handler calls
// the sequencer's tick, keeps the ring filled, and restarts the chain when the card's interrupt stays
// away, so that a wrong IRQ gives chopped sound instead of silence.
#pragma once

#include <cstdint>

#include "engine/output/device_context.h"
#include "engine/output/frame_conversion.h"
#include "engine/output/output_device.h"
#include "platform/pc/routine.h"
#include "platform/runtime/heap.h"

namespace sonvexa {

// What the four devices share: the ring, the block chain and the two interrupt handlers.
class DmaOutput {
 public:
  static constexpr uint16_t RingSize = 3'500;
  // Timer ticks without a card interrupt after which the timer restarts the chain: about 133 ms.
  static constexpr uint8_t WatchdogTicks = 20;

  explicit DmaOutput(const DeviceContext& context);
  ~DmaOutput();
  DmaOutput(const DmaOutput&) = delete;
  DmaOutput& operator=(const DmaOutput&) = delete;

  // Where a ring taken at `linear` starts: there, or at the next 64 KB boundary when it would cross it.
  static uint32_t RingPlace(uint32_t linear);
  // Takes the ring from the heap for the rest of the program.
  void TakeRing(HeapManager& heap);
  bool HasRing() const { return ring_linear_ != 0; }
  uint32_t RingLinear() const { return ring_linear_; }

  // The start of output: the write position back to the ring's start and the ring silent.
  void ResetRing();

  void StartSbDma(uint16_t rate);
  void StopSbDma();
  void SetDmaRate(uint16_t rate);
  uint16_t FitDmaRateMono(uint16_t rate) const;
  uint16_t FitDmaRateStereo(uint16_t rate) const;

  void FillRing();
  void NextBlock();

  FarPtr TimerIsr() const { return timer_isr_.Address(); }
  FarPtr SbIrqHandler() const { return sb_irq_.Address(); }

  StereoMode Mode = StereoMode::Plain;
  uint16_t RingWritePos = 0;  // from the ring's start
  uint16_t QueuedFrames = 0;  // fetched since the current block was started
  uint8_t IrqSilence = 0;     // timer ticks since the card's last interrupt, up to 100
  bool StopRequest = false;
  bool StopAck = false;
  bool DmaFilterReset = true;

 private:
  void DmaTimerIsr();
  void OnSbIrq();
  // Answers a stop request from the interrupt side; false when there is none.
  bool AnswerStop();
  void Acknowledge();
  void WriteRing(uint8_t sample);

  DeviceContext context_;
  uint32_t ring_linear_ = 0;
  FarPtr saved_sb_vector_;
  MonoFilter filter_{0};
  Routine timer_isr_;
  Routine sb_irq_;
};

class SbProDmaDevice final : public OutputDevice {
 public:
  // A mono device when `stereo` is false, else one with the given way of forming the sides.
  SbProDmaDevice(std::string_view name, bool stereo, StereoMode mode, const DeviceContext& context,
                 DmaOutput& dma)
      : OutputDevice(name, true), stereo_(stereo), mode_(mode), context_(context), dma_(dma) {}

  bool Detect() override;
  void Start(uint16_t rate) override;
  void Restart(uint16_t rate) override { dma_.SetDmaRate(rate); }
  uint16_t FitRate(uint16_t rate) override {
    return stereo_ ? dma_.FitDmaRateStereo(rate) : dma_.FitDmaRateMono(rate);
  }
  FarPtr TimerIsr() const override { return dma_.TimerIsr(); }
  void Stop() override { dma_.StopSbDma(); }

 private:
  bool stereo_;
  StereoMode mode_;
  DeviceContext context_;
  DmaOutput& dma_;
};

}  // namespace sonvexa
