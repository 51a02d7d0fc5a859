// A software interrupt whose number is known only at run time, with the registers in a record.
#pragma once

#include <cstdint>

#include "platform/pc/machine.h"
#include "platform/pc/register_set.h"

namespace sonvexa {

constexpr uint8_t DosVector = 0x21;

// Interrupts are enabled after the call, also when the caller had them off, and the record's Flags
// come back with the interrupt flag set. Nothing is reported: the caller reads the carry flag.
void CallInterrupt(Machine& machine, uint8_t int_no, RegisterSet& regs);

inline void CallDos(Machine& machine, RegisterSet& regs) { CallInterrupt(machine, DosVector, regs); }

}  // namespace sonvexa
