// The I/O address space. As on the ISA bus only ten address lines are decoded, and a port that no chip
// answers reads as FFh.
#pragma once

#include <array>
#include <cstdint>

namespace sonvexa {

constexpr uint8_t OpenBus = 0xFF;

class PortDevice {
 public:
  PortDevice() = default;
  virtual ~PortDevice() = default;
  PortDevice(const PortDevice&) = delete;
  PortDevice& operator=(const PortDevice&) = delete;

  virtual uint8_t Read(uint16_t /*port*/) { return OpenBus; }
  virtual void Write(uint16_t /*port*/, uint8_t /*value*/) {}
};

class PortBus {
 public:
  // The device takes the ports over from any other, and must be there for as long as they are used.
  void Attach(PortDevice& device, uint16_t first, int count = 1) {
    for (int i = 0; i < count; ++i) devices_[(first + i) % PortCount] = &device;
  }

  uint8_t Read(uint16_t port) {
    port %= PortCount;
    return devices_[port] != nullptr ? devices_[port]->Read(port) : OpenBus;
  }

  void Write(uint16_t port, uint8_t value) {
    port %= PortCount;
    if (devices_[port] != nullptr) devices_[port]->Write(port, value);
  }

 private:
  static constexpr int PortCount = 0x400;

  std::array<PortDevice*, PortCount> devices_{};
};

}  // namespace sonvexa
