/*
 * Sends float frames through the output stage and checks the 16-bit samples that come out. Loud
 * sound must be scaled down with its shape kept, sound under the ceiling must pass unchanged, and
 * the gain must recover after a burst. The last test compares whole outputs, since the stage
 * carries its state from one Process call to the next and the cuts between calls must not be
 * heard.
 */
#include "platform/sound/output_stage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace sonvexa {
namespace {

// A 1 kHz sine on both sides, `amplitude` of full scale, through the stage; the left side comes back.
struct Piece {
  double Seconds;
  double Amplitude;
};
// The phase comes from the count of all frames so far, so only the amplitude jumps between pieces
// and the sine runs on.
std::vector<double> ThroughTheStage(std::initializer_list<Piece> pieces) {
  std::vector<StereoFrame> frames;
  for (const Piece& piece : pieces) {
    for (int i = 0; i < static_cast<int>(piece.Seconds * OutputRate); ++i) {
      const auto level =
          static_cast<float>(piece.Amplitude * std::sin(2 * std::numbers::pi * 1000 *
                                                        static_cast<double>(frames.size()) / OutputRate));
      frames.push_back({level, level});
    }
  }
  OutputStage stage;
  std::vector<int16_t> out;
  for (size_t at = 0; at < frames.size(); at += 480) {
    stage.Process(std::span(frames).subspan(at, std::min<size_t>(480, frames.size() - at)), out);
  }
  // The fade goes into the same `out`, so the windows given to LevelOf must end no later than the
  // pieces do.
  stage.FadeOut(out);
  std::vector<double> left;
  for (size_t i = 0; i < out.size(); i += 2) left.push_back(out[i] / 32767.0);
  return left;
}

struct Level {
  double Peak = 0;
  double Rms = 0;
};
// Measures from `from` up to but not including `to`, in seconds. The span must lie within the
// sound and hold at least one frame, as the sum is divided by its length.
Level LevelOf(const std::vector<double>& sound, double from, double to) {
  Level level;
  double sum = 0;
  const auto first = static_cast<size_t>(from * OutputRate);
  const auto last = static_cast<size_t>(to * OutputRate);
  for (size_t i = first; i < last; ++i) {
    level.Peak = std::max(level.Peak, std::abs(sound[i]));
    sum += sound[i] * sound[i];
  }
  level.Rms = std::sqrt(sum / static_cast<double>(last - first));
  return level;
}

TEST(OutputStageTest, SoundAboveFullScaleIsTurnedDownWholeNotBent) {
  const Level level = LevelOf(ThroughTheStage({{0.5, 2.0}}), 0.2, 0.45);
  EXPECT_LE(level.Peak, 0.9);
  EXPECT_GT(level.Peak, 0.85);
  // Peak over Rms is the square root of 2 for a sine; flattened tops would bring it nearer to 1.
  EXPECT_NEAR(level.Peak / level.Rms, std::numbers::sqrt2, 0.01) << "still a sine";
}

TEST(OutputStageTest, SoundBelowTheCeilingKeepsItsLevel) {
  const Level level = LevelOf(ThroughTheStage({{0.5, 0.85}}), 0.2, 0.45);
  EXPECT_NEAR(level.Peak, 0.85, 0.002);
}

TEST(OutputStageTest, AfterAPeakTheLevelComesBackAndNoFrameIsOver) {
  const std::vector<double> sound = ThroughTheStage({{0.2, 0.5}, {0.05, 3.0}, {0.6, 0.5}});
  // The DC moves a little while the gain comes down, so the ceiling holds to within a percent.
  EXPECT_LE(LevelOf(sound, 0.02, 0.85).Peak, 0.91);
  // A gain that holds 3.0 under the ceiling of 0.9 is at most 0.3, which leaves the 0.5 tone at
  // about 0.15.
  EXPECT_LT(LevelOf(sound, 0.25, 0.27).Peak, 0.3) << "just after the peak the gain is still down";
  EXPECT_NEAR(LevelOf(sound, 0.75, 0.85).Peak, 0.5, 0.01) << "half a second later it is back";
}

TEST(OutputStageTest, HowTheFramesComeInPiecesChangesNoSample) {
  // A tone, a burst above full scale, and a rest on a level away from the DC, which the DC follows.
  std::vector<StereoFrame> frames;
  for (int i = 0; i < OutputRate / 2; ++i) {
    const double t = static_cast<double>(i) / OutputRate;
    const double amplitude = i > OutputRate / 8 && i < OutputRate / 4 ? 1.6 : 0.4;
    const auto level = static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * 440 * t));
    frames.push_back(i > 3 * OutputRate / 8 ? StereoFrame{0.3F, -0.2F} : StereoFrame{level, -level});
  }
  // Cuts the frames into the given lengths, starting the list again when it runs out. The list
  // must not be empty or hold only zeros, or the loop could not move on.
  const auto through = [&](std::initializer_list<size_t> pieces) {
    OutputStage stage;
    std::vector<int16_t> out;
    size_t at = 0;
    for (auto piece = pieces.begin(); at < frames.size(); ++piece) {
      if (piece == pieces.end()) piece = pieces.begin();
      const size_t length = std::min(*piece, frames.size() - at);
      stage.Process(std::span(frames).subspan(at, length), out);
      at += length;
    }
    stage.FadeOut(out);
    return out;
  };
  const std::vector<int16_t> whole = through({frames.size()});
  EXPECT_EQ(through({960}), whole);
  EXPECT_EQ(through({1, 7, 481, 13, 2'000, 96}), whole);
}

}  // namespace
}  // namespace sonvexa
