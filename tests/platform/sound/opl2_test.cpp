#include "platform/sound/fm_chips.h"

#include <gmock/gmock.h>

#include "platform/pc/machine.h"
#include "tests/support/fake_host.h"

namespace sonvexa {
namespace {

class Opl2Test : public testing::Test {
 protected:
  Opl2Test() { fm_.AttachBoth(machine_.Ports, opl::AddressPort); }

  void Set(uint8_t reg, uint8_t value) {
    machine_.Out(opl::AddressPort, reg);
    machine_.Out(opl::DataPort, value);
  }
  uint8_t Status() { return machine_.In(opl::AddressPort) & 0xE0; }

  test::FakeClock clock_;
  Machine machine_{clock_};
  MixBus bus_;
  FmChips fm_{machine_.Time, bus_, 4, FmChips::Chips::One};
};

TEST_F(Opl2Test, TimerOneRunsOutAfterItsSteps) {
  Set(0x04, 0x60);
  Set(0x04, 0x80);
  EXPECT_EQ(Status(), 0x00);
  Set(0x02, 0xFF);
  Set(0x04, 0x21);
  EXPECT_EQ(Status(), 0x00) << "80 us have not passed";
  machine_.Spend(ToClocks(std::chrono::microseconds(80)));
  EXPECT_EQ(Status(), 0xC0);
  Set(0x04, 0x60);
  Set(0x04, 0x80);
  EXPECT_EQ(Status(), 0x00);
}

TEST_F(Opl2Test, MaskedTimerSetsNoFlagAndTimerTwoIsFourTimesSlower) {
  Set(0x02, 0xF0);  // 16 steps of 80 us
  Set(0x03, 0xFC);  // 4 steps of 320 us
  Set(0x04, 0x80);
  Set(0x04, 0x42);  // timer 1 masked, timer 2 runs
  machine_.Spend(ToClocks(std::chrono::microseconds(1270)));
  EXPECT_EQ(Status(), 0x00);
  machine_.Spend(ToClocks(std::chrono::microseconds(20)));
  EXPECT_EQ(Status(), 0xA0);
}

}  // namespace
}  // namespace sonvexa
