#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cmf_file.h"
#include "platform/runtime/runtime.h"
#include "platform/sound/sound_system.h"
#include "players/vocfm/sxpfm.h"
#include "sxpfm_session.h"
#include "voc_file.h"

namespace sonvexa {
namespace {

using test::Heard;

using test::CmfFile;
using test::Drum;
using test::OneSecondOfA;
using test::Sine;

using Session = test::SxpfmSession;

TEST(CmfTest, PlaysTheNoteInTuneAndInTimeToTheEnd) {
  Session run;
  run.Dir.Write("A.CMF", CmfFile(OneSecondOfA));
  EXPECT_EQ(run.Play("D:\\A.CMF"), 0);
  const Heard heard = run.Sound();
  EXPECT_NEAR(heard.SoundingSeconds(), 1.0, 0.05);
  EXPECT_NEAR(heard.Pitch(0.2, 0.8), 440, 2);
  EXPECT_FALSE(run.Marker());
}

TEST(CmfTest, RightTwiceTransposesWhatIsHeardByATone) {
  Session run;
  run.Dir.Write("A.CMF", CmfFile(OneSecondOfA));
  run.Host.Terminal.Press(Key::Right);
  run.Host.Terminal.Press(Key::Right);
  run.Play("D:\\A.CMF");
  EXPECT_NEAR(run.Sound().Pitch(0.2, 0.8), 440 * std::exp2(2.0 / 12), 2);
}

TEST(CmfTest, EscStopsTheMusic) {
  Session run;
  std::vector<uint8_t> long_note = OneSecondOfA;
  long_note[7] = 0x7F;  // 127 ticks
  run.Dir.Write("A.CMF", CmfFile(long_note, 20));
  run.Host.Terminal.Press(Key::Escape);
  run.Play("D:\\A.CMF");
  EXPECT_LT(run.Sound().SoundingSeconds(), 0.5);
}

TEST(CmfTest, MusicThatRunsPastTheEndStops) {
  Session run;
  // A note, then a delta time that the file cuts off.
  run.Dir.Write("CUT.CMF", CmfFile({0x00, 0x90, 69, 0x7F, 0x32, 0x80, 69, 0x00, 0x81}));
  EXPECT_EQ(run.Play("D:\\CUT.CMF"), 0);
  EXPECT_NEAR(run.Sound().SoundingSeconds(), 0.5, 0.05);
  EXPECT_FALSE(run.Marker());
}

TEST(CmfTest, AFileThatCannotBeMusicIsAFailure) {
  std::vector<uint8_t> outside = CmfFile(OneSecondOfA);
  outside[8] = 0xF0;  // the music block starts beyond the end
  std::vector<uint8_t> slow = CmfFile(OneSecondOfA, 18);
  std::vector<uint8_t> large = CmfFile(OneSecondOfA);
  large.resize(65537);
  const struct {
    const char* What;
    std::vector<uint8_t> File;
    bool Driver;
  } cases[] = {
      {"shorter than its header", std::vector<uint8_t>(30, 0), true},
      {"music outside the file", outside, true},
      {"fewer than 19 ticks a second", slow, true},
      {"longer than the buffer", large, true},
      {"no FM driver", CmfFile(OneSecondOfA), false},
  };
  for (const auto& c : cases) {
    Session run;
    run.Dir.Write("BAD.CMF", c.File);
    EXPECT_EQ(run.Play("D:\\BAD.CMF", SoundCard::SbPro, c.Driver), 0) << c.What;
    EXPECT_TRUE(run.Marker()) << c.What;
    EXPECT_EQ(run.Sound().SoundingSeconds(), 0) << c.What;
  }
}

// A note of a second on a channel, at 100 ticks, after the events given, then the end.
std::vector<uint8_t> Note(uint8_t channel, const std::vector<uint8_t>& before = {}, uint8_t velocity = 0x7F,
                          uint8_t program = 0) {
  std::vector<uint8_t> events;
  for (const uint8_t byte : before) {
    // Each event of `before` comes at tick 0 on the note's channel.
    events.push_back(byte);
  }
  const auto status = [&](uint8_t kind) { return static_cast<uint8_t>(kind | channel); };
  events.insert(events.end(), {0x00, status(0xC0), program, 0x00, status(0x90), 69, velocity, 0x64,
                               status(0x80), 69, 0x00, 0x0A, 0xFF, 0x2F, 0x00});
  return events;
}

TEST(CmfTest, PitchBendAndTheFormatsPitchControllersMoveTheNoteByTheirRatio) {
  const struct {
    const char* What;
    std::vector<uint8_t> Before;
    double Semitones;
  } cases[] = {
      {"no bend", {}, 0},
      {"bend up by half the range", {0x00, 0xE0, 0x00, 0x60}, 1},
      {"bend to the bottom", {0x00, 0xE0, 0x00, 0x00}, -2},
      {"bend to the top", {0x00, 0xE0, 0x7F, 0x7F}, 2.0 * 8191 / 8192},
      {"64/128 of a semitone up", {0x00, 0xB0, 0x68, 0x40}, 0.5},
      {"96/128 of a semitone down", {0x00, 0xB0, 0x69, 0x60}, -0.75},
      {"a bend on another channel", {0x00, 0xE1, 0x00, 0x60}, 0},
  };
  for (const auto& c : cases) {
    Session run;
    run.Dir.Write("BEND.CMF", CmfFile(Note(0, c.Before)));
    run.Play("D:\\BEND.CMF");
    EXPECT_NEAR(run.Sound().Pitch(0.2, 0.8), 440 * std::exp2(c.Semitones / 12), 1.5) << c.What;
  }
}

TEST(CmfTest, ABendMovesANoteThatSounds) {
  Session run;
  // The note, half a second later a bend of one semitone down, the end half a second after that.
  run.Dir.Write("BEND.CMF", CmfFile({0x00, 0xC0, 0x00, 0x00, 0x90, 69, 0x7F, 0x32, 0xE0, 0x00, 0x20, 0x32,
                                     0x80, 69, 0x00, 0x0A, 0xFF, 0x2F, 0x00}));
  run.Play("D:\\BEND.CMF");
  const Heard heard = run.Sound();
  EXPECT_NEAR(heard.Pitch(0.05, 0.45), 440, 1.5);
  EXPECT_NEAR(heard.Pitch(0.55, 0.95), 440 * std::exp2(-1.0 / 12), 1.5);
}

// Softer notes are quieter by 0.75 dB for each 4 steps of velocity below 127.
TEST(CmfTest, VelocitySetsTheLevelOfTheNote) {
  const auto level = [](uint8_t velocity) {
    Session run;
    run.Dir.Write("SOFT.CMF", CmfFile(Note(0, {}, velocity)));
    run.Play("D:\\SOFT.CMF");
    return run.Sound().Rms(0.2, 0.8);
  };
  const double loud = level(0x7F);
  EXPECT_NEAR(20 * std::log10(loud / level(0x43)), 0.75 * 15, 0.75);
  EXPECT_NEAR(20 * std::log10(loud / level(0x03)), 0.75 * 31, 0.75);
}

// Controller 67h switches rhythm mode: channels 12 to 16 (11 to 15 counted from 0) are then the drums,
// the last three on one operator each, which takes the instrument's modulator half.
TEST(CmfTest, RhythmModePlaysTheDrumsOnTheirChannels) {
  const auto play = [](uint8_t channel, uint8_t rhythm) {
    Session run;
    const auto control = static_cast<uint8_t>(0xB0 | channel);
    run.Dir.Write("DRUM.CMF",
                  CmfFile(Note(channel, {0x00, control, 0x67, rhythm}, 0x7F, 1), 100, {Sine, Drum}));
    run.Play("D:\\DRUM.CMF");
    return run.Sound();
  };
  for (const uint8_t channel : {11, 12, 13, 14, 15}) {
    const Heard drum = play(channel, 1);
    EXPECT_GT(drum.Rms(0.2, 0.8), 3000) << "channel " << int{channel};
    EXPECT_NEAR(drum.SoundingSeconds(), 1.0, 0.05) << "channel " << int{channel};
  }
  // The tom-tom is the modulator alone, a sine; as a melody voice the same instrument is a full FM tone.
  EXPECT_NEAR(play(13, 1).Pitch(0.2, 0.8), 440, 1.5);
  EXPECT_GT(play(13, 0).Pitch(0.2, 0.8), 2000);
}

TEST(CmfTest, PauseStopsTheSoundAndResumeGoesOnWhereItWas) {
  Session run;
  run.Dir.Write("A.CMF", CmfFile(OneSecondOfA));
  run.Host.Terminal.Type("pP");
  // The first P at 0.3 s, the second at 0.8 s of machine time.
  run.Host.Terminal.Ready = [&] {
    const double seconds = std::chrono::duration<double>(run.Pc.Now()).count();
    return seconds >= (run.Host.Terminal.Input.size() == 2 ? 0.3 : 0.8);
  };
  run.Play("D:\\A.CMF");
  const Heard heard = run.Sound();
  EXPECT_GT(heard.Rms(0.1, 0.25), 3000);
  EXPECT_LT(heard.Rms(0.4, 0.75), 30) << "paused";
  EXPECT_GT(heard.Rms(0.9, 1.4), 3000);
  EXPECT_NEAR(heard.SoundingSeconds(), 1.5, 0.05) << "the music waited while it was paused";
  EXPECT_NEAR(heard.Pitch(0.9, 1.4), 440, 1.5);
}

}  // namespace
}  // namespace sonvexa
