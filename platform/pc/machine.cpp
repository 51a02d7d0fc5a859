#include "platform/pc/machine.h"

#include <algorithm>
#include <utility>

#include "platform/pc/bios_data.h"

namespace sonvexa {
namespace {

// Bounds one call of CatchUp, so that the work which calls it goes on also on a host that is too slow.
constexpr int MostCatchUpSlices = 10;

}  // namespace

Machine::Machine(HostClock& clock)
    : clock_(clock),
      equipment_(Routines, [this](RegisterSet& regs) { regs.AX = Memory.Word(bios_data::Equipment); }) {
  for (int irq = 0; irq < pic::LineCount; ++irq) SetVector(pic::VectorOf(irq), stray_irq_.Address());
  SetVector(TimerVector, bios_tick_.Address());
  SetVector(EquipmentVector, equipment_.Address());
}

void Machine::Idle(Clocks at_most) {
  // Input cuts a sleep short; a stream of it must not drive the machine ahead of the host.
  const Clocks slice = Quiet && Quiet() ? QuietSliceLength : SliceLength;
  if (Lead() < slice) RunSlice(std::min(at_most, slice));
  if (const Clocks lead = Lead(); lead > Clocks::zero()) clock_.Sleep(ToNanoseconds(lead));
}

void Machine::Delay(Clocks duration) {
  const Clocks end = Now() + duration;
  while (Now() < end) Idle(end - Now());
}

void Machine::CatchUp() {
  if (!interrupts_enabled_ || handler_depth_ > 0) return;
  for (int slice = 0; slice < MostCatchUpSlices && Lead() < Clocks::zero(); ++slice) RunSlice(SliceLength);
}

void Machine::EnableInterrupts() {
  interrupts_enabled_ = true;
  ServeInterrupts();
}

void Machine::Interrupt(uint8_t number, RegisterSet& regs) {
  regs.Flags = WithBit(uint16_t{0}, RegisterSet::InterruptFlag, interrupts_enabled_);
  Routines.Call(Vector(number), regs);
}

void Machine::CallHandler(FarPtr handler) {
  const InterruptsOff off(*this);
  RegisterSet regs;
  ++handler_depth_;
  Routines.Call(handler, regs);
  --handler_depth_;
}

void Machine::ServeInterrupts() {
  // Bounded, so that a handler which outlasts its own period slows the program down but cannot starve it.
  for (int served = 0; served < pic::LineCount && Pic.Pending(); ++served) {
    CallHandler(Vector(Pic.Acknowledge()));
  }
}

void Machine::RunSlice(Clocks length) {
  Spend(length);
  for (const SliceHook* hook : slice_hooks_) hook->body_();
}

Clocks Machine::Lead() { return ToClocks(clock_.Lead(ToNanoseconds(Now()))); }

void Machine::CountBiosTick() {
  Memory.SetLong(bios_data::TickCount, Memory.Long(bios_data::TickCount) + 1);
  Out(pic::MasterCommandPort, pic::EndOfInterrupt);
}

void Machine::DismissIrq() {
  Out(pic::SlaveCommandPort, pic::EndOfInterrupt);
  Out(pic::MasterCommandPort, pic::EndOfInterrupt);
}

InterruptHook::InterruptHook(Machine& machine, uint8_t number, Routine::Body body)
    : machine_(machine),
      number_(number),
      previous_(machine.Vector(number)),
      routine_(machine.Routines, std::move(body)) {
  machine_.SetVector(number_, routine_.Address());
}

SliceHook::SliceHook(Machine& machine, std::function<void()> body)
    : machine_(machine), body_(std::move(body)) {
  machine_.slice_hooks_.push_back(this);
}

SliceHook::~SliceHook() { std::erase(machine_.slice_hooks_, this); }

}  // namespace sonvexa
