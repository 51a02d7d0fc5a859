// The devices that send one sample per timer interrupt: the PC speaker, the AdLib's output level, Covox
// converters on printer ports, the Sound Blaster's direct output command, and a Covox with a Sound
// Blaster beside it. Channel 0 of the timer runs at the output rate, and each interrupt takes the next
// frame of the current mix buffer, converts it and writes it to the hardware.
#pragma once

#include <array>
#include <cstdint>

#include "engine/output/device_context.h"
#include "engine/output/frame_conversion.h"
#include "engine/output/output_device.h"
#include "platform/pc/routine.h"

namespace sonvexa {

class SampleDevice : public OutputDevice {
 public:
  bool Detect() override { return true; }
  void Start(uint16_t rate) override { Restart(rate); }
  void Restart(uint16_t rate) override;
  uint16_t FitRate(uint16_t rate) override { return OutputTimer::FitTimerRate(rate); }
  FarPtr TimerIsr() const override { return isr_.Address(); }
  void Stop() override {}

 protected:
  SampleDevice(std::string_view name, const DeviceContext& context);

  // Runs first in every interrupt, whether or not there is a frame.
  virtual void BeginInterrupt() {}
  // Runs once a frame has been taken, before it is converted.
  virtual void BeginFrame() {}
  virtual void Output(const MixFrame& frame) = 0;

  // The mono value of a frame, through the device's own filter when that is on.
  int16_t FilteredMono(const MixFrame& frame);

  DeviceContext context_;

 private:
  void OnInterrupt();

  MonoFilter filter_{-1};
  Routine isr_;
};

// Pulse-width output: timer channel 2 in one-shot mode holds the speaker low for a count that falls as the
// sample rises. The count is worked out one interrupt ahead, so that the pulse always starts at the same
// moment after the interrupt.
class PcSpeakerDevice final : public SampleDevice {
 public:
  explicit PcSpeakerDevice(const DeviceContext& context) : SampleDevice("PC Speaker", context) {}

  void Start(uint16_t rate) override;
  void Restart(uint16_t rate) override;
  void Stop() override;

  void BuildSpeakerTable();
  const std::array<uint8_t, 256>& SpeakerTable() const { return table_; }

 private:
  void BeginInterrupt() override;
  void Output(const MixFrame& frame) override;

  std::array<uint8_t, 256> table_{};
  uint8_t pending_count_ = 0;
};

// A sustained tone on the OPL2's first channel whose carrier level follows the sample.
class AdlibDevice final : public SampleDevice {
 public:
  explicit AdlibDevice(const DeviceContext& context) : SampleDevice("AdLib", context) {}

  void Start(uint16_t rate) override;
  void Stop() override { AdlibReset(); }

 private:
  void Output(const MixFrame& frame) override;
  void AdlibWrite(uint8_t reg, uint8_t value);
  void AdlibReset();
};

class CovoxMonoDevice final : public SampleDevice {
 public:
  explicit CovoxMonoDevice(const DeviceContext& context) : SampleDevice("Covox Mono", context) {}

 private:
  void Output(const MixFrame& frame) override;
};

// Two Covox converters, the left voice group's side on the left port.
class CovoxStereoDevice final : public SampleDevice {
 public:
  CovoxStereoDevice(std::string_view name, StereoMode mode, const DeviceContext& context)
      : SampleDevice(name, context), mode_(mode) {}

 private:
  void Output(const MixFrame& frame) override;

  StereoMode mode_;
};

// A device that sends its bytes through the DSP's direct output command, one command and one byte at a
// time. A DSP that does not answer costs the bounded waits and is written to anyway.
class DspSampleDevice : public SampleDevice {
 public:
  bool Detect() override { return context_.Sb.DetectSbBase(); }
  void Start(uint16_t rate) override;
  void Stop() override { context_.Sb.SbSpeakerOff(); }

 protected:
  using SampleDevice::SampleDevice;

  // The byte that follows the command.
  void WriteDspSample(uint8_t sample);

 private:
  void BeginFrame() override;
};

class SbDirectDevice final : public DspSampleDevice {
 public:
  explicit SbDirectDevice(const DeviceContext& context) : DspSampleDevice("SoundBlaster", context) {}

 private:
  void Output(const MixFrame& frame) override;
};

// The left side to the Covox on `CovoxMonoPort`, the right through the DSP's direct output.
class CovoxSbDevice final : public DspSampleDevice {
 public:
  CovoxSbDevice(std::string_view name, StereoMode mode, const DeviceContext& context)
      : DspSampleDevice(name, context), mode_(mode) {}

 private:
  void Output(const MixFrame& frame) override;

  StereoMode mode_;
};

}  // namespace sonvexa
