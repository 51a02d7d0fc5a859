#include "toolbox/int_call.h"

namespace sonvexa {

void CallInterrupt(Machine& machine, uint8_t int_no, RegisterSet& regs) {
  machine.Interrupt(int_no, regs);
  machine.EnableInterrupts();
  regs.Flags = WithBit(regs.Flags, RegisterSet::InterruptFlag, true);
}

}  // namespace sonvexa
