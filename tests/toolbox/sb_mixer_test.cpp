/*
 * Checks how mixer controls are packed into the registers of a Sound Blaster mixer, using a fake
 * chip with an index port and a data port. The fixture attaches the chip and enables the mixer,
 * after which a test presets a register, calls Set or Get, and compares the bits. Presets such as
 * 0x5A make it visible when a neighbouring field is disturbed.
 */
#include "toolbox/sb_mixer.h"

#include <gmock/gmock.h>

#include "tests/support/fake_host.h"

namespace sonvexa {
namespace {

using namespace sb_mixer;

// The mixer chip as the registers see it: an index port and a data port.
class FakeMixerChip final : public PortDevice {
 public:
  uint8_t Read(uint16_t port) override { return port % 2 == 1 ? registers[index_] : OpenBus; }
  void Write(uint16_t port, uint8_t value) override {
    // Counts index writes as well as data writes, so an unchanged counter means that the chip was
    // not even addressed.
    ++writes;
    if (port % 2 == 0) {
      index_ = value;
    } else {
      registers[index_] = value;
    }
  }

  std::array<uint8_t, 256> registers{};
  int writes = 0;

 private:
  uint8_t index_ = 0;
};

class SbMixerTest : public testing::Test {
 protected:
  SbMixerTest() {
    // The mixer sits 4 above the base port 0x220. The even port 0x224 takes the index and 0x225
    // the data, which is what the chip's parity test relies on.
    machine_.Ports.Attach(chip_, 0x224, 2);
    mixer_.Init(1, 0x220);
  }

  test::FakeClock clock_;
  Machine machine_{clock_};
  FakeMixerChip chip_;
  SbMixer mixer_{machine_};
};

TEST_F(SbMixerTest, OnlyAProAtTheTwoBasePortsEnablesIt) {
  EXPECT_EQ(mixer_.MixerPort, 0x224);
  mixer_.Init(1, 0x260);
  EXPECT_EQ(mixer_.MixerPort, 0);
  EXPECT_EQ(mixer_.MixerCardType, 0);
  // With the mixer disabled, Set does nothing and Get answers 0.
  mixer_.Set(MasterVolume, 5);
  EXPECT_EQ(mixer_.Get(MasterVolume), 0);
  mixer_.Init(2, 0x240);
  EXPECT_FALSE(mixer_.Enabled());
  EXPECT_EQ(chip_.writes, 0);
}

TEST_F(SbMixerTest, VolumeSidesAreNibbles) {
  struct Case {
    SbMixerControl Control;
    uint8_t Value;
    uint8_t Register;
  };
  // The left side is the high nibble and the right side the low one: 12 on the left turns 0x5A
  // into 0xCA. Without a side both are set, and 0x1F is cut to 15.
  for (const Case c : {Case{Left | MasterVolume, 12, 0xCA}, Case{Right | MasterVolume, 3, 0x53},
                       Case{MasterVolume, 7, 0x77}, Case{Both | MasterVolume, 0x1F, 0xFF}}) {
    chip_.registers[0x22] = 0x5A;
    mixer_.Set(c.Control, c.Value);
    EXPECT_EQ(chip_.registers[0x22], c.Register) << int{c.Control};
  }
  chip_.registers[0x22] = 0x5A;
  EXPECT_EQ(mixer_.Get(Right | MasterVolume), 10);
  EXPECT_EQ(mixer_.Get(Left | MasterVolume), 5);
  // Both sides give the average rounded down, (5 + 10) / 2 = 7, while no side at all reads the
  // left one.
  EXPECT_EQ(mixer_.Get(Both | MasterVolume), 7);
  EXPECT_EQ(mixer_.Get(MasterVolume), 5);
}

TEST_F(SbMixerTest, CdAndMicrophoneAlwaysSetBothSides) {
  chip_.registers[0x28] = 0x12;
  mixer_.Set(Left | CdVolume, 9);
  EXPECT_EQ(chip_.registers[0x28], 0x99);
  chip_.registers[0x28] = 0x47;
  // The side is ignored here: 0x47 gives (4 + 7) / 2 = 5 and not 7.
  EXPECT_EQ(mixer_.Get(Right | CdVolume), 5);

  // The microphone has half the resolution: 9 is stored as 4 in both nibbles and reads back as 8.
  mixer_.Set(MicVolume, 9);
  EXPECT_EQ(chip_.registers[0x0A], 0x44);
  EXPECT_EQ(mixer_.Get(MicVolume), 8);
}

TEST_F(SbMixerTest, SwitchesSharingARegisterLeaveEachOtherAlone) {
  chip_.registers[0x0E] = 0x00;
  mixer_.Set(StereoOutput, 1);
  mixer_.Set(OutputFilter, 0);
  // The stereo bit is 0x02. The filter bit 0x20 is inverted, so switching the filter off sets it.
  EXPECT_EQ(chip_.registers[0x0E], 0x22);
  EXPECT_EQ(mixer_.Get(OutputFilter), 0);
  // A value of 2 counts as off, not as any non-zero value.
  mixer_.Set(OutputFilter, 2);
  EXPECT_EQ(mixer_.Get(OutputFilter), 0);
  mixer_.Set(OutputFilter, 1);
  EXPECT_EQ(chip_.registers[0x0E], 0x02);
  EXPECT_EQ(mixer_.Get(OutputFilter), 1);
  EXPECT_EQ(mixer_.Get(StereoOutput), 1);

  chip_.registers[0x0C] = 0xF0;
  mixer_.Set(RecordSource, 2 | HighFilterRange);
  // The source shares the register with the filter bit, so the high nibble 0xF must survive.
  EXPECT_EQ(chip_.registers[0x0C], 0xFB);
  EXPECT_EQ(mixer_.Get(RecordSource), 2 | HighFilterRange);
  mixer_.Set(InputFilter, 1);
  EXPECT_EQ(chip_.registers[0x0C], 0xDB);
  mixer_.Set(RecordSource, 1);
  EXPECT_EQ(mixer_.Get(RecordSource), 1);
  // A source number that is too large ends up as source 3.
  mixer_.Set(RecordSource, 9);
  EXPECT_EQ(chip_.registers[0x0C] & 0x0F, 0x07);
  EXPECT_EQ(mixer_.Get(RecordSource), 3);
}

TEST_F(SbMixerTest, FmChannelsKeepTheFmVolume) {
  chip_.registers[0x06] = 0x9F;
  chip_.registers[0x26] = 0x3C;
  mixer_.Set(FmChannels, 2);
  // The value goes into bits 5 and 6: 2 gives 0x40, and 0x9F becomes 0xDF with the other bits
  // kept.
  EXPECT_EQ(chip_.registers[0x06], 0xDF);
  EXPECT_EQ(chip_.registers[0x26], 0x3C);
  EXPECT_EQ(mixer_.Get(FmChannels), 2);
}

TEST_F(SbMixerTest, ResetAndUnknownControls) {
  chip_.registers[0x00] = 0x55;
  // Reset writes 0 whatever value is passed.
  mixer_.Set(Reset, 9);
  EXPECT_EQ(chip_.registers[0x00], 0);
  EXPECT_EQ(mixer_.Get(Reset), 0);
  // Taken after the reset, which wrote to the chip itself, so only the unknown controls are
  // measured.
  const int writes = chip_.writes;
  for (int control = 12; control < 64; ++control) {
    for (const uint8_t side : {uint8_t{0}, Left, Right, Both}) {
      mixer_.Set(static_cast<uint8_t>(side | control), 0xFF);
      EXPECT_EQ(mixer_.Get(static_cast<uint8_t>(side | control)), 0);
    }
  }
  EXPECT_EQ(chip_.writes, writes);
}

}  // namespace
}  // namespace sonvexa
