/*
 * Keeps requests, masks and lines in service for two chained chips, and decides whether an
 * interrupt is pending. Raise and Write change these bits, and Acknowledge moves a request into
 * service. Each of them ends in Update, which refreshes the cascade line and the cached answer of
 * Pending.
 */
#include "platform/pc/interrupt_controller.h"

#include <bit>

#include "platform/pc/bits.h"

namespace sonvexa {
namespace {

bool IsMaskPort(uint16_t port) { return Bit(port, 0); }

}  // namespace

uint8_t InterruptController::Chip::Deliverable() const {
  return Bits(Requested & ~Mask, 0, std::countr_zero(InService));
}

// Call only while something is deliverable. The lowest line wins.
int InterruptController::Chip::Accept() {
  const int line = std::countr_zero(Deliverable());
  Requested = WithBit(Requested, line, false);
  InService = WithBit(InService, line, true);
  return line;
}

InterruptController::InterruptController(PortBus& ports) {
  ports.Attach(*this, pic::MasterCommandPort, 2);
  ports.Attach(*this, pic::SlaveCommandPort, 2);
}

void InterruptController::Raise(int irq) {
  Chip& chip = irq < pic::LinesPerChip ? master_ : slave_;
  chip.Requested = WithBit(chip.Requested, irq % pic::LinesPerChip, true);
  Update();
}

uint8_t InterruptController::Acknowledge() {
  int irq = master_.Accept();
  // Both chips now have a line in service, so each needs its own end of interrupt.
  if (irq == pic::CascadeIrq) irq = pic::LinesPerChip + slave_.Accept();
  Update();
  return pic::VectorOf(irq);
}

uint8_t InterruptController::Read(uint16_t port) {
  return IsMaskPort(port) ? ChipAt(port).Mask : ChipAt(port).Requested;
}

void InterruptController::Write(uint16_t port, uint8_t value) {
  Chip& chip = ChipAt(port);
  if (IsMaskPort(port)) {
    chip.Mask = value;
  } else if (value == pic::EndOfInterrupt) {
    // Ends the highest-priority line in service.
    chip.InService = WithBit(chip.InService, std::countr_zero(chip.InService), false);
  }
  Update();
}

void InterruptController::Update() {
  master_.Requested = WithBit(master_.Requested, pic::CascadeIrq, slave_.Deliverable() != 0);
  pending_ = master_.Deliverable() != 0;
}

}  // namespace sonvexa
