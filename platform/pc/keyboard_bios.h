// The BIOS keyboard (int 16h) and its buffer in the BIOS data area, fed by the terminal's keys after every
// slice, and whenever the machine is asked to take its input (see `Machine::TakeInput`). Programs that
// look at the buffer's head and tail themselves see the keys there too.
//
// Terminals do not report Num Lock, so F12 toggles it. A mouse report goes to the mouse driver. When the
// host asks the program to end (hang-up, termination), the next slice ends it.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>

#include "platform/host/host_terminal.h"
#include "platform/pc/bios_data.h"
#include "platform/pc/machine.h"
#include "platform/pc/mouse_driver.h"

namespace sonvexa {

constexpr uint8_t KeyboardVector = 0x16;

class KeyboardBios {
 public:
  KeyboardBios(Machine& machine, HostTerminal& terminal, MouseDriver& mouse);
  ~KeyboardBios() { machine_.TakeInput = nullptr; }
  KeyboardBios(const KeyboardBios&) = delete;
  KeyboardBios& operator=(const KeyboardBios&) = delete;

  // Waits for a key and takes it. After the end of input there is none to wait for: the program ends
  // with exit code 255.
  uint16_t ReadKey();
  // The key that waits, left in the buffer. An empty look lets the machine idle for `at_most`: a slice
  // for a look between pieces of work, which go on also while the machine rests; Clocks::max() only
  // for a loop that does nothing but wait for input, which then sleeps until input comes.
  std::optional<uint16_t> PeekKey(Clocks at_most);
  uint8_t ShiftFlags() const { return machine_.Memory.Byte(bios_data::ShiftFlags); }
  bool NumLock() const { return Bit(ShiftFlags(), bios_data::NumLockBit); }

  // Takes what the terminal has into the buffer now. A change of the mouse buttons waits for a slice.
  void Pump(bool slice = false);

 private:
  bool Empty() const;
  uint16_t Front() const;
  void Take();
  bool Store(uint16_t word);
  void Call(RegisterSet& regs);

  Machine& machine_;
  HostTerminal& terminal_;
  MouseDriver& mouse_;
  std::deque<uint16_t> waiting_;             // keys that did not fit into the buffer yet
  std::optional<TerminalMouse> held_mouse_;  // a change of the buttons for the next slice
  bool signal_ended_ = false;                // a signal has ended the program
  bool took_input_ = false;                  // the last slice brought input in
  InterruptHook hook_;
  SliceHook pump_;
};

}  // namespace sonvexa
