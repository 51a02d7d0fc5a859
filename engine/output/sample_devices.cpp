#include "engine/output/sample_devices.h"

#include <algorithm>

#include "platform/pc/bits.h"
#include "platform/pc/interval_timer.h"

namespace sonvexa {
namespace {

// 61h  ------x- speaker data
//      -------x timer channel 2 gate
constexpr uint16_t SpeakerControlPort = 0x61;
constexpr uint8_t SpeakerGateAndData = 0x03;
// Channel 2, low byte only, one pulse: each byte written to 42h then starts a count, for which the
// speaker output stays low.
constexpr uint8_t Channel2OnePulseLowByte = 0x90;
constexpr uint8_t Channel2OnePulse = 0xB0;
constexpr uint8_t Channel0RateGenerator = 0x34;

// 388h  register index, and status when read
// 389h  register data
constexpr uint16_t AdlibIndexPort = 0x388;
constexpr uint16_t AdlibDataPort = 0x389;
constexpr uint8_t AdlibCarrierLevel = 0x43;  // total level of the first channel's carrier
constexpr int AdlibIndexDelay = 6;           // status reads after an index
constexpr int AdlibDataDelay = 35;           // status reads after data

// Key on, block 7, frequency number 30Ch, waveform 2 on the carrier of the first channel: a sustained
// high tone whose level then follows the samples.
struct RegisterValue {
  uint8_t Register;
  uint8_t Value;
};
constexpr std::array<RegisterValue, 9> AdlibTone{{
    {0x01, 0x20},  // waveform select on
    {0xC0, 0x01},  // additive synthesis
    {0x23, 0x27},  // carrier: sustain, multiple 7
    {AdlibCarrierLevel, 0x00},
    {0x63, 0xFF},  // carrier: fastest attack and decay
    {0x83, 0x0F},  // carrier: full sustain, fastest release
    {0xE3, 0x02},  // carrier: waveform 2
    {0xA0, 0x0C},  // frequency number, low byte
    {0xB0, 0x3F},  // key on, block 7, frequency number high bits
}};

// Bounded waits of the handlers for the DSP's write buffer, in status reads plus one.
constexpr uint16_t CommandWait = 100;
constexpr uint16_t DataWait = 10;

// The speaker's pulse length against the sample: a table of 256 from 64 down to 1, as (value, run) in
// index order. A louder sample gives a shorter pulse.
constexpr std::array<uint8_t, 256> SpeakerCurve = [] {
  struct Run {
    uint8_t Value;
    uint8_t Count;
  };
  constexpr std::array<Run, 17> Top{{{64, 10},
                                     {63, 12},
                                     {62, 10},
                                     {61, 9},
                                     {60, 10},
                                     {59, 10},
                                     {58, 10},
                                     {57, 10},
                                     {56, 8},
                                     {55, 5},
                                     {54, 4},
                                     {53, 4},
                                     {52, 3},
                                     {51, 2},
                                     {50, 2},
                                     {49, 2},
                                     {48, 2}}};
  constexpr std::array<Run, 17> Bottom{{{17, 2},
                                        {16, 2},
                                        {15, 2},
                                        {14, 2},
                                        {13, 3},
                                        {12, 4},
                                        {11, 4},
                                        {10, 5},
                                        {9, 9},
                                        {8, 12},
                                        {7, 7},
                                        {6, 11},
                                        {5, 10},
                                        {4, 10},
                                        {3, 10},
                                        {2, 9},
                                        {1, 11}}};
  std::array<uint8_t, 256> curve{};
  size_t i = 0;
  for (const Run run : Top) {
    for (int n = 0; n < run.Count; ++n) curve[i++] = run.Value;
  }
  for (int value = 47; value >= 18; --value) curve[i++] = static_cast<uint8_t>(value);
  for (const Run run : Bottom) {
    for (int n = 0; n < run.Count; ++n) curve[i++] = run.Value;
  }
  return curve;
}();

}  // namespace

SampleDevice::SampleDevice(std::string_view name, const DeviceContext& context)
    : OutputDevice(name, false),
      context_(context),
      isr_(context.Pc.Routines, [this](RegisterSet&) { OnInterrupt(); }) {}

void SampleDevice::Restart(uint16_t rate) {
  context_.Timer.SetTimerRate(rate);
  context_.Timer.HookTimer(TimerIsr());
}

int16_t SampleDevice::FilteredMono(const MixFrame& frame) {
  const int16_t mono = Mono(SumGroups(frame));
  return context_.Settings.MonoOutputFilter ? filter_(mono) : mono;
}

void SampleDevice::OnInterrupt() {
  BeginInterrupt();
  BufferQueue& queue = context_.Queue;
  if (queue.FramesLeft == 0 && queue.FetchMixBuffer() == 0) {
    queue.OutputIdle = true;
  } else {
    --queue.FramesLeft;
    BeginFrame();
    queue.OutputIdle = false;
    Output(*queue.FramePointer++);
  }
  context_.Timer.EndSampleInterrupt();
}

void PcSpeakerDevice::Start(uint16_t rate) {
  Machine& pc = context_.Pc;
  pc.Out(SpeakerControlPort, pc.In(SpeakerControlPort) | SpeakerGateAndData);
  pc.Out(pit::ControlPort, pit::Channel2SquareWave);
  pc.Out(pit::ControlPort, Channel2OnePulse);
  pc.Out(pit::ControlPort, Channel0RateGenerator);
  pc.Out(pit::Channel2Port, 0);
  pc.Out(pit::Channel2Port, 0);
  pc.Out(pit::ControlPort, Channel2OnePulseLowByte);
  Restart(rate);
}

void PcSpeakerDevice::Restart(uint16_t rate) {
  SampleDevice::Restart(rate);
  BuildSpeakerTable();
}

void PcSpeakerDevice::Stop() {
  Machine& pc = context_.Pc;
  pc.Out(SpeakerControlPort, pc.In(SpeakerControlPort) & ~SpeakerGateAndData);
}

void PcSpeakerDevice::BuildSpeakerTable() {
  // Entries stop at 255, which the slowest rates would pass.
  const uint32_t half = context_.Timer.PitDivisor / 2;
  for (size_t i = 0; i < table_.size(); ++i) {
    table_[i] = static_cast<uint8_t>(std::min<uint32_t>((SpeakerCurve[i] - 1U) * half / 57 + 1, 255));
  }
}

void PcSpeakerDevice::BeginInterrupt() { context_.Pc.Out(pit::Channel2Port, pending_count_); }

void PcSpeakerDevice::Output(const MixFrame& frame) { pending_count_ = table_[To8Bit(FilteredMono(frame))]; }

void AdlibDevice::Start(uint16_t rate) {
  AdlibReset();
  for (const RegisterValue write : AdlibTone) AdlibWrite(write.Register, write.Value);
  Restart(rate);
}

void AdlibDevice::Output(const MixFrame& frame) {
  Machine& pc = context_.Pc;
  pc.Out(AdlibIndexPort, AdlibCarrierLevel);
  for (int i = 0; i < AdlibIndexDelay; ++i) pc.In(AdlibIndexPort);
  pc.Out(AdlibDataPort, To8Bit(FilteredMono(frame)) >> 3);
}

void AdlibDevice::AdlibWrite(uint8_t reg, uint8_t value) {
  Machine& pc = context_.Pc;
  pc.Out(AdlibIndexPort, reg);
  for (int i = 0; i < AdlibIndexDelay; ++i) pc.In(AdlibIndexPort);
  pc.Out(AdlibDataPort, value);
  for (int i = 0; i < AdlibDataDelay; ++i) pc.In(AdlibDataPort);
}

void AdlibDevice::AdlibReset() {
  for (int reg = 1; reg <= 0xFF; ++reg) AdlibWrite(static_cast<uint8_t>(reg), 0);
}

void CovoxMonoDevice::Output(const MixFrame& frame) {
  context_.Pc.Out(context_.Settings.CovoxMonoPort, To8Bit(FilteredMono(frame)));
}

void CovoxStereoDevice::Output(const MixFrame& frame) {
  const StereoSample sides = Stereo(SumGroups(frame), mode_);
  context_.Pc.Out(context_.Settings.CovoxLeftPort, To8Bit(sides.Left));
  context_.Pc.Out(context_.Settings.CovoxRightPort, To8Bit(sides.Right));
}

void DspSampleDevice::Start(uint16_t rate) {
  context_.Sb.SbSpeakerOn();
  Restart(rate);
}

void DspSampleDevice::BeginFrame() {
  context_.Sb.DspWaitWrite(CommandWait);
  context_.Pc.Out(context_.Sb.WritePort(), dsp::DirectOutput);
}

void DspSampleDevice::WriteDspSample(uint8_t sample) {
  context_.Sb.DspWaitWrite(DataWait);
  context_.Pc.Out(context_.Sb.WritePort(), sample);
}

void SbDirectDevice::Output(const MixFrame& frame) { WriteDspSample(To8Bit(FilteredMono(frame))); }

void CovoxSbDevice::Output(const MixFrame& frame) {
  const StereoSample sides = Stereo(SumGroups(frame), mode_);
  context_.Pc.Out(context_.Settings.CovoxMonoPort, To8Bit(sides.Left));
  WriteDspSample(To8Bit(sides.Right));
}

}  // namespace sonvexa
