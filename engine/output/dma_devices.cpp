#include "engine/output/dma_devices.h"

#include <algorithm>
#include <cstdlib>

#include "platform/pc/bits.h"
#include "platform/pc/interrupt_controller.h"

namespace sonvexa {
namespace {

constexpr uint32_t PageSize = 0x10000;  // the DMA controller's address counter does not carry beyond it
constexpr uint8_t SilentSample = 0x80;
constexpr uint16_t FewestBlockFrames = 10;  // a shorter buffer is counted into the next block, not written
constexpr uint8_t MostIrqSilence = 100;

// The rates of the DSP's time constants.
constexpr uint32_t MonoClock = 1'000'000;  // tc gives MonoClock / (256 - tc) samples a second
constexpr uint32_t StereoClock = 500'000;  // on the SB Pro a stereo frame takes two of them
constexpr uint32_t SlowestRate = 4'000;
constexpr uint32_t FastestNormalRate =
    21'800;  // the DSP's limit without high-speed mode, and in SB Pro stereo
constexpr uint32_t TimeConstantBase = 65'536;

// The time constant whose high byte answers a rate: 256 - clock / rate, scaled by 256.
uint8_t TimeConstantFor(uint32_t scaled_clock, uint32_t rate) {
  return HighByte(static_cast<uint16_t>(TimeConstantBase - scaled_clock / rate));
}

// The nearer to `rate` of the rates of `tc` and `tc` + 1; a rate that does not fit 16 bits is no
// candidate, so that the fit of 65,535 is the fastest rate there is.
uint16_t NearerRate(uint32_t clock, uint8_t tc, uint32_t rate) {
  const auto slower = static_cast<int32_t>(clock / (256U - tc));
  const auto faster = static_cast<int32_t>(clock / (255U - tc));
  const auto distance = [&](int32_t candidate) { return std::abs(candidate - static_cast<int32_t>(rate)); };
  if (faster > UINT16_MAX || distance(slower) <= distance(faster)) return static_cast<uint16_t>(slower);
  return static_cast<uint16_t>(faster);
}

// IRQs whose vectors the card may take: not the timer's nor the keyboard's, and only lines there are.
bool UsableIrq(uint16_t irq) { return irq >= 2 && irq < pic::LineCount; }

}  // namespace

DmaOutput::DmaOutput(const DeviceContext& context)
    : context_(context),
      timer_isr_(context.Pc.Routines, [this](RegisterSet&) { DmaTimerIsr(); }),
      sb_irq_(context.Pc.Routines, [this](RegisterSet&) { OnSbIrq(); }) {}

DmaOutput::~DmaOutput() {
  if (!saved_sb_vector_) return;
  context_.Sb.SetIrqVector(context_.Settings.SbIrq, saved_sb_vector_);
  context_.Sb.MaskIrq(context_.Settings.SbIrq);
}

uint32_t DmaOutput::RingPlace(uint32_t linear) {
  if (linear % PageSize + RingSize > PageSize) return (linear / PageSize + 1) * PageSize;
  return linear;
}

void DmaOutput::TakeRing(HeapManager& heap) {
  // Any block of twice the ring's size holds a whole ring on one side of a 64 KB boundary; the bytes on
  // either side of the ring go back to the heap.
  constexpr uint32_t Window = 2 * RingSize;
  const FarPtr block = heap.GetMem(Window);
  const uint32_t start = block.Linear();
  const uint32_t ring = RingPlace(start);
  const uint32_t ring_end =
      ring + (RingSize + HeapManager::Granule - 1) / HeapManager::Granule * HeapManager::Granule;
  if (ring > start) heap.FreeMem(block, ring - start);
  heap.FreeMem(FarPtr::FromLinear(ring_end), start + Window - ring_end);
  ring_linear_ = ring;
  RingWritePos = 0;
}

void DmaOutput::ResetRing() {
  RingWritePos = 0;
  if (!HasRing()) return;
  std::ranges::fill(context_.Pc.Memory.Bytes(FarPtr::FromLinear(ring_linear_), RingSize), SilentSample);
}

uint16_t DmaOutput::FitDmaRateMono(uint16_t rate) const {
  const SoundBlaster& sb = context_.Sb;
  uint32_t wanted = std::max<uint32_t>(rate, SlowestRate);
  if (!sb.HighSpeed || (sb.Stereo && !sb.IsSb16Flag)) wanted = std::min(wanted, FastestNormalRate);
  return NearerRate(MonoClock, TimeConstantFor(256 * MonoClock, wanted), wanted);
}

uint16_t DmaOutput::FitDmaRateStereo(uint16_t rate) const {
  const SoundBlaster& sb = context_.Sb;
  if (sb.IsSb16Flag) return FitDmaRateMono(rate);
  uint32_t wanted = std::max<uint32_t>(rate, SlowestRate);
  if (!sb.HighSpeed || sb.Stereo) wanted = std::min(wanted, FastestNormalRate);
  return NearerRate(StereoClock, TimeConstantFor(256 * StereoClock, wanted), wanted);
}

void DmaOutput::SetDmaRate(uint16_t rate) {
  SoundBlaster& sb = context_.Sb;
  context_.Timer.SetTimerRate(context_.Timer.TicksPerSecond);
  // `Stereo` is what the playing device's start set, so it tells which of the fits is the device's.
  const uint16_t fitted = sb.Stereo ? FitDmaRateStereo(rate) : FitDmaRateMono(rate);
  // The SB Pro takes a stereo frame as two samples at twice the rate; the SB 16 takes the frame rate.
  const uint32_t per_frame = sb.Stereo && !sb.IsSb16Flag ? 1 : 2;
  sb.PendingTimeConstant = TimeConstantFor(per_frame * 128 * MonoClock, fitted);
}

void DmaOutput::StartSbDma(uint16_t rate) {
  SoundBlaster& sb = context_.Sb;
  const DeviceSettings& settings = context_.Settings;
  sb.SbSpeakerOn();
  sb.CheckSbPro();
  sb.CheckSb16();
  if (!saved_sb_vector_ && UsableIrq(settings.SbIrq)) {
    saved_sb_vector_ = sb.SetIrqVector(settings.SbIrq, SbIrqHandler());
    sb.UnmaskIrq(settings.SbIrq);
  }
  // Without a ring (a program that never took one) the channel stays unprogrammed, as a refused one does.
  if (HasRing()) sb.ProgramDmaBuffer(settings.SbDma, dma::AutoInitPlayback, ring_linear_, RingSize);
  sb.SetStereo(sb.Stereo);
  SetDmaRate(rate);
  context_.Timer.HookTimer(TimerIsr());
  sb.ApplyPendingTimeConstant();
  StopAck = false;
  StopRequest = false;
}

void DmaOutput::StopSbDma() {
  // The DSP ends its current block; the next card interrupt or timer tick answers the request.
  Machine& pc = context_.Pc;
  const DeviceSettings& settings = context_.Settings;
  if (saved_sb_vector_) {
    StopAck = false;
    StopRequest = true;
    {
      const bool were_enabled = pc.InterruptsEnabled();
      pc.EnableInterrupts();
      // The timer answers within one tick; the bound only keeps a machine whose timer is stopped from
      // hanging here.
      const Clocks give_up = pc.Now() + ToClocks(std::chrono::seconds(1));
      pc.IdleUntil([&] { return StopAck || context_.Queue.OutputIdle || pc.Now() >= give_up; });
      if (!were_enabled) pc.DisableInterrupts();
    }
    context_.Sb.SetIrqVector(settings.SbIrq, saved_sb_vector_);
    saved_sb_vector_ = {};
  }
  if (UsableIrq(settings.SbIrq)) context_.Sb.MaskIrq(settings.SbIrq);
}

void DmaOutput::FillRing() {
  BufferQueue& queue = context_.Queue;
  const bool stereo = context_.Sb.Stereo;
  const uint16_t fetched = queue.FetchMixBuffer();
  QueuedFrames += fetched;
  if (fetched < FewestBlockFrames || !HasRing()) return;

  // The bytes from the write position up to the one the controller reads next. When the writer has
  // caught up with it exactly, the whole buffer goes in.
  int bytes = stereo ? 2 * fetched : fetched;
  const int position = (RingSize - 1 - context_.Sb.ReadDmaPosition() % RingSize + RingSize) % RingSize;
  int free = position - RingWritePos;
  if (free < 0) free += RingSize;
  if (free < bytes && free != 0) bytes = free;
  const int frames = stereo ? bytes / 2 : bytes;

  if (DmaFilterReset) {
    filter_.Reset(0);
    DmaFilterReset = false;
  }
  const MixFrame* frame = queue.FramePointer;
  for (int n = 0; n < frames; ++n, ++frame) {
    const GroupSums sums = SumGroups(*frame);
    if (!stereo) {
      const int16_t mono = Mono(sums);
      WriteRing(To8Bit(context_.Settings.MonoOutputFilter ? filter_(mono) : mono));
      continue;
    }
    // An SB Pro plays the first byte of a pair on the right, so the plain and mixed forms put the right
    // side first. Kept on purpose: the second mixed form puts the left side first and so plays swapped.
    const StereoSample sides = Stereo(sums, Mode);
    if (Mode == StereoMode::Mixed2) {
      WriteRing(To8Bit(sides.Left));
      WriteRing(To8Bit(sides.Right));
    } else {
      WriteRing(To8Bit(sides.Right));
      WriteRing(To8Bit(sides.Left));
    }
  }
}

void DmaOutput::WriteRing(uint8_t sample) {
  context_.Pc.Memory.SetByte(FarPtr::FromLinear(ring_linear_ + RingWritePos), sample);
  if (++RingWritePos == RingSize) RingWritePos = 0;
}

void DmaOutput::NextBlock() {
  BufferQueue& queue = context_.Queue;
  if (QueuedFrames == 0) {
    ++queue.UnderrunCount;
    FillRing();
    FillRing();
    if (QueuedFrames == 0) {
      queue.OutputIdle = true;
      return;
    }
  }
  queue.OutputIdle = false;
  context_.Sb.ApplyPendingTimeConstant();
  context_.Sb.StartDspBlock(QueuedFrames, true);
  QueuedFrames = 0;
  FillRing();
  FillRing();
}

bool DmaOutput::AnswerStop() {
  if (!StopRequest) return false;
  StopAck = true;
  context_.Queue.OutputIdle = true;
  return true;
}

void DmaOutput::Acknowledge() {
  context_.Pc.In(context_.Sb.ReadStatusPort());
  context_.Pc.In(context_.Sb.ReadDataPort());
}

void DmaOutput::OnSbIrq() {
  Acknowledge();
  IrqSilence = 0;
  if (!AnswerStop()) NextBlock();
  if (context_.Settings.SbIrq >= pic::LinesPerChip) {
    context_.Pc.Out(pic::SlaveCommandPort, pic::EndOfInterrupt);
  }
  context_.Pc.Out(pic::MasterCommandPort, pic::EndOfInterrupt);
}

void DmaOutput::DmaTimerIsr() {
  Machine& pc = context_.Pc;
  BufferQueue& queue = context_.Queue;
  bool restart = true;
  if (IrqSilence < WatchdogTicks) {
    // The chain runs: nothing to do here. It is idle: the timer restarts it.
    if (queue.OutputIdle) {
      context_.Timer.HookTimer(TimerIsr());
    } else {
      restart = false;
    }
  } else {
    // The card has been silent too long: acknowledge it as its interrupt would have.
    Acknowledge();
  }
  if (restart && !AnswerStop()) {
    queue.OutputIdle = false;
    NextBlock();
    IrqSilence = 0;
  }
  if (IrqSilence < MostIrqSilence) ++IrqSilence;
  context_.Timer.AdvanceBiosClock();

  pc.EnableInterrupts();
  if (AnswerStop()) return;
  context_.Timer.CallTickHandler();
  if (QueuedFrames == 0) {
    const InterruptsOff off(pc);
    FillRing();
  }
}

bool SbProDmaDevice::Detect() {
  SoundBlaster& sb = context_.Sb;
  sb.SbSpeakerOn();
  sb.CheckSbPro();
  sb.CheckSb16();
  if (!stereo_) return sb.DetectSbBase();
  return sb.IsSbPro() || sb.IsSb16();
}

void SbProDmaDevice::Start(uint16_t rate) {
  context_.Sb.Stereo = stereo_;
  dma_.Mode = mode_;
  dma_.StartSbDma(rate);
}

}  // namespace sonvexa
