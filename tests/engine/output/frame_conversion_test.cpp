/*
 * Pins down the arithmetic from a frame of voices to output samples: group sums wrap at sixteen
 * bits, the mono and stereo steps saturate, and the result becomes an unsigned byte. The batch
 * conversion is compared with the same steps done one frame at a time, so both must change
 * together.
 */
#include "engine/output/frame_conversion.h"

#include <gmock/gmock.h>

#include <vector>

namespace sonvexa {
namespace {

TEST(FrameConversionTest, SumsTheVoiceGroupsWithWrapAround) {
  MixFrame frame{};
  for (int voice = 0; voice < VoicesPerFrame; ++voice) frame[voice] = static_cast<int16_t>(voice + 1);
  const GroupSums sums = SumGroups(frame);
  // Voices 0 and 3 of every four go left, 1 and 2 go right.
  EXPECT_EQ(sums.Left, 1 + 4 + 5 + 8 + 9 + 12 + 13 + 16);
  EXPECT_EQ(sums.Right, 2 + 3 + 6 + 7 + 10 + 11 + 14 + 15);

  frame.fill(20'000);
  // 160'000 less two times 65'536 is 28'928: the group sum wraps here and does not clamp.
  EXPECT_EQ(SumGroups(frame).Left, static_cast<int16_t>(8 * 20'000 % 65'536));
}

TEST(FrameConversionTest, RunsOfFramesGiveTheSamplesOfEachFrame) {
  // Values near the ends of the range, so that groups wrap and the sides saturate both ways.
  std::vector<MixFrame> frames(23);
  uint32_t seed = 12345;
  for (MixFrame& frame : frames) {
    for (int16_t& word : frame) {
      seed = seed * 1'103'515'245 + 12'345;
      // The top four bits choose: 0 to 3 give a word from 0 to 16'383, 4 to 15 give steps from
      // -10'000 to 17'500. The fixed seed repeats the same frames on every run.
      const int choice = static_cast<int>(seed >> 28);
      word = choice < 4 ? static_cast<int16_t>(seed >> 16) : static_cast<int16_t>(choice * 2'500 - 20'000);
    }
  }
  std::vector<uint8_t> bytes(frames.size());
  MonoBytes(frames, bytes.data());
  int over = 0;
  int under = 0;
  for (size_t n = 0; n < frames.size(); ++n) {
    const GroupSums sums = SumGroups(frames[n]);
    over += sums.Left + sums.Right > 32'767 ? 1 : 0;
    under += sums.Left + sums.Right < -32'768 ? 1 : 0;
    EXPECT_EQ(bytes[n], To8Bit(Mono(sums))) << n;
  }
  // Without a frame beyond each limit the comparison above would not exercise saturation.
  EXPECT_GT(over, 0);
  EXPECT_GT(under, 0);
}

TEST(FrameConversionTest, FormsTheSidesWithSaturation) {
  struct Case {
    int16_t Left, Right;
    StereoMode Mode;
    StereoSample Expected;
  };
  const Case cases[] = {
      {1000, -3000, StereoMode::Plain, {2000, -6000}},
      {20'000, -20'000, StereoMode::Plain, {32'767, -32'768}},
      {1000, -3001, StereoMode::Mixed, {1000 - 1001, -3001 - 1001}},  // the average rounds down
      {30'000, 30'000, StereoMode::Mixed, {32'767, 32'767}},
      {1000, 3000, StereoMode::Mixed2, {500 + 3000, 1500 + 3000}},
      {-32'768, -32'768, StereoMode::Mixed2, {-32'768, -32'768}},
  };
  for (const Case& c : cases) {
    // Plain doubles a side, so 20'000 becomes 40'000 and clamps. Mixed adds the average of both:
    // 1000 and -3001 average -1000.5, which rounds down to -1001.
    const StereoSample sides = Stereo({c.Left, c.Right}, c.Mode);
    EXPECT_EQ(sides.Left, c.Expected.Left) << c.Left << " " << c.Right;
    EXPECT_EQ(sides.Right, c.Expected.Right) << c.Left << " " << c.Right;
  }
  EXPECT_EQ(Mono({20'000, 20'000}), 32'767);
  EXPECT_EQ(Mono({-20'000, -20'000}), -32'768);
}

TEST(FrameConversionTest, EightBitSamplesAreUnsignedAroundTheMiddle) {
  EXPECT_EQ(To8Bit(0), 0x80);
  EXPECT_EQ(To8Bit(32'767), 0xFF);
  EXPECT_EQ(To8Bit(-32'768), 0x00);
  // Rounding goes down, so -1 falls just below the middle; truncating towards zero would give 80h.
  EXPECT_EQ(To8Bit(-1), 0x7F);
}

TEST(FrameConversionTest, MonoFilterKeepsItsStatesAndClampsItsOutput) {
  MonoFilter filter(0);
  EXPECT_EQ(filter(1000), -500);  // (1000 - 2 * 1000) / 2
  EXPECT_EQ(filter(1000), 656);   // (1812 - 2 * 250) / 2
  // Starts the swing from fresh states, not from those the two calls above left.
  filter.Reset(0);
  int16_t lowest = 0;
  int16_t highest = 0;
  for (int n = 0; n < 50; ++n) {
    const int16_t out = filter(n % 2 == 0 ? 32'767 : -32'768);
    lowest = std::min(lowest, out);
    highest = std::max(highest, out);
  }
  EXPECT_EQ(lowest, -32'768);
  EXPECT_EQ(highest, 32'767);
}

}  // namespace
}  // namespace sonvexa
