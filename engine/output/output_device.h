// One of the engine's output devices, as the registry lists it and the players select it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/pc/far_ptr.h"

namespace sonvexa {

class OutputDevice {
 public:
  static constexpr size_t NameCapacity = 30;

  OutputDevice(std::string_view name, bool is_dma) : Name(name.substr(0, NameCapacity)), IsDma(is_dma) {}
  virtual ~OutputDevice() = default;
  OutputDevice(const OutputDevice&) = delete;
  OutputDevice& operator=(const OutputDevice&) = delete;

  std::string GetName() const { return Name; }

  // True when the device can be used on this machine.
  virtual bool Detect() = 0;
  // Begins output at a rate in Hz. The registry calls it with interrupts disabled.
  virtual void Start(uint16_t rate) = 0;
  // Changes the rate of running output; the buffer queue calls it, also in interrupt context.
  virtual void Restart(uint16_t rate) = 0;
  // The nearest rate that the device can produce. 0 gives its lowest rate and 65,535 its highest.
  virtual uint16_t FitRate(uint16_t rate) = 0;
  // The handler that goes on interrupt 8 while the device plays; nil for none.
  virtual FarPtr TimerIsr() const { return {}; }
  // Called from the player's main loop.
  virtual void Poll() {}
  // Ends output. The registry calls it with interrupts disabled.
  virtual void Stop() = 0;

  const std::string Name;
  const bool IsDma;  // the four Sound Blaster Pro DMA devices: the buffer queue treats them apart
};

}  // namespace sonvexa
