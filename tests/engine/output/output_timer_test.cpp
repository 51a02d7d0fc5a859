/*
 * Runs the output timer on a simulated machine, first alone for its divisor arithmetic and handler
 * replacement, then under a Covox with a sequencer feeding it. The sequencer is attached before
 * output starts, and the tests then let machine time pass and look at port writes, the PIT period
 * and the BIOS tick count. Together they hold the timer to three duties: samples at the buffer's
 * rate, ticks at 150 Hz, and an undisturbed BIOS clock.
 */
#include "engine/output/output_timer.h"

#include <gmock/gmock.h>

#include "output_fixture.h"

namespace sonvexa {
namespace {

using namespace std::chrono_literals;

TEST(OutputTimerFitTest, GivesTheNearestRateOfADivisorWithinSixteenBits) {
  struct Case {
    uint16_t Asked, Fitted;
  };
  const Case cases[] = {
      {15'000, 14'914}, {22'000, 22'095}, {44'000, 44'191}, {15'909, 15'909},
      {150, 150},       {0, 18},          {1, 18},          {65'535, 62'798},
  };
  // The PIT clock of about 1.19 MHz is divided by a whole number and the rate is cut to an
  // integer: 15'000 needs 79.5, takes 80 and gives 14'914. Asking for 65'535 would be nearest to
  // divisor 18, but its rate of about 66'288 does not fit sixteen bits, so 19 is used.
  for (const Case c : cases) EXPECT_EQ(OutputTimer::FitTimerRate(c.Asked), c.Fitted) << c.Asked;
}

TEST(OutputTimerFitTest, SetsTheDivisorOfTheFittedRate) {
  test::FakeClock clock;
  Machine pc(clock);
  OutputTimer timer(pc);
  timer.SetTimerRate(15'000);
  EXPECT_EQ(timer.PitDivisor, 80);
  EXPECT_EQ(timer.TimerRate, 14'914);
  timer.SetTimerRate(0);
  EXPECT_EQ(timer.PitDivisor, OutputTimer::SlowestDivisor);
  timer.SetTickHandler(NoTickHandler, 150);
  timer.SetTimerRate(14'914);
  timer.RecomputeTickDivider();
  // 14'914 / 150 is 99.4, so the handler is due on every 99th interrupt. The interval depends on
  // both rates and is recomputed after they are set.
  EXPECT_EQ(timer.TickInterval, 99);
}

TEST(OutputTimerTickTest, AHandlerSetFromInsideTheTickTakesOverAfterIt) {
  test::FakeClock clock;
  Machine pc(clock);
  OutputTimer timer(pc);
  std::vector<int> calls;
  const auto second = [&] { calls.push_back(2); };
  timer.SetTickHandler(
      [&, alive = std::make_shared<int>(1)] {
        // This replaces the handler that is running now. Were its closure destroyed at once, the
        // shared pointer read on the next line would be gone.
        timer.SetTickHandler(second, 150);
        calls.push_back(*alive);  // the running handler is still whole
      },
      150);
  timer.CallTickHandler();
  timer.CallTickHandler();
  EXPECT_THAT(calls, testing::ElementsAre(1, 2));
}

class SampleTimingTest : public test::OutputTest {
 protected:
  void SetUp() override {
    pc_.Ports.Attach(covox_, 0x378);
    output_.SelectDevice(&Device(3));
  }

  test::PortRecorder covox_;
};

TEST_F(SampleTimingTest, PlaysEveryFrameAtItsRateWhileTheBiosClockKeepsItsPace) {
  const FarPtr bios_timer = pc_.Vector(TimerVector);
  test::FakeSequencer sequencer(15'909, 318);
  sequencer.SetFrame(test::GroupFrame(0x1000, 0x1000));
  sequencer.Attach(output_);
  // Attach has already ticked three times to fill the buffers; those do not count as played time.
  const int ticks_ahead = sequencer.Ticks;
  output_.StartOutput();
  pc_.Delay(ToClocks(10s));

  EXPECT_NEAR(covox_.Writes[0x378].size(), 159'090, 200);
  // 1000h + 1000h is 2000h, whose high byte 20h plus 80h gives A0h.
  EXPECT_THAT(covox_.Writes[0x378], testing::Each(0xA0));
  EXPECT_NEAR(sequencer.Ticks - ticks_ahead, 1500, 2);
  EXPECT_NEAR(BiosTicks(), 182, 1);
  EXPECT_EQ(output_.Queue.UnderrunCount, 0);
  EXPECT_NE(pc_.Vector(TimerVector), bios_timer);

  output_.StopOutput();
  // Stopping must hand back the old interrupt vector and the full period of 65'536, or the BIOS
  // clock would run wrong afterwards.
  EXPECT_EQ(pc_.Vector(TimerVector), bios_timer);
  EXPECT_EQ(pc_.Pit.Channel0Period(), Clocks{65'536});
}

TEST_F(SampleTimingTest, ABufferAtAnotherRateRestartsTheTimerBeforeItsFirstFrame) {
  test::FakeSequencer sequencer(22'095, 441);
  sequencer.Attach(output_);
  Clocks period_at_first_sample{};
  struct FirstWrite final : PortDevice {
    std::function<void()> Seen;
    void Write(uint16_t, uint8_t) override {
      if (Seen) Seen();
      // Cleared after the first write, so later samples cannot overwrite the period that was
      // noted.
      Seen = nullptr;
    }
  } first;
  first.Seen = [&] { period_at_first_sample = pc_.Pit.Channel0Period(); };
  pc_.Ports.Attach(first, 0x378);
  output_.StartOutput();
  pc_.Delay(ToClocks(100ms));
  // 54 is the divisor of 22'095 Hz; a period still belonging to another rate would show the
  // restart came too late.
  EXPECT_EQ(period_at_first_sample, Clocks{54});
  output_.StopOutput();
}

TEST_F(SampleTimingTest, AnEmptyQueueDropsTheTimerToTheTickRateUntilBuffersCome) {
  test::FakeSequencer sequencer(15'909, 318);
  sequencer.Attach(output_);
  output_.StartOutput();
  pc_.Delay(ToClocks(200ms));
  EXPECT_EQ(pc_.Pit.Channel0Period(), Clocks{75});

  sequencer.Paused = true;
  // The three buffers filled ahead hold 20 ms each, so they run dry well within this time. The
  // timer then falls to 150 Hz, divisor 7954, which keeps the ticks coming that can end the pause.
  pc_.Delay(ToClocks(200ms));
  EXPECT_EQ(pc_.Pit.Channel0Period(), Clocks{7954});
  EXPECT_TRUE(output_.Queue.OutputIdle);
  EXPECT_GT(output_.Queue.UnderrunCount, 0);
  const uint32_t ticks_before = BiosTicks();
  const size_t written = covox_.Writes[0x378].size();
  pc_.Delay(ToClocks(1s));
  EXPECT_NEAR(BiosTicks() - ticks_before, 18, 1);
  EXPECT_EQ(covox_.Writes[0x378].size(), written);

  sequencer.Paused = false;
  pc_.Delay(ToClocks(100ms));
  EXPECT_EQ(pc_.Pit.Channel0Period(), Clocks{75});
  EXPECT_FALSE(output_.Queue.OutputIdle);
  output_.StopOutput();
}

TEST_F(SampleTimingTest, SelectingWhileOutputRunsMovesOutputToTheNewDevice) {
  test::PortRecorder other_port;
  pc_.Ports.Attach(other_port, 0x278);
  // Both sides leave 378h, so that any further write there could come just from the old device.
  output_.Settings.CovoxLeftPort = 0x278;
  output_.Settings.CovoxRightPort = 0x278;
  test::FakeSequencer sequencer(15'909, 318);
  sequencer.Attach(output_);
  output_.StartOutput();
  pc_.Delay(ToClocks(100ms));
  const size_t mono_writes = covox_.Writes[0x378].size();
  EXPECT_GT(mono_writes, 0U);

  output_.SelectDevice(&Device(4));
  EXPECT_TRUE(output_.OutputRunning());
  pc_.Delay(ToClocks(100ms));
  EXPECT_EQ(covox_.Writes[0x378].size(), mono_writes);
  EXPECT_GT(other_port.Writes[0x278].size(), 1000U);

  output_.StopOutput();
  output_.SelectDevice(&Device(3));
  // Selecting a device while output is stopped must not start it.
  EXPECT_FALSE(output_.OutputRunning());
}

}  // namespace
}  // namespace sonvexa
