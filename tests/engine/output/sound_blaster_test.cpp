/*
 * Checks how the Sound Blaster driver finds the card, tells its type and drives its DSP, mixer,
 * interrupt and DMA ports, all without hardware. A test attaches fakes to the ports of a simulated
 * PC, calls the driver, and compares the bytes that arrived, in their order, or the state the
 * driver kept. The tests that look at DSP commands assert detection first, since the driver must
 * know the port before it can send anything.
 */
#include "engine/output/sound_blaster.h"

#include <gmock/gmock.h>

#include "fake_sound_blaster.h"
#include "output_fixture.h"

namespace sonvexa {
namespace {

using testing::ElementsAre;

class SoundBlasterTest : public testing::Test {
 protected:
  // Later members are built from earlier ones, so their order matters. The driver reads settings_
  // after construction too: a test can set the port there just before it calls DetectSbBase.
  test::FakeClock clock_;
  Machine pc_{clock_};
  DeviceSettings settings_;
  SoundBlaster sb_{pc_, settings_};
};

TEST_F(SoundBlasterTest, SearchesThePortsInOrderAndKeepsTheOneThatAnswers) {
  test::PortRecorder resets;
  for (uint16_t base = 0x210; base <= 0x280; base += 0x10) pc_.Ports.Attach(resets, base + 6);
  // Attached after the recorder, the fake DSP is what answers at 0x246. The list below therefore
  // ends at 0x236; an entry from 0x256 up would mean that the search ran on past the card.
  test::FakeDsp dsp(pc_, 0x240);
  EXPECT_TRUE(sb_.DetectSbBase());
  EXPECT_EQ(settings_.SbBasePort, 0x240);
  std::vector<uint16_t> tried;
  for (const auto& [port, values] : resets.Writes) tried.push_back(port);
  EXPECT_THAT(tried, ElementsAre(0x216, 0x226, 0x236));
}

TEST_F(SoundBlasterTest, TriesOnlyAGivenPort) {
  test::FakeDsp dsp(pc_, 0x240);
  settings_.SbBasePort = 0x220;
  EXPECT_FALSE(sb_.DetectSbBase());
  EXPECT_EQ(settings_.SbBasePort, 0x220);
  EXPECT_FALSE(sb_.SbFound);
  settings_.SbBasePort = 0x240;
  EXPECT_TRUE(sb_.DetectSbBase());
}

TEST_F(SoundBlasterTest, NoCardCostsBoundedWaitsAndFindsNothing) {
  EXPECT_FALSE(sb_.DetectSbBase());
  sb_.SbSpeakerOn();
  EXPECT_FALSE(sb_.SpeakerOn);
  EXPECT_FALSE(sb_.IsSbPro());
  EXPECT_FALSE(sb_.IsSb16());
  const Clocks before = pc_.Now();
  sb_.DspWrite(dsp::Timeout, 0x10);
  EXPECT_FALSE(sb_.DspOk);
  EXPECT_LT(pc_.Now() - before, Clocks{2 * dsp::Timeout + 2});
}

TEST_F(SoundBlasterTest, TellsTheCardsApartByVersionAndMixer) {
  struct Case {
    uint16_t Version;
    bool Mixer, StrayAnswer;
    const char* Text;
    bool Pro, Sb16, HighSpeed;
  };
  // The high byte is the major version and the low byte the minor one, printed with two digits:
  // 0x040C is 4.12, 0x0105 is 1.05. The last two rows differ only in the mixer, without which a
  // 4.12 does not count as a Sound Blaster 16.
  const Case cases[] = {
      {0x0105, false, false, "1.05", false, false, false}, {0x0201, false, true, "2.01", false, false, true},
      {0x0302, true, true, "3.02", true, false, true},     {0x040C, true, false, "4.12", false, true, true},
      {0x040C, false, false, "4.12", false, false, true},
  };
  for (const Case& c : cases) {
    test::FakeClock clock;
    Machine pc(clock);
    DeviceSettings settings;
    SoundBlaster sb(pc, settings);
    test::FakeDsp dsp(pc, 0x220);
    dsp.Version = c.Version;
    dsp.HasMixer = c.Mixer;
    dsp.StrayResetAnswer = c.StrayAnswer;
    // Nothing has called DetectSbBase here: the query has to look for the card itself.
    EXPECT_EQ(sb.IsSbPro(), c.Pro) << c.Text;
    EXPECT_EQ(sb.IsSb16(), c.Sb16) << c.Text;
    EXPECT_EQ(sb.DspVersionText, c.Text);
    EXPECT_EQ(sb.HighSpeed, c.HighSpeed) << c.Text;
    EXPECT_TRUE(sb.SpeakerOn);
  }
}

TEST_F(SoundBlasterTest, StartsBlocksWithTheCommandsOfTheCard) {
  test::FakeDsp dsp(pc_, 0x220);
  ASSERT_TRUE(sb_.DetectSbBase());
  sb_.StartDspBlock(9, false);
  EXPECT_THAT(dsp.Commands, ElementsAre());

  sb_.StartDspBlock(300, false);  // DSP 1.xx: single cycle
  sb_.HighSpeed = true;
  sb_.StartDspBlock(300, true);  // the length goes out again, then the block
  sb_.StartDspBlock(300, true);  // the same length: only the block
  // The DSP takes the length less one, low byte first: 299 is 0x012B, sent as 0x2B, 0x01. The
  // single cycle command carries it each time, while 0x48 sets it apart from the start command
  // 0x91.
  EXPECT_THAT(dsp.Commands, ElementsAre(0x14, 0x2B, 0x01, 0x48, 0x2B, 0x01, 0x91, 0x91));
  EXPECT_THAT(dsp.Blocks, ElementsAre(299, 299, 299));

  // A Sound Blaster 16 in mono starts every block too.
  dsp.Commands.clear();
  sb_.IsSb16Flag = true;
  sb_.StartDspBlock(300, true);
  EXPECT_THAT(dsp.Commands, ElementsAre(0x91));

  dsp.Commands.clear();
  sb_.Stereo = true;
  sb_.StartDspBlock(300, true);
  sb_.StartDspBlock(300, true);
  // In stereo 300 frames are 600 bytes, so the length sent is 599, or 0x0257. The second call
  // needs only 0x45.
  EXPECT_THAT(dsp.Commands, ElementsAre(0xC6, 0x20, 0x57, 0x02, 0x45));
}

TEST_F(SoundBlasterTest, TimeConstantsOnTheSb16PauseTheAutoInitialisedOutput) {
  test::FakeDsp dsp(pc_, 0x220);
  ASSERT_TRUE(sb_.DetectSbBase());
  sb_.PendingTimeConstant = 200;
  sb_.ApplyPendingTimeConstant();
  sb_.ApplyPendingTimeConstant();
  sb_.IsSb16Flag = true;
  sb_.SetTimeConstant(211);
  // 200 goes out once, because applying a pending value uses it up.
  EXPECT_THAT(dsp.Commands, ElementsAre(0x40, 200, 0xDA, 0x40, 211, 0x45));
}

TEST_F(SoundBlasterTest, TheStereoSwitchIsOnlyWrittenOnAnSbPro) {
  test::FakeDsp dsp(pc_, 0x220);
  dsp.Mixer[0x0E] = 0x20;
  sb_.SetStereo(true);
  EXPECT_EQ(dsp.Mixer[0x0E], 0x20);
  ASSERT_TRUE(sb_.IsSbPro());
  sb_.SetStereo(true);
  // The switch is bit 1; the 0x20 already in the register has to survive both changes.
  EXPECT_EQ(dsp.Mixer[0x0E], 0x22);
  sb_.SetStereo(false);
  EXPECT_EQ(dsp.Mixer[0x0E], 0x20);
}

TEST_F(SoundBlasterTest, HighIrqsGoThroughTheCascade) {
  pc_.Out(pic::MasterMaskPort, 0xFF);
  pc_.Out(pic::SlaveMaskPort, 0xFF);
  sb_.UnmaskIrq(10);
  EXPECT_EQ(pc_.In(pic::SlaveMaskPort), 0xFB);
  EXPECT_EQ(pc_.In(pic::MasterMaskPort), 0xFB);
  const FarPtr handler{0x1234, 0x5678};
  const FarPtr old = pc_.Vector(0x72);
  EXPECT_EQ(sb_.SetIrqVector(10, handler), old);
  EXPECT_EQ(pc_.Vector(0x72), handler);
  sb_.MaskIrq(10);
  EXPECT_EQ(pc_.In(pic::SlaveMaskPort), 0xFF);
  // The cascade stays open, since other IRQs of the slave may depend on it.
  EXPECT_EQ(pc_.In(pic::MasterMaskPort), 0xFB);

  sb_.UnmaskIrq(5);
  EXPECT_EQ(pc_.In(pic::MasterMaskPort), 0xDB);
}

TEST_F(SoundBlasterTest, ProgramsTheByteChannelsAndRefusesTheOthers) {
  test::FakeDma dma(pc_);
  sb_.ProgramDmaBuffer(1, dma::AutoInitPlayback, 0x2'3456, 3'500);
  using P = std::pair<uint16_t, uint8_t>;
  // The channel is masked first (4 + 1) and released last. The write to 0x0C resets the byte
  // flip-flop, so that address 0x3456 and count 3,499 = 0x0DAB arrive low byte first; the top of
  // the address, 0x02, goes to the page register.
  EXPECT_THAT(dma.Writes, ElementsAre(P{0x0A, 5}, P{0x0C, 0}, P{0x0B, 0x59}, P{0x02, 0x56}, P{0x02, 0x34},
                                      P{0x83, 0x02}, P{0x03, 0xAB}, P{0x03, 0x0D}, P{0x0A, 1}));
  dma.Writes.clear();
  for (const uint16_t channel : {2, 4, 5, 7})
    sb_.ProgramDmaBuffer(channel, dma::AutoInitPlayback, 0x2'3456, 3'500);
  EXPECT_THAT(dma.Writes, ElementsAre());

  dma.Count = 1234;
  EXPECT_EQ(sb_.ReadDmaPosition(), 1234);
}

}  // namespace
}  // namespace sonvexa
