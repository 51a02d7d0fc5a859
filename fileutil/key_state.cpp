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
  if (!BufferHoldsKey(machine)) machine.Idle();
  return BufferHoldsKey(machine);
}

}  // namespace sonvexa
