#include "engine/output/dma_devices.h"

#include <numeric>

#include <gmock/gmock.h>

#include "fake_sound_blaster.h"
#include "output_fixture.h"

namespace sonvexa {
namespace {

using namespace std::chrono_literals;

// A heap from 20000h to 30000h, so that its first block starts on a 64 KB boundary.
constexpr FarPtr HeapStart{0x2000, 0};
constexpr FarPtr HeapEnd{0x3000, 0};
constexpr uint32_t RingAt = 0x2'0000;

class DmaDevicesTest : public test::OutputTest {
 protected:
  void SetUp() override {
    output_.SetTickHandler(NoTickHandler, 150);
    heap_.Reset(HeapStart, HeapEnd);
    output_.AllocDmaRing(heap_);
    ASSERT_EQ(output_.Dma.RingLinear(), RingAt);
  }

  std::span<const uint8_t> Ring() const {
    return pc_.Memory.Bytes(FarPtr::FromLinear(RingAt), DmaOutput::RingSize);
  }

  // Plays `seconds` of buffers at the device's fit of `rate` with the group sums `left` and `right`.
  test::FakeSequencer& Play(uint16_t number, uint16_t rate, int16_t left, int16_t right) {
    output_.SelectDevice(&Device(number));
    const uint16_t fitted = Device(number).FitRate(rate);
    sequencer_ = std::make_unique<test::FakeSequencer>(fitted, fitted / 50);
    sequencer_->SetFrame(test::GroupFrame(left, right));
    sequencer_->Attach(output_);
    output_.RequestedRate = fitted;
    output_.StartOutput();
    return *sequencer_;
  }

  HeapManager heap_{pc_.Memory};
  test::FakeDsp dsp_{pc_, 0x220};
  test::FakeDma dma_{pc_};
  std::unique_ptr<test::FakeSequencer> sequencer_;
};

TEST_F(DmaDevicesTest, FitsRatesToTheTimeConstantsOfTheCard) {
  struct Case {
    uint16_t Version;
    uint16_t Number, Asked, Fitted;
  };
  const Case cases[] = {
      {0x0302, 8, 22'000, 22'222}, {0x0302, 8, 15'000, 14'925},  {0x0302, 8, 44'000, 43'478},
      {0x0302, 9, 22'000, 21'739}, {0x0302, 9, 15'000, 15'151},  {0x0105, 8, 44'000, 21'739},
      {0x0302, 8, 0, 4'000},       {0x0302, 8, 65'535, 62'500},  {0x0105, 8, 65'535, 21'739},
      {0x0302, 10, 0, 4'000},      {0x0302, 10, 65'535, 62'500},
  };
  for (const Case& c : cases) {
    test::FakeClock clock;
    Machine pc(clock);
    MemoryRawSampleFile file;
    SoundOutput output(pc, file);
    test::FakeDsp dsp(pc, 0x220);
    dsp.Version = c.Version;
    ASSERT_TRUE(output.DeviceByNumber(8)->Detect());
    EXPECT_EQ(output.DeviceByNumber(c.Number)->FitRate(c.Asked), c.Fitted) << c.Number << " " << c.Asked;
  }
}

TEST_F(DmaDevicesTest, TheStartSetsTheTimeConstantOfTheRate) {
  ASSERT_TRUE(Device(9).Detect());
  output_.RequestedRate = 18'000;
  output_.SelectDevice(&Device(8));
  output_.StartOutput();
  EXPECT_EQ(dsp_.TimeConstant, 200);
  EXPECT_EQ(pc_.Pit.Channel0Period(), Clocks{7954});
  output_.StopOutput();

  output_.SelectDevice(&Device(9));
  output_.StartOutput();
  EXPECT_EQ(dsp_.TimeConstant, 228);
  EXPECT_EQ(Device(9).FitRate(18'000), 17'857);
  // Once a stereo device has started, its fit keeps to the rates of SB Pro stereo.
  EXPECT_EQ(Device(9).FitRate(44'000), 21'739);
  output_.StopOutput();
}

TEST_F(DmaDevicesTest, TheRingKeepsWithinOne64KbPageAndGivesTheRestBack) {
  test::FakeClock clock;
  Machine pc(clock);
  HeapManager heap(pc.Memory);
  heap.Reset(FarPtr{0x1000, 0} + (0x1'0000 - 3'000), HeapEnd);
  const uint32_t free = heap.MemAvail();
  MemoryRawSampleFile file;
  SoundOutput output(pc, file);
  output.AllocDmaRing(heap);
  EXPECT_EQ(output.Dma.RingLinear(), 0x2'0000U);
  EXPECT_EQ(heap.MemAvail(), free - 3'504);
  // The gap below the ring is free heap again.
  EXPECT_EQ(heap.TryGetMem(3'000).Linear(), 0x2'0000U - 3'000);

  EXPECT_EQ(DmaOutput::RingPlace(0x1'0000), 0x1'0000U);
  EXPECT_EQ(DmaOutput::RingPlace(0x1'0000 - 3'500), 0x1'0000U - 3'500);
  EXPECT_EQ(DmaOutput::RingPlace(0x1'0000 - 3'499), 0x1'0000U);
  EXPECT_EQ(DmaOutput::RingPlace(0x2'FF00), 0x3'0000U);
  EXPECT_EQ(DmaOutput::RingPlace(0x2'F000), 0x2'F000U);
}

TEST_F(DmaDevicesTest, BlockEndsKeepTheChainGoingWithoutLosingABuffer) {
  ASSERT_TRUE(Device(8).Detect());
  test::FakeSequencer& sequencer = Play(8, 22'000, 0x1000, 0x0800);
  const FarPtr card_vector = pc_.Vector(0x0F);
  EXPECT_NE(card_vector, FarPtr{});
  // As the sequencer does once output has begun.
  pc_.Delay(ToClocks(100ms));
  output_.Queue.UnderrunCount = 0;
  pc_.Delay(ToClocks(9900ms));

  const uint32_t frames = std::accumulate(dsp_.Blocks.begin(), dsp_.Blocks.end(), 0U,
                                          [](uint32_t sum, uint16_t count) { return sum + count + 1; });
  // Each buffer of 444 frames gives 443 to the ring.
  // Each buffer of 1/50 s gives one frame fewer to the ring.
  const uint16_t per_buffer = Device(8).FitRate(22'000) / 50 - 1;
  EXPECT_NEAR(frames, per_buffer * 500, per_buffer * 3);
  EXPECT_NEAR(sequencer.Filled, 503, 3);
  EXPECT_NEAR(BiosTicks(), 182, 1);
  EXPECT_EQ(output_.Queue.UnderrunCount, 0);
  EXPECT_EQ(Ring()[0], 0x98);
  EXPECT_EQ(std::ranges::count(Ring(), 0x98), DmaOutput::RingSize);

  output_.StopOutput();
  EXPECT_NE(pc_.Vector(0x0F), card_vector);
  EXPECT_TRUE(Bit(pc_.In(pic::MasterMaskPort), 7));
}

TEST_F(DmaDevicesTest, StereoPairsBeginWithTheSideTheCardPlaysOnTheRight) {
  // Each (device, the first and second byte of a pair) for left 1000h and right -800h.
  struct Case {
    uint16_t Number;
    uint8_t First, Second;
  };
  const Case cases[] = {
      {9, 0x70, 0xA0},   // right -1000h, left 2000h
      {10, 0x7C, 0x94},  // right -800h + 400h, left 1000h + 400h
      {11, 0x8E, 0x82},  // left 800h + 600h, right -400h + 600h
  };
  ASSERT_TRUE(Device(9).Detect());
  for (const Case& c : cases) {
    Play(c.Number, 22'000, 0x1000, -0x0800);
    pc_.Delay(ToClocks(100ms));
    output_.StopOutput();
    EXPECT_EQ(Ring()[0], c.First) << c.Number;
    EXPECT_EQ(Ring()[1], c.Second) << c.Number;
    EXPECT_EQ(Ring()[100], c.First) << c.Number;
  }
}

TEST_F(DmaDevicesTest, AWrongIrqGivesChoppedSoundAndStillStops) {
  dsp_.RaisesIrq = false;
  Play(8, 22'000, 0, 0);
  pc_.Delay(ToClocks(2s));
  // The watchdog restarts a block every 21 ticks.
  EXPECT_NEAR(dsp_.Blocks.size(), 300 / 21, 2);
  const Clocks before = pc_.Now();
  output_.StopOutput();
  EXPECT_LE(pc_.Now() - before, ToClocks(1s) / 150 + Machine::SliceLength);
  EXPECT_FALSE(output_.OutputRunning());
}

TEST_F(DmaDevicesTest, AnyEndOfTheProgramPutsTimerAndVectorsBack) {
  const FarPtr timer = pc_.Vector(TimerVector);
  const FarPtr card = pc_.Vector(0x0F);
  {
    MemoryRawSampleFile file;
    SoundOutput output(pc_, file);
    output.AllocDmaRing(heap_);
    output.SetTickHandler(NoTickHandler, 150);
    output.SelectDevice(output.DeviceByNumber(8));
    output.StartOutput();
    pc_.Delay(ToClocks(100ms));
    EXPECT_NE(pc_.Vector(TimerVector), timer);
    EXPECT_NE(pc_.Vector(0x0F), card);
  }
  EXPECT_EQ(pc_.Vector(TimerVector), timer);
  EXPECT_EQ(pc_.Vector(0x0F), card);
  EXPECT_EQ(pc_.Pit.Channel0Period(), Clocks{65'536});
  const uint32_t ticks = BiosTicks();
  pc_.Delay(ToClocks(1s));
  EXPECT_NEAR(BiosTicks() - ticks, 18, 1);
}

TEST_F(DmaDevicesTest, AnIrqOfTheTimerOrKeyboardIsNotTaken) {
  const FarPtr timer = pc_.Vector(TimerVector);
  const FarPtr keyboard = pc_.Vector(0x09);
  for (const uint16_t irq : {0, 1, 300}) {
    output_.Settings.SbIrq = irq;
    Play(8, 22'000, 0, 0);
    pc_.Delay(ToClocks(300ms));
    EXPECT_EQ(pc_.Vector(0x09), keyboard) << irq;
    output_.StopOutput();
    EXPECT_EQ(pc_.Vector(TimerVector), timer) << irq;
  }
  EXPECT_NEAR(BiosTicks(), 16, 2);
}

TEST_F(DmaDevicesTest, NoCardStartsAndStops) {
  test::FakeClock clock;
  Machine pc(clock);
  MemoryRawSampleFile file;
  SoundOutput output(pc, file);
  HeapManager heap(pc.Memory);
  heap.Reset(HeapStart, HeapEnd);
  output.AllocDmaRing(heap);
  for (const uint16_t number : {8, 9, 10, 11}) EXPECT_FALSE(output.DeviceByNumber(number)->Detect());
  output.SelectDevice(output.DeviceByNumber(9));
  test::FakeSequencer sequencer(21'739, 434);
  sequencer.Attach(output);
  output.StartOutput();
  // Every DSP byte waits out its time limit with interrupts off, yet the clock, the tick and the stop go
  // on.
  pc.Delay(ToClocks(2s));
  // The time limits cost the clock some of its pace, never all of it.
  EXPECT_GT(pc.Memory.Long({0x40, 0x6C}), 27U);
  EXPECT_GT(sequencer.Ticks, 225);
  output.StopOutput();
  EXPECT_EQ(pc.Pit.Channel0Period(), Clocks{65'536});
}

}  // namespace
}  // namespace sonvexa
