#include "fileutil/key_state.h"

#include "platform/pc/bios_data.h"

namespace sonvexa {
namespace {

constexpr int NumLockBit = 5;

bool BufferHoldsKey(const Machine& machine) {
  return machine.Memory.Word(bios_data::KeyBufferHead) != machine.Memory.Word(bios_data::KeyBufferTail);
}

}  // namespace

bool NumLockOn(const Machine& machine) { return Bit(machine.Memory.Byte(bios_data::ShiftFlags), NumLockBit); }

bool KeyWaiting(Machine& machine) {
  machine.EnableInterrupts();
  // A key that ended the last wait is in the buffer before the look, not only after another slice:
  // the program acts on it that much sooner, and the sound that it changes is that much less ahead.
  const auto take_input = [&machine] {
    if (machine.TakeInput) machine.TakeInput();
  };
  take_input();
  if (!BufferHoldsKey(machine)) {
    machine.Idle(Machine::SliceLength);
    take_input();
  }
  return BufferHoldsKey(machine);
}

}  // namespace sonvexa
