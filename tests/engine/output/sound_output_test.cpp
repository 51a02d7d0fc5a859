/*
 * Checks how the output side lists its devices: numbered from 1, null outside that range, and
 * found by the beginning of a name.
 */
#include "engine/output/sound_output.h"

#include <gmock/gmock.h>

#include "tests/support/fake_host.h"

namespace sonvexa {
namespace {

class SoundOutputTest : public testing::Test {
 protected:
  test::FakeClock clock_;
  Machine pc_{clock_};
  MemoryRawSampleFile raw_file_;
  SoundOutput output_{pc_, raw_file_};
};

TEST_F(SoundOutputTest, NumbersTheFifteenDevicesFromTheSpeakerToTheRawFile) {
  EXPECT_EQ(output_.DeviceCount(), 15);
  EXPECT_EQ(output_.DeviceByNumber(1)->Name, "PC Speaker");
  EXPECT_EQ(output_.DeviceByNumber(8)->Name, "SoundBlaster Pro (DMA)");
  EXPECT_TRUE(output_.DeviceByNumber(8)->IsDma);
  EXPECT_FALSE(output_.DeviceByNumber(12)->IsDma);
  EXPECT_EQ(output_.DeviceByNumber(15)->Name, "Raw Sample File");
  EXPECT_EQ(output_.DeviceByNumber(0), nullptr);
  EXPECT_EQ(output_.DeviceByNumber(16), nullptr);
  // With nothing chosen yet, the last device is the current one.
  EXPECT_EQ(output_.CurrentDevice(), output_.DeviceByNumber(15));
}

TEST_F(SoundOutputTest, FindsTheFirstDeviceWhoseNameBeginsWithTheText) {
  const auto number_of = [&](std::string_view text) {
    const OutputDevice* found = output_.FindDeviceByName(text);
    for (uint16_t n = 1; n <= output_.DeviceCount(); ++n) {
      if (output_.DeviceByNumber(n) == found) return static_cast<int>(n);
    }
    // A null result equals none of the numbered devices, so 0 means that nothing matched.
    return 0;
  };
  // Case does not count and the first match wins: "SoundBlaster" gives 7 although device 8 begins
  // with it too. A text longer than the name fails, and an empty one matches device 1.
  EXPECT_EQ(number_of("covox mixed stereo"), 5);
  EXPECT_EQ(number_of("Covox Mixed Stereo (2)"), 6);
  EXPECT_EQ(number_of("SoundBlaster Pro"), 8);
  EXPECT_EQ(number_of("SoundBlaster"), 7);
  EXPECT_EQ(number_of("SoundBlaster Pro Mixed (2)x"), 0);
  EXPECT_EQ(number_of(""), 1);
  EXPECT_EQ(number_of("raw sample file"), 15);
}

}  // namespace
}  // namespace sonvexa
