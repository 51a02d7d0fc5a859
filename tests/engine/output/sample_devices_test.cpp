/*
 * Plays constant signals on the sample devices and checks the bytes that reach their ports. One
 * recorder listens on the speaker, Covox and AdLib ports, while a small DSP is added where a Sound
 * Blaster is wanted. The play helper selects a device, runs it for 50 ms and separates what was
 * written during play from what was written on stopping. Constant frames make the expected byte
 * easy to work out, so a wrong mix, side or filter shows at once.
 */
#include "engine/output/sample_devices.h"

#include <gmock/gmock.h>

#include "fake_sound_blaster.h"
#include "output_fixture.h"

namespace sonvexa {
namespace {

using namespace std::chrono_literals;
using testing::Each;
using testing::ElementsAre;

class SampleDevicesTest : public test::OutputTest {
 protected:
  void SetUp() override {
    for (const uint16_t port : {0x42, 0x61, 0x378, 0x278, 0x388, 0x389}) pc_.Ports.Attach(ports_, port);
    output_.Settings.CovoxRightPort = 0x278;
  }

  // Plays 50 ms of frames with the group sums `left` and `right` on a device, and keeps what it wrote
  // while it played.
  void Play(uint16_t number, int16_t left, int16_t right) {
    output_.SelectDevice(&Device(number));
    test::FakeSequencer sequencer(15'909, 318);
    sequencer.SetFrame(test::GroupFrame(left, right));
    sequencer.Attach(output_);
    output_.StartOutput();
    // Drops what starting wrote, so set-up bytes do not mix with samples.
    ports_.Writes.clear();
    pc_.Delay(ToClocks(50ms));
    played_ = ports_.Writes;
    // From here the recorder gathers just the writes of stopping, which WrittenAtStop returns.
    ports_.Writes.clear();
    output_.StopOutput();
  }

  std::vector<uint8_t>& Written(uint16_t port) { return played_[port]; }
  std::vector<uint8_t>& WrittenAtStop(uint16_t port) { return ports_.Writes[port]; }

  test::PortRecorder ports_;
  std::map<uint16_t, std::vector<uint8_t>> played_;
};

TEST_F(SampleDevicesTest, SilenceIsTheMiddleOfEveryDevice) {
  Play(3, 0, 0);
  EXPECT_THAT(Written(0x378), Each(0x80));
  // 50 ms at 15'909 Hz is about 795 samples.
  EXPECT_GT(Written(0x378).size(), 700U);

  Play(2, 0, 0);
  EXPECT_THAT(Written(0x389), Each(16));

  Play(1, 0, 0);
  // Silence is the unsigned byte 80h, hence entry 128.
  const uint8_t middle = dynamic_cast<PcSpeakerDevice&>(Device(1)).SpeakerTable()[128];
  EXPECT_EQ(middle, 21);  // divisor 75
  EXPECT_THAT(std::span(Written(0x42)).subspan(1), Each(middle));
}

TEST_F(SampleDevicesTest, StereoCovoxPutsEachVoiceGroupOnItsOwnPort) {
  Play(4, 0x7FFF, 0);
  EXPECT_THAT(Written(0x378), Each(0xFF));
  EXPECT_THAT(Written(0x278), Each(0x80));
  EXPECT_EQ(Written(0x378).size(), Written(0x278).size());

  output_.Settings.MonoOutputFilter = true;
  Play(5, 0x1000, -0x0800);  // left 1000h + 400h, right -800h + 400h
  EXPECT_THAT(Written(0x378), Each(0x94));
  // -800h + 400h is -400h, whose high byte FCh plus 80h wraps to 7Ch. The filter is switched on,
  // yet the steady values show that the stereo path skips it.
  EXPECT_THAT(Written(0x278), Each(0x7C));
}

TEST_F(SampleDevicesTest, TheFilterShapesOnlyTheMonoPaths) {
  output_.Settings.MonoOutputFilter = true;
  Play(3, 0x1000, 0x1000);
  // A constant signal through the filter is not constant at first.
  EXPECT_NE(Written(0x378).front(), 0xA0);
  output_.Settings.MonoOutputFilter = false;
  Play(3, 0x1000, 0x1000);
  EXPECT_THAT(Written(0x378), Each(0xA0));
}

TEST_F(SampleDevicesTest, TheCovoxTakesTheLeftAndTheSoundBlasterTheRight) {
  test::FakeDsp dsp(pc_, 0x220);
  for (const uint16_t number : {12, 13, 14}) {
    ASSERT_TRUE(Device(number).Detect());
    // Detect has sent commands of its own; clearing them makes the list begin with those of this
    // run.
    dsp.Commands.clear();
    Play(number, 0x2000, -0x2000);
    // Version and speaker on first; then each frame is the direct output command and its byte.
    ASSERT_GT(dsp.Commands.size(), 100U);
    // The recorded list holds data bytes as well as commands, so the fourth entry is the first
    // sample. The right group is negative and must lie below 80h, while the Covox gets the
    // positive left group.
    EXPECT_THAT(std::span(dsp.Commands).first(4),
                ElementsAre(0xE1, dsp::SpeakerOn, dsp::DirectOutput, testing::Lt(0x80)));
    EXPECT_THAT(Written(0x378), Each(testing::Gt(0x80))) << number;
    EXPECT_EQ(dsp.Commands.back(), dsp::SpeakerOff);
  }
}

TEST_F(SampleDevicesTest, WithoutASoundBlasterTheCovoxHalfStillPlays) {
  EXPECT_FALSE(Device(12).Detect());
  Play(12, 0x2000, -0x2000);
  // The DSP's waits run out on every sample, which slows the interrupts down but lets the program go on.
  EXPECT_GT(Written(0x378).size(), 200U);
  // The left group alone is doubled: 2000h becomes 4000h, and 40h + 80h is C0h.
  EXPECT_THAT(Written(0x378), Each(0xC0));
}

TEST_F(SampleDevicesTest, SpeakerPulsesShortenAsTheSampleRises) {
  auto& speaker = dynamic_cast<PcSpeakerDevice&>(Device(1));
  output_.Timer.SetTimerRate(15'000);
  // The table is worked out from the timer's divisor, so it must be rebuilt after the rate is set;
  // 15'000 gives divisor 80.
  speaker.BuildSpeakerTable();
  const auto& table = speaker.SpeakerTable();
  EXPECT_THAT(std::span(table).first(10), Each(45));
  EXPECT_EQ(table[10], 44);
  EXPECT_EQ(table[127], 23);
  EXPECT_EQ(table[128], 22);
  EXPECT_THAT(std::span(table).last(11), Each(1));
  // Equal neighbours are allowed, as at both ends of the table; a rise is not.
  EXPECT_TRUE(std::ranges::is_sorted(table, std::greater<>()));

  output_.Timer.SetTimerRate(1'000);
  speaker.BuildSpeakerTable();
  // A divisor of about 1193 would ask for longer pulses than one byte can hold, so entries are
  // kept between 1 and 255.
  EXPECT_EQ(table[0], 255);
  EXPECT_EQ(table[255], 1);
}

TEST_F(SampleDevicesTest, TheSpeakerRepeatsItsLastPulseWhileNoBufferComes) {
  output_.SelectDevice(&Device(1));
  test::FakeSequencer sequencer(15'909, 318);
  sequencer.SetFrame(test::GroupFrame(0x4000, 0x3000));
  sequencer.Attach(output_);
  output_.StartOutput();
  pc_.Delay(ToClocks(50ms));
  sequencer.Paused = true;
  // Long enough to play out the three buffers, about 60 ms, before the recorder is cleared.
  pc_.Delay(ToClocks(200ms));
  ports_.Writes.clear();
  pc_.Delay(ToClocks(100ms));
  const std::vector<uint8_t>& pulses = ports_.Writes[0x42];
  // Even at the tick rate of 150 Hz, 100 ms brings about 15 pulses.
  ASSERT_GT(pulses.size(), 10U);
  EXPECT_THAT(pulses, Each(pulses.front()));
  // 4000h + 3000h is positive, so its pulse is shorter than the 21 of silence.
  EXPECT_LT(pulses.front(), 21);
  output_.StopOutput();
  // Bits 0 and 1 of port 61h gate timer channel 2 and the speaker; both must be off at the end.
  EXPECT_EQ(ports_.Writes[0x61].back() & 3, 0);
}

TEST_F(SampleDevicesTest, AdlibSetsUpItsToneAndResetsAtTheEnd) {
  Play(2, 0x7FFF, 0x7FFF);
  EXPECT_THAT(Written(0x388), Each(0x43));
  // Full scale gives 31, against 16 for silence.
  EXPECT_THAT(Written(0x389), Each(31));
  // All 255 registers cleared.
  EXPECT_THAT(WrittenAtStop(0x389), Each(0));
  // Each register takes one write of its number to 388h and one zero to 389h.
  EXPECT_EQ(WrittenAtStop(0x388).size(), 255U);
}

}  // namespace
}  // namespace sonvexa
