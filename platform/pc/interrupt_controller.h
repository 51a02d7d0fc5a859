// The AT's two 8259 interrupt controllers as the BIOS leaves them: edge-triggered, fixed priority, the
// second cascaded on line 2 of the first.
//
// 20h, A0h  write 20h: end of interrupt
// 21h, A1h  mask; a set bit holds that line's request back
#pragma once

#include <cstdint>

#include "platform/pc/port_bus.h"

namespace sonvexa {

namespace pic {
constexpr uint16_t MasterCommandPort = 0x20;
constexpr uint16_t MasterMaskPort = 0x21;
constexpr uint16_t SlaveCommandPort = 0xA0;
constexpr uint16_t SlaveMaskPort = 0xA1;
constexpr uint8_t EndOfInterrupt = 0x20;
constexpr int LinesPerChip = 8;
constexpr int LineCount = 2 * LinesPerChip;
constexpr int TimerIrq = 0;
constexpr int CascadeIrq = 2;

constexpr uint8_t VectorOf(int irq) { return irq < LinesPerChip ? 0x08 + irq : 0x68 + irq; }
}  // namespace pic

class InterruptController final : public PortDevice {
 public:
  explicit InterruptController(PortBus& ports);

  void Raise(int irq);
  bool Pending() const { return pending_; }

  // Puts the pending request in service and gives its vector.
  uint8_t Acknowledge();

  uint8_t Read(uint16_t port) override;
  void Write(uint16_t port, uint8_t value) override;

 private:
  struct Chip {
    uint8_t Mask;
    uint8_t Requested = 0;
    uint8_t InService = 0;

    // The unmasked requests that outrank everything in service.
    uint8_t Deliverable() const;
    int Accept();
  };

  Chip& ChipAt(uint16_t port) { return port < pic::SlaveCommandPort ? master_ : slave_; }
  void Update();

  Chip master_{.Mask = 0b1011'1000};  // timer, keyboard, cascade and diskette are let through
  Chip slave_{.Mask = 0xFF};
  bool pending_ = false;
};

}  // namespace sonvexa
