// The built program, run as a user runs it: the sound it writes, the marker it leaves and the keys it
// takes in a real terminal.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/support/tmux.h"
#include "voc_file.h"

namespace sonvexa {
namespace {

using test::Heard;
using test::VocFile;

const std::string Program = std::string(BUILT_SUITE_DIR) + "/SXPFM.OVL";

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
    return test::Output("cd " + Dir.Path().string() + " && env SONVEXA_CARD=" + card +
                        " SONVEXA_CLOCK=fast SONVEXA_PCM=out.pcm TMP=" + Dir.Path().string() + " " + Program +
                        " " + name + " </dev/null 2>/dev/null; echo $?");
  }
};

TEST(SxpfmProgramTest, PlaysAVoiceFileAndLeavesNoMarker) {
  ProgramRun run;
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
  dir.Write("LONG.VOC", VocFile().Sound(165, VocFile::Tone(1000, 1'000'000.0 / 91, 20 * 10989)).End());
  test::Tmux tmux(80, 25, "SONVEXA_PCM=" + (dir / "out.pcm").string() + " TMP=" + dir.Path().string());
  tmux.Type("cd " + dir.Path().string() + " && " + Program + " LONG.VOC; echo code=$?");
  tmux.Keys("Enter");
  std::this_thread::sleep_for(std::chrono::seconds(1));
  tmux.Keys("Escape");
  EXPECT_TRUE(tmux.WaitFor("code=0"));
  EXPECT_LT(ReadPcm(dir / "out.pcm").SoundingSeconds(), 10);
  EXPECT_FALSE(dir.Has("EXTERROR.TMP"));
}

}  // namespace
}  // namespace sonvexa
