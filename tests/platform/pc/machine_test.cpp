/*
 * Checks how the machine keeps time: its BIOS tick, the timer and interrupt controller programmed
 * through ports, and the pace it holds against a host clock. Interrupts are observed through
 * InterruptHook handlers, which send an end of interrupt so that the controller can serve their
 * line again. The later tests use clocks that control or record sleeping, to show when a waiting
 * machine rests for long and what cuts that rest short.
 */
#include "platform/pc/machine.h"

#include <gmock/gmock.h>

#include <optional>

#include "platform/pc/bios_data.h"
#include "tests/support/fake_host.h"

namespace sonvexa {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;

class MachineTest : public testing::Test {
 protected:
  void SetTimerPeriod(uint16_t divisor) {
    machine_.Out(pit::ControlPort, pit::Channel0SquareWave);
    machine_.Out(pit::Channel0Port, LowByte(divisor));
    machine_.Out(pit::Channel0Port, HighByte(divisor));
  }
  void EndInterrupt() { machine_.Out(pic::MasterCommandPort, pic::EndOfInterrupt); }

  test::FakeClock clock_;
  Machine machine_{clock_};
};

TEST_F(MachineTest, BiosClockTicks18TimesASecond) {
  // The PC's default timer period of 65536 clocks at about 1.193 MHz gives 18.2 ticks a second,
  // hence 182 in ten seconds.
  machine_.Delay(ToClocks(10s));
  EXPECT_EQ(machine_.Memory.Long(bios_data::TickCount), 182U);
}

TEST_F(MachineTest, TimerInterruptsDoNotDriftHoweverLongTheHandlerTakes) {
  int interrupts = 0;
  const InterruptHook hook(machine_, TimerVector, [&](RegisterSet&) {
    // The handler's cost varies from 0 to 39 clocks, below the period of 54; timing the next
    // interrupt from the handler's end would lose some of the 20,000.
    machine_.Spend(Clocks{++interrupts % 40});
    EndInterrupt();
  });
  SetTimerPeriod(54);
  machine_.Delay(Clocks{54 * 20'000});
  EXPECT_EQ(interrupts, 20'000);
}

TEST_F(MachineTest, HandlerSlowerThanItsPeriodDoesNotStarveTheProgram) {
  const InterruptHook hook(machine_, TimerVector, [&](RegisterSet&) {
    machine_.Spend(Clocks{200});
    EndInterrupt();
  });
  SetTimerPeriod(27);
  // A call costs 200 clocks against a period of 27, so a new request is due whenever one ends;
  // Idle must still return within two slices.
  machine_.Idle();
  EXPECT_LT(machine_.Now(), 2 * Machine::SliceLength);
}

TEST_F(MachineTest, RequestsWaitForFlagAndMaskAndAreServedByPriority) {
  std::vector<int> served;
  const auto handler = [&](int irq) {
    return [&, irq](RegisterSet&) {
      served.push_back(irq);
      // IRQ 8 to 15 pass through the slave chip, so both chips need the end of interrupt.
      if (irq >= pic::LinesPerChip) machine_.Out(pic::SlaveCommandPort, pic::EndOfInterrupt);
      EndInterrupt();
    };
  };
  const InterruptHook irq5(machine_, 0x0D, handler(5));
  const InterruptHook irq7(machine_, 0x0F, handler(7));
  const InterruptHook irq10(machine_, 0x72, handler(10));

  machine_.DisableInterrupts();
  // Bit 5 masks IRQ 5, which stays pending when interrupts are enabled.
  machine_.Out(pic::MasterMaskPort, 0b0010'0000);
  machine_.Out(pic::SlaveMaskPort, 0);
  for (const int irq : {7, 5, 10}) machine_.Pic.Raise(irq);
  machine_.Idle();
  EXPECT_THAT(served, ElementsAre());

  machine_.EnableInterrupts();
  EXPECT_THAT(served, ElementsAre(10, 7));

  machine_.Out(pic::MasterMaskPort, 0);
  machine_.Idle();
  EXPECT_THAT(served, ElementsAre(10, 7, 5));
}

// A host whose time passes only while the machine sleeps, or when a test says so.
struct SteppedClock final : HostClock {
  // A positive lead means that the machine is ahead of the host.
  std::chrono::nanoseconds Lead(std::chrono::nanoseconds machine_time) override { return machine_time - Now; }
  void Sleep(std::chrono::nanoseconds duration) override { Now += Interrupted ? 0ns : duration; }

  std::chrono::nanoseconds Now{};
  bool Interrupted = false;
};

TEST(MachinePaceTest, KeepsStepWithTheHost) {
  SteppedClock clock;
  Machine machine(clock);
  const auto lead_ms = [&] { return (ToNanoseconds(machine.Now()) - clock.Now) / 1ms; };

  machine.Delay(ToClocks(1s));
  EXPECT_EQ(lead_ms(), 0);

  clock.Now += 90ms;
  machine.CatchUp();
  EXPECT_NEAR(lead_ms(), 10, 10);

  clock.Interrupted = true;
  // Sleeps now end with no time gone by; the machine must not run further ahead with each of the
  // 100 waits.
  for (int key = 0; key < 100; ++key) machine.Idle();
  EXPECT_LE(lead_ms(), 40);
}

using test::KeyLaterClock;

TEST(MachineRestTest, AQuietWaitSleepsUntilInputAndThenCatchesUp) {
  enum class Client : uint8_t { None, TimerHook, BusyHook, Sound };
  // Each client but None takes away one condition for a long rest: a hooked timer, a slice hook
  // that reports work, or a machine that is not quiet.
  for (const Client client : {Client::None, Client::TimerHook, Client::BusyHook, Client::Sound}) {
    KeyLaterClock clock;
    Machine machine(clock);
    machine.Quiet = [&] { return client != Client::Sound; };
    std::optional<InterruptHook> timer;
    if (client == Client::TimerHook) {
      timer.emplace(machine, TimerVector,
                    [&](RegisterSet&) { machine.Out(pic::MasterCommandPort, pic::EndOfInterrupt); });
    }
    const SliceHook busy(
        machine, [] {}, [&] { return client == Client::BusyHook; });
    machine.Idle();
    ASSERT_FALSE(clock.Sleeps.empty());
    if (client == Client::None) {
      EXPECT_THAT(clock.Sleeps, ElementsAre(std::chrono::nanoseconds::max())) << "no wake-up but the key";
      EXPECT_NEAR((ToNanoseconds(machine.Now()) - clock.Now) / 1ms, 0, 1) << "caught up at once";
      EXPECT_EQ(machine.Memory.Long(bios_data::TickCount), 182U) << "the ticks of the ten seconds";
    } else {
      EXPECT_LT(clock.Sleeps.back(), 21ms) << "a slice at most, for client " << static_cast<int>(client);
    }
  }
}

TEST(MachineRestTest, AChipsAlarmEndsTheRestAtItsTime) {
  KeyLaterClock clock;
  Machine machine(clock);
  machine.Quiet = [] { return true; };
  bool rang = false;
  Alarm block_end(machine.Time, [&] { rang = true; });
  // The alarm bounds the sleep, which would otherwise have no limit.
  block_end.SetAfter(ToClocks(2s));
  machine.Idle();
  ASSERT_EQ(clock.Sleeps.size(), 1U);
  EXPECT_NEAR(clock.Sleeps[0] / 1ms, 2000, 1) << "not until the key";
  EXPECT_TRUE(rang);
}

TEST(MachineRestTest, AQuietDelaySleepsOnceForItsLength) {
  KeyLaterClock clock;
  Machine machine(clock);
  machine.Quiet = [] { return true; };
  machine.Delay(ToClocks(3s));
  ASSERT_EQ(clock.Sleeps.size(), 1U);
  EXPECT_NEAR(clock.Sleeps[0] / 1ms, 3000, 1);
  EXPECT_NEAR(machine.Now() / ToClocks(1ms), 3000, 1);
}

}  // namespace
}  // namespace sonvexa
