#include "platform/pc/keyboard_bios.h"

#include "platform/pc/key_words.h"
#include "platform/pc/program_end.h"

namespace sonvexa {
namespace {

// Exit codes of programs ended by a signal, as a shell reports them.
constexpr int SignalExitBase = 128;

FarPtr InBuffer(uint16_t offset) { return {bios_data::Segment, offset}; }

}  // namespace

KeyboardBios::KeyboardBios(Machine& machine, HostTerminal& terminal, MouseDriver& mouse)
    : machine_(machine),
      terminal_(terminal),
      mouse_(mouse),
      hook_(machine, KeyboardVector, [this](RegisterSet& regs) { Call(regs); }),
      // The machine rests only after a slice that brought nothing in, so that the program sees what
      // came before the next sleep.
      pump_(
          machine,
          [this] {
            took_input_ = false;
            Pump(true);
          },
          [this] { return held_mouse_ || took_input_; }) {
  machine_.TakeInput = [this] { Pump(); };
  RealMemory& memory = machine_.Memory;
  if (memory.Word(bios_data::KeyBufferStart) == 0) {
    memory.SetWord(bios_data::KeyBufferStart, bios_data::KeyBufferFirst);
    memory.SetWord(bios_data::KeyBufferEnd, bios_data::KeyBufferLast);
    memory.SetWord(bios_data::KeyBufferHead, bios_data::KeyBufferFirst);
    memory.SetWord(bios_data::KeyBufferTail, bios_data::KeyBufferFirst);
  }
}

bool KeyboardBios::Empty() const {
  return machine_.Memory.Word(bios_data::KeyBufferHead) == machine_.Memory.Word(bios_data::KeyBufferTail);
}

uint16_t KeyboardBios::Front() const {
  return machine_.Memory.Word(InBuffer(machine_.Memory.Word(bios_data::KeyBufferHead)));
}

void KeyboardBios::Take() {
  RealMemory& memory = machine_.Memory;
  uint16_t head = memory.Word(bios_data::KeyBufferHead) + 2;
  if (head >= memory.Word(bios_data::KeyBufferEnd)) head = memory.Word(bios_data::KeyBufferStart);
  memory.SetWord(bios_data::KeyBufferHead, head);
}

bool KeyboardBios::Store(uint16_t word) {
  RealMemory& memory = machine_.Memory;
  const uint16_t tail = memory.Word(bios_data::KeyBufferTail);
  uint16_t next = tail + 2;
  if (next >= memory.Word(bios_data::KeyBufferEnd)) next = memory.Word(bios_data::KeyBufferStart);
  if (next == memory.Word(bios_data::KeyBufferHead)) return false;
  memory.SetWord(InBuffer(tail), word);
  memory.SetWord(bios_data::KeyBufferTail, next);
  return true;
}

void KeyboardBios::Pump(bool slice) {
  // Once only: what the program does on its way out (closing files, giving the screen back) runs the
  // machine too, and must not be cut short again.
  if (const int signal = terminal_.EndSignal(); signal != 0 && !signal_ended_) {
    signal_ended_ = true;
    Halt(static_cast<uint8_t>(SignalExitBase + signal));
  }
  while (!waiting_.empty() && Store(waiting_.front())) waiting_.pop_front();
  // A terminal reports a click's press and release together. Each change of the buttons gets a slice of
  // its own, so that a program that looks at the held button sees the click, and one that looks at the
  // pointer after a release finds it where the release was. Keys after a change wait behind it.
  if (held_mouse_) {
    if (!slice) return;
    took_input_ = true;
    mouse_.Update(*held_mouse_);
    held_mouse_.reset();
    slice = false;
  }
  while (const std::optional<TerminalEvent> event = terminal_.Poll()) {
    took_input_ = true;
    if (const auto* mouse = std::get_if<TerminalMouse>(&*event)) {
      if (mouse->Buttons == mouse_.Buttons()) {
        mouse_.Update(*mouse);
        continue;
      }
      held_mouse_ = *mouse;
      return Pump(slice);
    }
    const auto& key = std::get<TerminalKey>(*event);
    if (key.Name == Key::Function && key.Function == 12 && key.Modifiers == 0) {
      const uint8_t flags = ShiftFlags();
      machine_.Memory.SetByte(bios_data::ShiftFlags, WithBit(flags, bios_data::NumLockBit, !NumLock()));
      continue;
    }
    const std::optional<uint16_t> word = BiosKeyWord(key);
    if (!word) continue;
    if (!waiting_.empty() || !Store(*word)) waiting_.push_back(*word);
  }
}

uint16_t KeyboardBios::ReadKey() {
  for (;;) {
    Pump();
    if (!Empty()) {
      const uint16_t word = Front();
      Take();
      return word;
    }
    if (terminal_.InputEnded() && waiting_.empty()) Halt(BreakExitCode);
    machine_.Idle();
  }
}

std::optional<uint16_t> KeyboardBios::PeekKey(Clocks at_most) {
  Pump();
  if (Empty()) {
    machine_.Idle(at_most);
    Pump();
  }
  if (Empty()) return std::nullopt;
  return Front();
}

void KeyboardBios::Call(RegisterSet& regs) {
  switch (regs.AH()) {
    case 0x00:
    case 0x10: regs.AX = ReadKey(); break;
    case 0x01:
    case 0x11:
      // A program may look between pieces of work: the look idles a slice at most.
      if (const std::optional<uint16_t> word = PeekKey(Machine::SliceLength)) {
        regs.AX = *word;
        regs.SetZero(false);
      } else {
        regs.SetZero(true);
      }
      break;
    case 0x02:
    case 0x12: regs.SetAL(ShiftFlags()); break;
    default: break;
  }
}

}  // namespace sonvexa
