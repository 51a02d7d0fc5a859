/*
 * Plays small hand-made samples through MixVoice and PostFilter and compares the words they write
 * with values worked out by hand or by a slower loop. Voice builds a started voice, Mix runs it
 * for one buffer and hands back the column it may write, and Ramp makes the sample bytes tell
 * their own index. A voice carries its place from buffer to buffer, so the order of Mix calls on
 * one voice matters. The random test steps a copy of the voice a frame at a time and holds
 * MixVoice to the same output, position and end flag.
 */
#include "engine/playback/voice_mixer.h"

#include <gmock/gmock.h>

#include <random>
#include <vector>

namespace sonvexa {
namespace {

using testing::Each;
using testing::ElementsAre;
using testing::ElementsAreArray;

// A sample whose byte i is i mod 128, so that the column shows which byte played.
std::vector<int8_t> Ramp(size_t length) {
  std::vector<int8_t> bytes(length);
  for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<int8_t>(i % 128);
  return bytes;
}

// StartVoice takes the data and the loop from the sample; step, volume and switch are then set by
// hand. The step counts bytes in 1/256ths, so (0, 128) moves half a byte a frame and (1, 0) a
// whole one. At the default volume of 1 the output words equal the sample bytes.
VoiceRecord Voice(const VoiceSample& sample, uint16_t step_integer, uint8_t step_fraction,
                  uint8_t volume = 1) {
  VoiceRecord voice;
  StartVoice(voice, &sample);
  voice.VoiceOn = true;
  voice.StepInteger = step_integer;
  voice.StepFraction = step_fraction;
  voice.VoiceVolume = volume;
  return voice;
}

// Mixes one buffer into column 0 of a frame block and returns that column.
std::vector<int16_t> Mix(VoiceRecord& voice, int frames) {
  MixFrame untouched;
  // A filler the mixer has to leave alone. Word 3 is read out and then put back to the filler, so
  // one comparison of the whole frame shows a write to a wrong word.
  untouched.fill(0x5555);
  std::vector<MixFrame> block(static_cast<size_t>(frames), untouched);
  MixVoice(voice, {block.data(), 3}, frames);
  std::vector<int16_t> column;
  for (MixFrame& frame : block) {
    column.push_back(frame[3]);
    frame[3] = 0x5555;
    EXPECT_EQ(frame, untouched);  // the other words belong to other voices
  }
  return column;
}

std::vector<int16_t> Bytes(const std::vector<int8_t>& data, size_t from, size_t to) {
  return {data.begin() + static_cast<ptrdiff_t>(from), data.begin() + static_cast<ptrdiff_t>(to)};
}

TEST(VoiceMixerTest, UnloopedSampleEndsAndStaysSilent) {
  const auto data = Ramp(1000);
  const VoiceSample sample{.Data = data, .Length = 1000};
  VoiceRecord voice = Voice(sample, 1, 0);
  EXPECT_THAT(Mix(voice, 300), ElementsAreArray(Bytes(data, 0, 300)));
  EXPECT_THAT(Mix(voice, 300), ElementsAreArray(Bytes(data, 300, 600)));
  EXPECT_THAT(Mix(voice, 300), ElementsAreArray(Bytes(data, 600, 900)));
  // This buffer starts at byte 900, so 100 frames are left to play and the other 200 must be
  // written as silence, not left at the filler.
  const auto last = Mix(voice, 300);
  EXPECT_THAT(std::vector(last.begin(), last.begin() + 100), ElementsAreArray(Bytes(data, 900, 1000)));
  EXPECT_THAT(std::vector(last.begin() + 100, last.end()), Each(0));
  EXPECT_TRUE(voice.Ended);
  EXPECT_THAT(Mix(voice, 300), Each(0));
}

TEST(VoiceMixerTest, LoopRepeatsAfterTheFirstPass) {
  const auto data = Ramp(1000);
  const VoiceSample sample{.Data = data, .Length = 1000, .LoopStart = 200, .LoopLength = 100};
  VoiceRecord voice = Voice(sample, 1, 0);
  std::vector<int16_t> expected = Bytes(data, 0, 300);
  for (int pass = 0; pass < 3; ++pass) {
    const auto loop = Bytes(data, 200, 300);
    expected.insert(expected.end(), loop.begin(), loop.end());
  }
  EXPECT_THAT(Mix(voice, 600), ElementsAreArray(expected));
  EXPECT_FALSE(voice.Ended);
}

TEST(VoiceMixerTest, HalfStepPlaysEveryByteTwice) {
  const auto data = Ramp(10);
  const VoiceSample sample{.Data = data, .Length = 10};
  // Places run 0, 0.5, 1, 1.5 and so on. The fraction is dropped, not interpolated, so 0.5 still
  // plays byte 0.
  VoiceRecord voice = Voice(sample, 0, 128);
  EXPECT_THAT(Mix(voice, 6), ElementsAre(0, 0, 1, 1, 2, 2));
}

TEST(VoiceMixerTest, LoudestVolumeOfTheLowestByte) {
  const std::vector<int8_t> data(8, -128);
  const VoiceSample sample{.Data = data, .Length = 8};
  VoiceRecord voice = Voice(sample, 1, 0, 127);
  EXPECT_THAT(Mix(voice, 2), ElementsAre(-16256, -16256));
}

TEST(VoiceMixerTest, SwitchedOffVoiceKeepsItsPlace) {
  const auto data = Ramp(100);
  const VoiceSample sample{.Data = data, .Length = 100};
  VoiceRecord voice = Voice(sample, 1, 0);
  Mix(voice, 10);
  voice.VoiceOn = false;
  EXPECT_THAT(Mix(voice, 10), Each(0));
  voice.VoiceOn = true;
  EXPECT_THAT(Mix(voice, 3), ElementsAre(10, 11, 12));
}

TEST(VoiceMixerTest, LongSamplePlaysToItsLastByte) {
  const auto data = Ramp(70'000);
  const VoiceSample sample{.Data = data, .Length = 70'000};
  // At 100 bytes a frame, frame 699 reads byte 69,900 and the next place is 70,000, exactly the
  // end, so the voice ends with the buffer. Places this high need more than 16 bits.
  VoiceRecord voice = Voice(sample, 100, 0);
  const auto column = Mix(voice, 700);
  EXPECT_EQ(column[698], data[69'800]);
  EXPECT_EQ(column[699], data[69'900]);
  EXPECT_TRUE(voice.Ended);
}

TEST(VoiceMixerTest, NothingIsReadOutsideTheData) {
  const auto data = Ramp(100);
  struct Case {
    VoiceSample Sample;
    bool Looped;
    uint32_t LoopEnd;
  };
  const std::vector<Case> cases{
      {{.Data = data, .Length = 5000}, false, 0},                                      // longer than the data
      {{.Data = data, .Length = -1}, false, 0},                                        // negative
      {{.Data = data, .Length = 100, .LoopStart = 50, .LoopLength = 500}, true, 100},  // loop cut to the end
      {{.Data = data, .Length = 100, .LoopStart = 98, .LoopLength = 10}, false, 0},   // what is left is short
      {{.Data = data, .Length = 100, .LoopStart = -20, .LoopLength = 40}, true, 20},  // from the start
      {{.Data = {}, .Length = 100, .LoopStart = 0, .LoopLength = 100}, false, 0},     // no data at all
  };
  for (const Case& c : cases) {
    // 880 frames at 3 + 77/256 bytes cover about 2,900 bytes, far past the 100 there are. The
    // second buffer goes on from wherever the first one stopped.
    VoiceRecord voice = Voice(c.Sample, 3, 77);
    EXPECT_EQ(voice.Looped, c.Looped);
    EXPECT_EQ(voice.LoopEnd, c.LoopEnd);
    Mix(voice, 880);
    Mix(voice, 880);
  }
}

TEST(VoiceMixerTest, StepLongerThanTheLoopWrapsAtOnce) {
  const auto data = Ramp(20);
  const VoiceSample sample{.Data = data, .Length = 20, .LoopStart = 10, .LoopLength = 4};
  // The loop covers bytes 10 to 13. One step can overshoot it by more than its length, so the
  // length may have to come off twice: 10 + 9 = 19, then 15, then 11.
  VoiceRecord voice = Voice(sample, 9, 0);
  // 0, 9, then 18 wraps to 14, 10; 23 to 11; 20 to 12.
  EXPECT_THAT(Mix(voice, 5), ElementsAre(0, 9, 10, 11, 12));
}

// The mixer counts whole runs of frames between ends; this plays the same one frame at a time.
std::vector<int16_t> MixFrameByFrame(VoiceRecord& voice, int frames) {
  std::vector<int16_t> column(static_cast<size_t>(frames), 0);
  // Position has 8 fraction bits: a step of 1 + 128/256 is 384, and position 384 reads byte 1.
  const uint64_t step = (uint64_t{voice.StepInteger} << 8) | voice.StepFraction;
  for (auto& value : column) {
    if (voice.Ended) break;
    value = static_cast<int16_t>(voice.Data[voice.Position >> 8] * voice.VoiceVolume);
    voice.Position += step;
    if (voice.Looped) {
      // Repeats because a step may exceed the loop length. A looped voice must have a
      // VoiceLoopLength above zero, or this would not end.
      while (voice.Position >= uint64_t{voice.LoopEnd} << 8)
        voice.Position -= uint64_t{voice.VoiceLoopLength} << 8;
    } else if (voice.Position >= uint64_t{voice.SampleEnd} << 8) {
      voice.Ended = true;
    }
  }
  return column;
}

TEST(VoiceMixerTest, RunsMatchFrameByFramePlay) {
  std::mt19937 random(7);
  std::vector<int8_t> data(3000);
  for (auto& byte : data) byte = static_cast<int8_t>(random());
  for (int trial = 0; trial < 300; ++trial) {
    const auto length = static_cast<int32_t>(random() % 3000 + 1);
    const auto loop_start = static_cast<int32_t>(random() % length);
    const int32_t loop_length = random() % 2 ? static_cast<int32_t>(random() % (length - loop_start + 1)) : 0;
    const VoiceSample sample{.Data = std::span(data).first(static_cast<size_t>(length)),
                             .Length = length,
                             .LoopStart = loop_start,
                             .LoopLength = loop_length};
    // About three trials in four use steps below 3 bytes, which give long runs between ends; the
    // rest go up to 63 and wrap short loops often.
    const auto step_integer = static_cast<uint16_t>(random() % 4 == 0 ? random() % 64 : random() % 3);
    VoiceRecord fast =
        Voice(sample, step_integer, static_cast<uint8_t>(random()), static_cast<uint8_t>(random() % 128 + 1));
    // Copied after the start, so both voices begin alike. Four buffers of uneven length then show
    // whether the place carried from one to the next agrees too.
    VoiceRecord slow = fast;
    for (int buffer = 0; buffer < 4; ++buffer) {
      const int frames = static_cast<int>(random() % 880 + 1);
      ASSERT_EQ(Mix(fast, frames), MixFrameByFrame(slow, frames)) << "trial " << trial;
      ASSERT_EQ(fast.Position, slow.Position);
      ASSERT_EQ(fast.Ended, slow.Ended);
    }
  }
}

std::vector<int16_t> Filter(FilterType type, int16_t history, std::vector<int16_t> values, int16_t& last) {
  std::vector<MixFrame> block(values.size());
  for (size_t i = 0; i < values.size(); ++i) block[i][15] = values[i];
  last = PostFilter({block.data(), 15}, static_cast<int>(values.size()), type, history);
  for (size_t i = 0; i < values.size(); ++i) values[i] = block[i][15];
  return values;
}

TEST(VoiceMixerTest, PostFilters) {
  int16_t last = 0;
  // Mean averages with the previous input: (0 + 100) / 2 = 50, then (100 + 100) / 2 = 100. Had it
  // used the previous output, the second value would be 75.
  EXPECT_THAT(Filter(FilterType::Mean, 0, {100, 100, 100}, last), ElementsAre(50, 100, 100));
  EXPECT_EQ(last, 100);
  // Quarter and Half lose a little level: with the history equal to the input, 1000 comes out as
  // 977 and 985.
  EXPECT_THAT(Filter(FilterType::Quarter, 1000, {1000, 1000}, last), ElementsAre(977, 977));
  EXPECT_THAT(Filter(FilterType::Half, 1000, {1000}, last), ElementsAre(985));
  EXPECT_THAT(Filter(FilterType::Half, -16256, {-16256, 16129}, last), ElementsAre(-16002, 5250));
  EXPECT_EQ(last, 16129);  // the last input, not the last output
  // None changes no value and hands the history back as it came, not the last input.
  EXPECT_THAT(Filter(FilterType::None, 123, {5, -5}, last), ElementsAre(5, -5));
  EXPECT_EQ(last, 123);
}

}  // namespace
}  // namespace sonvexa
