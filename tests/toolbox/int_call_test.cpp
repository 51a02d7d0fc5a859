/*
 * Follows one register set through emulated interrupts: hooks on two vectors change it in place,
 * and the served list records which handler ran and in what order.
 */
#include "toolbox/int_call.h"

#include <gmock/gmock.h>

#include "tests/support/fake_host.h"

namespace sonvexa {
namespace {

TEST(IntCallTest, RegistersGoInAndComeBackWithInterruptsOn) {
  test::FakeClock clock;
  Machine machine(clock);
  std::vector<int> served;
  const InterruptHook dos(machine, 0x21, [&](RegisterSet& r) {
    served.push_back(0x21);
    if (r.AH() == 0x30) {
      r.AX = 0x0005;
      r.BX = 0xFF00;
    } else {
      r.SetCarry(true);
      r.AX = 2;
    }
  });
  const InterruptHook other(machine, 0x60, [&](RegisterSet& r) {
    served.push_back(0x60);
    r.DI = r.SI + 1;
  });

  RegisterSet regs{.AX = 0x3000, .SI = 41};
  // Interrupts are switched off first, so the later checks show that the call itself leaves them
  // enabled, both in the machine and in the returned flags.
  machine.DisableInterrupts();
  CallDos(machine, regs);
  EXPECT_EQ(regs.AX, 0x0005);
  EXPECT_EQ(regs.BX, 0xFF00);
  EXPECT_FALSE(regs.Carry());
  EXPECT_TRUE(machine.InterruptsEnabled());
  EXPECT_TRUE(Bit(regs.Flags, RegisterSet::InterruptFlag));

  CallInterrupt(machine, 0x60, regs);
  EXPECT_EQ(regs.DI, 42);
  regs.AX = 0x3D00;
  CallDos(machine, regs);
  EXPECT_TRUE(regs.Carry());
  EXPECT_THAT(served, testing::ElementsAre(0x21, 0x60, 0x21));
}

}  // namespace
}  // namespace sonvexa
