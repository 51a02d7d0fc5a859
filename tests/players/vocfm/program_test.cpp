// The built program, run as a user runs it: the sound it writes, the marker it leaves and the keys it
// takes in a real terminal.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "cmf_file.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tmux.h"
#include "voc_file.h"

namespace sonvexa {
namespace {

using test::CmfFile;
using test::Heard;
using test::OneSecondOfA;
using test::VocFile;

const std::string Program = std::string(BUILT_SUITE_DIR) + "/SXPFM.OVL";

// Takes the first 16-bit little-endian sample of each 4-byte frame and skips the other two bytes;
// an incomplete last frame is dropped. The casts to uint8_t stop a negative char from spreading
// its sign: 34h FFh gives FF34h, which is -204. A file that cannot be opened gives no samples, so
// it counts as silence.
Heard ReadPcm(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
  Heard heard;
  for (size_t i = 0; i + 3 < bytes.size(); i += 4) {
    heard.Left.push_back(
        static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8));
  }
  return heard;
}

struct ProgramRun {
  test::TempDir Dir;

  // The exit code, as the shell prints it.
  std::string Play(const std::string& name, const std::string& card = "sbpro") {
    // The program's own standard output is captured along with the code, so a comparison with
    // "0\n" also demands that it prints nothing there. The paths and the name go in unquoted and
    // must hold no blanks or shell characters.
    return test::Output("cd " + Dir.Path().string() + " && env SONVEXA_CARD=" + card +
                        " SONVEXA_CLOCK=fast SONVEXA_PCM=out.pcm TMP=" + Dir.Path().string() + " " + Program +
                        " " + name + " </dev/null 2>/dev/null; echo $?");
  }
};

TEST(SxpfmProgramTest, PlaysAVoiceFileAndLeavesNoMarker) {
  ProgramRun run;
  // The rate byte 165 stands for 1,000,000 / (256 - 165) = 10,989 samples a second, so 10,989
  // samples last one second. The file is stored in capitals and asked for in small letters, so the
  // name must be found regardless of case.
  run.Dir.Write("TONE.VOC", VocFile().Sound(165, VocFile::Tone(1000, 1'000'000.0 / 91, 10989)).End());
  EXPECT_EQ(run.Play("tone.voc"), "0\n");
  const Heard heard = ReadPcm(run.Dir / "out.pcm");
  EXPECT_NEAR(heard.SoundingSeconds(), 1.0, 0.02);
  EXPECT_NEAR(heard.Pitch(0.1, 0.9), 1000, 3);
  EXPECT_FALSE(run.Dir.Has("EXTERROR.TMP"));
}

TEST(SxpfmProgramTest, WithoutACardTheMarkerIsLeftAndTheExitCodeIsZero) {
  ProgramRun run;
  run.Dir.Write("TONE.VOC", VocFile().Sound(165, VocFile::Tone(1000, 1'000'000.0 / 91, 1000)).End());
  EXPECT_EQ(run.Play("TONE.VOC", "none"), "0\n");
  EXPECT_TRUE(run.Dir.Has("EXTERROR.TMP"));
  EXPECT_EQ(ReadPcm(run.Dir / "out.pcm").SoundingSeconds(), 0);
}

TEST(SxpfmProgramTest, EscInATerminalStopsAVoice) {
  test::TempDir dir;
  // Twenty seconds of tone, so that less than 10 in the output can only mean that Esc cut it
  // short.
  dir.Write("LONG.VOC", VocFile().Sound(165, VocFile::Tone(1000, 1'000'000.0 / 91, 20 * 10989)).End());
  test::Tmux tmux(80, 25, "SONVEXA_PCM=" + (dir / "out.pcm").string() + " TMP=" + dir.Path().string());
  tmux.Type("cd " + dir.Path().string() + " && " + Program + " LONG.VOC; echo code=$?");
  tmux.Keys("Enter");
  // The program needs time to start and begin the voice before the key arrives.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  tmux.Keys("Escape");
  // The typed command line shows code=$? on the screen, so this text matches only what echo prints
  // after the program has ended; out.pcm is read after that.
  EXPECT_TRUE(tmux.WaitFor("code=0"));
  EXPECT_LT(ReadPcm(dir / "out.pcm").SoundingSeconds(), 10);
  EXPECT_FALSE(dir.Has("EXTERROR.TMP"));
}

TEST(SxpfmProgramTest, PlaysAMusicFileOnEachCardAndLeavesTheMarkerWithoutOne) {
  std::vector<uint8_t> outside = CmfFile(OneSecondOfA);
  // The offset of the music goes from 56 to 240, while the file has only 70 bytes.
  outside[8] = 0xF0;  // the music block starts beyond the end
  const struct {
    const char* Card;
    std::vector<uint8_t> File;
    bool Plays;
  } cases[] = {
      {"sbpro", CmfFile(OneSecondOfA), true},
      {"sb", CmfFile(OneSecondOfA), true},
      {"sb16", CmfFile(OneSecondOfA), true},
      {"none", CmfFile(OneSecondOfA), false},
      {"sbpro", outside, false},
  };
  for (const auto& c : cases) {
    // A new directory for each case, so that neither a marker nor a sound file carries over to the
    // next.
    ProgramRun run;
    run.Dir.Write("A.CMF", c.File);
    EXPECT_EQ(run.Play("a.cmf", c.Card), "0\n") << c.Card;
    const Heard heard = ReadPcm(run.Dir / "out.pcm");
    EXPECT_NEAR(heard.SoundingSeconds(), c.Plays ? 1.0 : 0, 0.05) << c.Card;
    if (c.Plays) EXPECT_NEAR(heard.Pitch(0.2, 0.8), 440, 2) << c.Card;
    EXPECT_EQ(run.Dir.Has("EXTERROR.TMP"), !c.Plays) << c.Card;
  }
}

// The first stretch of at least `seconds` in which nothing is heard, after the sound has begun: its
// start and end in seconds, or -1.
std::pair<double, double> FirstGap(const Heard& heard, double seconds) {
  // The index after the last loud sample, where a quiet stretch would begin.
  size_t quiet_from = 0;
  bool begun = false;
  for (size_t i = 0; i < heard.Left.size(); ++i) {
    // A tone also falls below 300 around its zero crossings; those stretches are too short to
    // count. A gap is reported only when sound returns, so silence at the end gives -1. With sound
    // up to 1.0 s and again from 1.8 s, a limit of 0.5 gives about 1.0 and 1.8.
    if (std::abs(heard.Left[i]) > 300) {
      if (begun && static_cast<double>(i - quiet_from) >= seconds * Heard::Rate) {
        return {static_cast<double>(quiet_from) / Heard::Rate, static_cast<double>(i) / Heard::Rate};
      }
      begun = true;
      quiet_from = i + 1;
    }
  }
  return {-1, -1};
}

// The delta time 97h 38h holds seven bits a byte: 23 * 128 + 56 = 3,000 ticks.
TEST(SxpfmProgramTest, RightTransposesPPausesAndEscStopsMusicInATerminal) {
  test::TempDir dir;
  // A4 for 30 seconds: 3,000 ticks.
  dir.Write("LONG.CMF",
            CmfFile({0x00, 0xC0, 0x00, 0x00, 0x90, 69, 0x7F, 0x97, 0x38, 69, 0x00, 0x0A, 0xFF, 0x2F, 0x00}));
  test::Tmux tmux(80, 25, "SONVEXA_PCM=" + (dir / "out.pcm").string() + " TMP=" + dir.Path().string());
  tmux.Type("cd " + dir.Path().string() + " && " + Program + " LONG.CMF; echo code=$?");
  tmux.Keys("Enter");
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  tmux.Keys("Right");
  tmux.Keys("Right");
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  tmux.Keys("p");
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  tmux.Keys("P");
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  tmux.Keys("Escape");
  EXPECT_TRUE(tmux.WaitFor("code=0"));
  EXPECT_FALSE(dir.Has("EXTERROR.TMP"));

  const Heard heard = ReadPcm(dir / "out.pcm");
  EXPECT_NEAR(heard.Pitch(0.1, 0.5), 440, 2) << "before Right";
  // The pause is looked up in the sound itself, since the delays of the terminal make the times of
  // the key presses inexact.
  const auto [pause, resume] = FirstGap(heard, 0.5);
  // Without a gap both times are -1 and the windows below would mean nothing, so the test ends
  // here.
  ASSERT_GT(pause, 1.0) << "P paused the music";
  EXPECT_NEAR(heard.Pitch(pause - 0.5, pause - 0.1), 440 * std::exp2(2.0 / 12), 2) << "after Right twice";
  EXPECT_NEAR(heard.Pitch(resume + 0.1, resume + 0.5), 440 * std::exp2(2.0 / 12), 2) << "resumed";
  EXPECT_LT(heard.SoundingSeconds(), 10) << "Esc stopped it";
}

}  // namespace
}  // namespace sonvexa
