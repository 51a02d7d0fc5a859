/*
 * Exercises the device that writes samples to a file when polled, not from a sample interrupt.
 * Each poll looks at the BIOS tick count to decide whether to fetch buffers, and every fetch also
 * ticks the sequencer, so its tick count shows how many fetches were made. Bytes gather in a
 * buffer that goes to the file when the next block does not fit or when output ends. An in-memory
 * file stands in for DOS, counting creations and returning the errors a test sets.
 */
#include "engine/output/raw_file_device.h"

#include <gmock/gmock.h>

#include "output_fixture.h"

namespace sonvexa {
namespace {

using namespace std::chrono_literals;
using testing::Each;

class RawFileDeviceTest : public test::OutputTest {
 protected:
  RawFileDevice& Raw() { return output_.RawFile(); }

  // Starts output with a sequencer whose buffers hold `frames` frames of the group sums given.
  test::FakeSequencer& Start(uint16_t frames, int16_t left = 0x1000, int16_t right = 0x0800) {
    // Output must be stopped before a second call: the assignment destroys the previous sequencer,
    // whose hooks stay in the output layer until Attach replaces them.
    sequencer_ = std::make_unique<test::FakeSequencer>(15'909, frames);
    sequencer_->SetFrame(test::GroupFrame(left, right));
    sequencer_->Attach(output_);
    output_.StartOutput();
    return *sequencer_;
  }

  // Polls every `interval` of machine time for `duration`.
  void PollFor(Clocks duration, Clocks interval) {
    const Clocks end = pc_.Now() + duration;
    while (pc_.Now() < end) {
      // Time passes before the poll, so the first poll comes one interval after the start and the
      // last may fall slightly past the end.
      pc_.Delay(interval);
      output_.PollDevice();
    }
  }

  std::unique_ptr<test::FakeSequencer> sequencer_;
};

TEST_F(RawFileDeviceTest, WritesFiftyBuffersASecondWhateverThePollRate) {
  output_.Settings.RawFileName = "SONG.RAW";
  output_.Settings.MonoOutputFilter = true;  // not on the raw file
  // Even the longest interval is shorter than a BIOS tick of about 55 ms, so no tick goes by
  // without a poll.
  for (const auto interval : {ToClocks(1ms), ToClocks(20ms), ToClocks(50ms)}) {
    test::FakeSequencer& sequencer = Start(318);
    const int ticks = sequencer.Ticks;
    PollFor(ToClocks(10s), interval);
    EXPECT_NEAR(sequencer.Ticks - ticks, 506, 6);
    output_.StopOutput();
    EXPECT_EQ(raw_file_.OpenName, "SONG.RAW");
    EXPECT_NEAR(raw_file_.Bytes.size(), 506 * 318, 6 * 318);
    EXPECT_EQ(raw_file_.Bytes.size() % 318, 0U);
    // 1000h + 800h is 1800h, which becomes 18h + 80h = 98h; the filter would have altered the
    // first bytes.
    EXPECT_THAT(raw_file_.Bytes, Each(0x98));
    EXPECT_EQ(output_.Queue.UnderrunCount, 0);
  }
}

TEST_F(RawFileDeviceTest, TwoPollsInOneBiosTickFetchOnce) {
  test::FakeSequencer& sequencer = Start(318);
  PollFor(ToClocks(1s), ToClocks(10ms));
  const uint32_t bios_tick = BiosTicks();
  // Waits for a tick to begin, so that both polls below surely fall in the same one.
  pc_.IdleUntil([&] { return BiosTicks() != bios_tick; });
  output_.PollDevice();
  const int ticks = sequencer.Ticks;
  output_.PollDevice();
  EXPECT_EQ(sequencer.Ticks, ticks);
}

TEST_F(RawFileDeviceTest, AFullBufferGoesToTheFileBeforeTheNextOne) {
  test::FakeSequencer& sequencer = Start(880);
  // Attach made three ticks, so the loop ends at the second fetch.
  while (sequencer.Ticks < 5) {
    pc_.Delay(ToClocks(1ms));
    output_.PollDevice();
  }
  // One fetch and tick each BIOS tick at first: the second 880 frames do not fit behind the first.
  EXPECT_EQ(raw_file_.Bytes.size(), 880U);
  output_.StopOutput();
  EXPECT_EQ(raw_file_.Bytes.size(), 2 * 880U);
}

TEST_F(RawFileDeviceTest, FourEmptyFetchesWriteTheTailOnce) {
  test::FakeSequencer& sequencer = Start(318);
  PollFor(ToClocks(100ms), ToClocks(10ms));
  sequencer.Paused = true;
  size_t written = 0;
  bool answer = true;
  // Polls the device directly, because its answer tells when it has given up waiting and written
  // the rest.
  while (answer) {
    pc_.Delay(ToClocks(10ms));
    answer = Raw().RawFilePoll();
    written = raw_file_.Bytes.size();
  }
  EXPECT_GT(written, 0U);
  EXPECT_EQ(written % 318, 0U);
  PollFor(ToClocks(1s), ToClocks(10ms));
  EXPECT_EQ(raw_file_.Bytes.size(), written);
  EXPECT_EQ(raw_file_.Creates, 1);
}

TEST_F(RawFileDeviceTest, ADiskFileKeepsItsContentsAcrossARestart) {
  test::FakeSequencer& sequencer = Start(318);
  PollFor(ToClocks(1s), ToClocks(10ms));
  // The buffers keep 318 frames, so the byte count still follows the number of buffers, about 50
  // in each second.
  sequencer.SetRate(22'095);
  PollFor(ToClocks(1s), ToClocks(10ms));
  output_.StopOutput();
  EXPECT_EQ(raw_file_.Creates, 1);
  EXPECT_NEAR(raw_file_.Bytes.size(), 101 * 318, 3 * 318);
  EXPECT_EQ(output_.Timer.TimerRate, 22'095);
}

TEST_F(RawFileDeviceTest, ACharacterDeviceIsOpenedAnewAtEachRate) {
  raw_file_.ActsAsDevice = true;
  test::FakeSequencer& sequencer = Start(318);
  PollFor(ToClocks(200ms), ToClocks(10ms));
  EXPECT_EQ(raw_file_.DeviceRate, 15'909);
  sequencer.SetRate(22'095);
  PollFor(ToClocks(200ms), ToClocks(10ms));
  EXPECT_EQ(raw_file_.DeviceRate, 22'095);
  // At the start, at the rate of the first buffer, and at the new rate.
  EXPECT_EQ(raw_file_.Creates, 3);
  output_.StopOutput();
  EXPECT_FALSE(raw_file_.IsOpen);
}

TEST_F(RawFileDeviceTest, AFileThatCannotBeWrittenIsReported) {
  raw_file_.CreateError = 5;  // access denied
  Start(318);
  PollFor(ToClocks(200ms), ToClocks(10ms));
  output_.StopOutput();
  // The error is kept and can still be asked for after output has stopped.
  EXPECT_EQ(Raw().FileError(), 5);

  raw_file_.CreateError = 0;
  raw_file_.WriteError = 39;  // disk full
  Start(318);
  // A new start clears the error of the last run. Creation succeeds this time, so the failure can
  // come from writing alone.
  EXPECT_EQ(Raw().FileError(), 0);
  PollFor(ToClocks(200ms), ToClocks(10ms));
  output_.StopOutput();
  EXPECT_EQ(Raw().FileError(), 39);
}

}  // namespace
}  // namespace sonvexa
