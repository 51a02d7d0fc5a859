// The PC's mainboard: time, memory, ports and interrupts.
//
// There is no processor. Programs are native code and take no machine time of their own; time passes in
// port accesses and in waits, and only there do interrupt handlers run. So one thread does it all, and
// the same input always gives the same run.
#pragma once

#include <chrono>
#include <concepts>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/host/host_clock.h"
#include "platform/pc/dma_controller.h"
#include "platform/pc/interrupt_controller.h"
#include "platform/pc/interval_timer.h"
#include "platform/pc/port_bus.h"
#include "platform/pc/real_memory.h"
#include "platform/pc/routine.h"
#include "platform/pc/timeline.h"

namespace sonvexa {

constexpr uint8_t TimerVector = pic::VectorOf(pic::TimerIrq);
constexpr uint8_t EquipmentVector = 0x11;

class SliceHook;

class Machine {
 public:
  static constexpr Clocks PortAccessTime{1};
  static constexpr Clocks SliceLength = ToClocks(std::chrono::milliseconds(20));

  explicit Machine(HostClock& clock);

  Clocks Now() const { return Time.Now(); }

  uint8_t In(uint16_t port) {
    Spend(PortAccessTime);
    return Ports.Read(port);
  }

  void Out(uint16_t port, uint8_t value) {
    Spend(PortAccessTime);
    Ports.Write(port, value);
  }

  // Lets time pass as busy code does, without a look at the host. For microseconds only.
  void Spend(Clocks duration) {
    const Clocks end = Now() + duration;
    do {
      if (interrupts_enabled_ && Pic.Pending()) ServeInterrupts();
    } while (Time.Step(end));
  }

  // The one way to wait: runs the machine for a slice, at most `at_most`, and sleeps until the host has
  // caught up. While the machine is at rest (see `AtRest`) it sleeps instead until the host has input,
  // `at_most` has passed or a chip's alarm is due, and then catches up with the host at once.
  void Idle(Clocks at_most = Clocks::max());
  void Delay(Clocks duration);
  // A wait on a flag that an interrupt sets keeps to ordinary slices, so that it ends soon after.
  void IdleUntil(std::predicate auto done) {
    while (!done()) Idle(SliceLength);
  }

  // Makes up for the host time that long work has taken, so that the music goes on. Never sleeps.
  void CatchUp();

  // True while the machine has made no sound yet; the sound hardware sets it. Unset: never quiet.
  std::function<bool()> Quiet;
  // Takes what the host's input has brought in now, between slices, as the keyboard's interrupt would
  // on the spot; the keyboard sets it. Unset: input comes in with the slices only.
  std::function<void()> TakeInput;
  // Nothing but the host's input can change what a waiting program sees: the machine is quiet, the
  // timer interrupt reaches only the BIOS's own tick counter (which catching up counts as well), no
  // interrupt waits, and no slice hook has work left over.
  bool AtRest() const;

  bool InterruptsEnabled() const { return interrupts_enabled_; }
  void DisableInterrupts() { interrupts_enabled_ = false; }
  void EnableInterrupts();

  FarPtr Vector(uint8_t number) const { return Memory.Pointer(VectorAddress(number)); }
  void SetVector(uint8_t number, FarPtr handler) { Memory.SetPointer(VectorAddress(number), handler); }

  // A software interrupt.
  void Interrupt(uint8_t number, RegisterSet& regs);

  // Enters a handler as an interrupt does: with interrupts disabled, and the flag put back afterwards.
  void CallHandler(FarPtr handler);

  Timeline Time;
  RealMemory Memory;
  PortBus Ports;
  RoutineTable Routines;
  InterruptController Pic{Ports};
  IntervalTimer Pit{Time, Ports, Pic};
  DmaController Dma{Ports, Memory};

 private:
  friend class InterruptsOff;
  friend class SliceHook;

  static FarPtr VectorAddress(uint8_t number) { return {0, static_cast<uint16_t>(number * 4)}; }

  void ServeInterrupts();
  void RunSlice(Clocks length);
  void Rest(Clocks at_most);
  Clocks Lead();
  void CountBiosTick();
  void DismissIrq();

  HostClock& clock_;
  bool interrupts_enabled_ = true;
  int handler_depth_ = 0;
  std::vector<SliceHook*> slice_hooks_;
  Routine bios_tick_{Routines, [this](RegisterSet&) { CountBiosTick(); }};
  Routine stray_irq_{Routines, [this](RegisterSet&) { DismissIrq(); }};
  Routine equipment_;
};

namespace pit {
// Loads timer channel 0 through its ports, as a program does: a square wave of `divisor` clocks a period,
// 0 standing for 65,536.
void LoadChannel0(Machine& machine, uint16_t divisor);
}  // namespace pit

// Holds interrupts off for a scope, then leaves the flag as it found it.
class InterruptsOff {
 public:
  explicit InterruptsOff(Machine& machine) : machine_(machine), were_enabled_(machine.interrupts_enabled_) {
    machine_.DisableInterrupts();
  }
  ~InterruptsOff() { machine_.interrupts_enabled_ = were_enabled_; }
  InterruptsOff(const InterruptsOff&) = delete;
  InterruptsOff& operator=(const InterruptsOff&) = delete;

 private:
  Machine& machine_;
  bool were_enabled_;
};

// Points a vector at native code for a scope, then puts the previous handler back.
class InterruptHook {
 public:
  InterruptHook(Machine& machine, uint8_t number, Routine::Body body);
  ~InterruptHook() { machine_.SetVector(number_, previous_); }

  FarPtr Previous() const { return previous_; }

 private:
  Machine& machine_;
  uint8_t number_;
  FarPtr previous_;
  Routine routine_;
};

// Runs after every slice. This is where sound and pictures go out to the host and keys come in. `busy`
// tells whether the hook has work left that only a later slice finishes (a picture that has to wait its
// turn, say); while it does, the machine does not rest.
class SliceHook {
 public:
  SliceHook(Machine& machine, std::function<void()> body, std::function<bool()> busy = nullptr);
  ~SliceHook();
  SliceHook(const SliceHook&) = delete;
  SliceHook& operator=(const SliceHook&) = delete;

 private:
  friend class Machine;

  Machine& machine_;
  std::function<void()> body_;
  std::function<bool()> busy_;
};

}  // namespace sonvexa
