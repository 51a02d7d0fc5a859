/*
 * Owns the devices and decides which one plays. The constructor fills the list; `SelectDevice`
 * moves running output by stopping the old device and starting the new one. Starting clears the
 * queue and the DMA ring before the device's `Start`, and stopping lets the device finish before
 * the timer is unhooked. `output_running_` keeps stop calls from reaching a device that was never
 * started.
 */
#include "engine/output/sound_output.h"

#include <algorithm>
#include <utility>

#include "engine/output/sample_devices.h"

namespace sonvexa {
namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

// Members are built in the order the class declares them, so `Settings`, `Timer`, `Queue` and `Sb`
// exist before `Dma` receives its context.
SoundOutput::SoundOutput(Machine& pc, RawSampleFile& raw_file)
    : Timer(pc), Sb(pc, Settings), Dma(DeviceContext{pc, Settings, Timer, Queue, Sb}), pc_(pc) {
  const DeviceContext context{pc, Settings, Timer, Queue, Sb};
  // Each registration goes to the head of the list, so this runs from the last number to the first, and
  // the first registered, the raw sample file, is current until a program selects another.
  auto raw_file_device = std::make_unique<RawFileDevice>(context, raw_file);
  // Kept because the list only knows the base type. The list owns the device, so the pointer lasts
  // as long as this object.
  raw_file_device_ = raw_file_device.get();
  RegisterDevice(std::move(raw_file_device));
  RegisterDevice(
      std::make_unique<CovoxSbDevice>("Covox+SoundBlaster Mixed (2)", StereoMode::Mixed2, context));
  RegisterDevice(std::make_unique<CovoxSbDevice>("Covox+SoundBlaster Mixed", StereoMode::Mixed, context));
  RegisterDevice(std::make_unique<CovoxSbDevice>("Covox+SoundBlaster", StereoMode::Plain, context));
  RegisterDevice(
      std::make_unique<SbProDmaDevice>("SoundBlaster Pro Mixed (2)", true, StereoMode::Mixed2, context, Dma));
  RegisterDevice(
      std::make_unique<SbProDmaDevice>("SoundBlaster Pro Mixed", true, StereoMode::Mixed, context, Dma));
  RegisterDevice(
      std::make_unique<SbProDmaDevice>("SoundBlaster Pro (Mono)", true, StereoMode::Plain, context, Dma));
  RegisterDevice(
      std::make_unique<SbProDmaDevice>("SoundBlaster Pro (DMA)", false, StereoMode::Plain, context, Dma));
  RegisterDevice(std::make_unique<SbDirectDevice>(context));
  RegisterDevice(std::make_unique<CovoxStereoDevice>("Covox Mixed Stereo (2)", StereoMode::Mixed2, context));
  RegisterDevice(std::make_unique<CovoxStereoDevice>("Covox Mixed Stereo", StereoMode::Mixed, context));
  RegisterDevice(std::make_unique<CovoxStereoDevice>("Covox Stereo", StereoMode::Plain, context));
  RegisterDevice(std::make_unique<CovoxMonoDevice>(context));
  RegisterDevice(std::make_unique<AdlibDevice>(context));
  RegisterDevice(std::make_unique<PcSpeakerDevice>(context));
}

SoundOutput::~SoundOutput() {
  StopOutput();
  // `StopOutput` returns early when nothing plays, so the timer is released here in its own right.
  Timer.UnhookTimer();
}

void SoundOutput::RegisterDevice(std::unique_ptr<OutputDevice> device) {
  // Inserting moves the owning pointers, not the devices, so `current_device_` stays valid.
  devices_.insert(devices_.begin(), std::move(device));
  if (current_device_ == nullptr) SelectDevice(devices_.front().get());
}

OutputDevice* SoundOutput::DeviceByNumber(uint16_t number) const {
  if (number == 0 || number > devices_.size()) return nullptr;
  return devices_[number - 1].get();
}

OutputDevice* SoundOutput::FindDeviceByName(std::string_view text) const {
  const auto matches = [&](const std::unique_ptr<OutputDevice>& device) {
    const std::string& name = device->Name;
    return text.size() <= name.size() &&
           std::ranges::equal(text, std::string_view(name).substr(0, text.size()), {}, Upper, Upper);
  };
  // The lowest number wins: "covox" finds "Covox Mono", and an empty text matches device 1.
  const auto found = std::ranges::find_if(devices_, matches);
  return found != devices_.end() ? found->get() : nullptr;
}

void SoundOutput::SelectDevice(OutputDevice* device) {
  if (device == nullptr) return;
  if (output_running_) {
    // Has to come before the assignment, because `StopOutput` stops whatever `current_device_`
    // points to. Selecting the device already playing restarts it.
    StopOutput();
    current_device_ = device;
    StartOutput();
  } else {
    current_device_ = device;
  }
}

void SoundOutput::StartOutput() {
  if (!output_running_) Timer.UnhookTimer();
  Queue.Reset();
  Dma.ResetRing();
  if (current_device_ == nullptr) return;
  // Holds interrupts off until the device is fully started, so that its handler cannot run halfway
  // through `Start`.
  const InterruptsOff off(pc_);
  output_running_ = true;
  current_device_->Start(RequestedRate);
}

void SoundOutput::StopOutput() {
  if (current_device_ == nullptr || !output_running_) return;
  {
    // Covers both steps, so no timer interrupt reaches the device between its stop and the
    // unhooking.
    const InterruptsOff off(pc_);
    current_device_->Stop();
    Timer.UnhookTimer();
  }
  output_running_ = false;
}

void SoundOutput::SetBufferSource(BufferSource source) {
  // The queue calls the source from interrupts, which must not find it half replaced. Interrupts
  // are on afterwards, whatever they were before.
  pc_.DisableInterrupts();
  Queue.Source = std::move(source);
  pc_.EnableInterrupts();
}

void SoundOutput::AllocDmaRing(HeapManager& heap) {
  // Passes the current tick rate back, so only the handler changes.
  Timer.SetTickHandler(NoTickHandler, Timer.TicksPerSecond);
  SetBufferSource(NoFilledBuffer);
  Dma.TakeRing(heap);
}

void SoundOutput::ChangeSettings(const DeviceSettings& settings) {
  if (settings.SbBasePort != Settings.SbBasePort || settings.SbIrq != Settings.SbIrq ||
      settings.SbDma != Settings.SbDma) {
    // Compared before `Settings` is overwritten. A successful search stores its port there, so
    // settings that ask for a search again differ from it and start a new one.
    Sb.ForgetCard();
  }
  Settings = settings;
}

}  // namespace sonvexa
