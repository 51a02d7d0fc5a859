// The output side of the sound engine: the numbered list of the 15 output devices, the current device
// with its start and stop, the device settings, and the timer, buffer queue and card that the devices
// share. `main` builds one on its machine and hands it to the sequencer and the screens.
//
// The sequencer plugs in through `SetTickHandler` (its tick, 150 times a second, in interrupt context or,
// for the raw sample file, from `PollDevice`) and `SetBufferSource` (the buffers it has filled); it reads
// `Queue.OutputIdle` and `Queue.UnderrunCount` and sets `RequestedRate`.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/output/buffer_queue.h"
#include "engine/output/device_settings.h"
#include "engine/output/dma_devices.h"
#include "engine/output/mix_buffer.h"
#include "engine/output/output_device.h"
#include "engine/output/output_timer.h"
#include "engine/output/raw_file_device.h"
#include "engine/output/raw_sample_file.h"
#include "engine/output/sound_blaster.h"
#include "platform/pc/machine.h"

namespace sonvexa {

class SoundOutput {
 public:
  // The rate the sequencer asks for until it settles on one.
  static constexpr uint16_t StartRate = 15'909;

  // The raw sample device writes to `raw_file`.
  SoundOutput(Machine& pc, RawSampleFile& raw_file);
  // Stops output, so that timer and vectors are put back at any end of the program.
  ~SoundOutput();
  SoundOutput(const SoundOutput&) = delete;
  SoundOutput& operator=(const SoundOutput&) = delete;

  uint8_t DeviceCount() const { return static_cast<uint8_t>(devices_.size()); }
  // 1 is the first; none for 0 and beyond the list.
  OutputDevice* DeviceByNumber(uint16_t number) const;
  // The first device whose name begins with `text`, without regard to the case of ASCII letters.
  OutputDevice* FindDeviceByName(std::string_view text) const;
  // Makes `device` current, restarting output on it when output runs; none is ignored.
  void SelectDevice(OutputDevice* device);
  OutputDevice* CurrentDevice() const { return current_device_; }
  bool OutputRunning() const { return output_running_; }

  // Starts the current device at `RequestedRate`.
  void StartOutput();
  void StopOutput();
  void PollDevice() { current_device_->Poll(); }

  void SetTickHandler(TickHandler handler, uint8_t per_second) {
    Timer.SetTickHandler(std::move(handler), per_second);
  }
  void SetBufferSource(BufferSource source);
  uint16_t FetchMixBuffer() { return Queue.FetchMixBuffer(); }

  // Device 15, whose file errors the player reports.
  RawFileDevice& RawFile() const { return *raw_file_device_; }

  // Player start-up: installs the hooks that do nothing and takes the DMA ring from the heap, for the rest
  // of the program. No room for it is a heap overflow.
  void AllocDmaRing(HeapManager& heap);

  // Takes settings that may have changed since the devices were last detected, while no output runs.
  // A card found at another port, IRQ or DMA is looked for anew.
  void ChangeSettings(const DeviceSettings& settings);

  uint16_t RequestedRate = StartRate;
  DeviceSettings Settings;
  OutputTimer Timer;
  BufferQueue Queue{Timer, current_device_};
  SoundBlaster Sb;
  DmaOutput Dma;

 private:
  void RegisterDevice(std::unique_ptr<OutputDevice> device);

  Machine& pc_;
  OutputDevice* current_device_ = nullptr;
  bool output_running_ = false;
  std::vector<std::unique_ptr<OutputDevice>> devices_;  // in list order
  RawFileDevice* raw_file_device_ = nullptr;
};

}  // namespace sonvexa
