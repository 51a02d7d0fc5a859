#include "platform/pc/machine.h"

#include <algorithm>
#include <utility>

#include "platform/pc/bios_data.h"
#include "platform/pc/bits.h"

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
  const Clocks start = Now();
  if (Lead() < SliceLength) RunSlice(std::min(at_most, SliceLength));
  if (AtRest())
    return Rest(at_most == Clocks::max() ? at_most : std::max(at_most - (Now() - start), Clocks::zero()));
  if (const Clocks lead = Lead(); lead > Clocks::zero()) clock_.Sleep(ToNanoseconds(lead));
}

bool Machine::AtRest() const {
  return Quiet && Quiet() && Vector(TimerVector) == bios_tick_.Address() && !Pic.Pending() &&
         std::ranges::none_of(slice_hooks_,
                              [](const SliceHook* hook) { return hook->busy_ && hook->busy_(); });
}

// The machine does not run ahead while it rests: it sleeps first, then lets the time that the host has
// spent pass in one go, so that the tick count is up to date when the wait goes on. The slice hooks
// wait for the next slice: the input that ended the sleep then comes in as it would have after an
// ordinary one, one change of the mouse buttons to a slice. A clock that never waits leaves the wait to
// the slices.
void Machine::Rest(Clocks at_most) {
  // A chip's alarm (the card's next DMA sample, a timer of the FM chip) is a deadline of its own: while a
  // transfer plays, a rest lasts a sample at most, so the music never waits for a key. The timer's
  // periods only count BIOS ticks, which catching up counts as well.
  if (const Clocks due = Time.NextDueBesides(Pit.PeriodEnd()); due != Clocks::max()) {
    at_most = std::min(at_most, std::max(due - Now(), Clocks::zero()));
  }
  if (at_most == Clocks::max()) {
    clock_.Sleep(std::chrono::nanoseconds::max());
  } else if (const Clocks until = at_most + Lead(); until > Clocks::zero()) {
    clock_.Sleep(ToNanoseconds(until));
  }
  if (const Clocks behind = -Lead(); behind > Clocks::zero()) Spend(std::min(at_most, behind));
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

void pit::LoadChannel0(Machine& machine, uint16_t divisor) {
  machine.Out(ControlPort, Channel0SquareWave);
  machine.Out(Channel0Port, LowByte(divisor));
  machine.Out(Channel0Port, HighByte(divisor));
}

SliceHook::SliceHook(Machine& machine, std::function<void()> body, std::function<bool()> busy)
    : machine_(machine), body_(std::move(body)), busy_(std::move(busy)) {
  machine_.slice_hooks_.push_back(this);
}

SliceHook::~SliceHook() { std::erase(machine_.slice_hooks_, this); }

}  // namespace sonvexa
