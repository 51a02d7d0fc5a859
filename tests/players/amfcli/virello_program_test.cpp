// The built VIRELLO, run as a user runs it from a shell: its lines, its exit codes and the sound it
// writes, with the keys on standard input.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/heard_side.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tiny_amf.h"
#include "tests/support/tmux.h"
#include "tests/support/tone_amf.h"

namespace sonvexa {
namespace {

const std::string Program = std::string(BUILT_SUITE_DIR) + "/VIRELLO";

// Each run has a directory of its own, which holds the module, is the program's working directory
// and receives out.pcm. Play has to come first: it fills Lines and leaves the sound that Sound
// reads.
struct ProgramRun {
  test::TempDir Dir;
  std::string Lines;

  // Runs the program on `name` with Esc on its input after a second; gives the exit code.
  int Play(const std::string& name, const std::string& card) {
    // The status after a pipeline is that of its last command, so the code is the program's and
    // not that of the sleep. Name and card reach the shell unquoted and must hold no spaces.
    const std::string out = test::Output(
        "cd '" + Dir.Path().string() + "' && (sleep 1; printf '\\033') | env SONVEXA_CARD=" + card +
        " SONVEXA_CLOCK=fast SONVEXA_PCM=out.pcm " + Program + " " + name + " 2>/dev/null; echo \"code=$?\"");
    // Searched from the end, so the shell's own mark wins even if the program prints the same
    // text.
    const size_t code = out.rfind("code=");
    Lines = out.substr(0, code);
    return std::stoi(out.substr(code + 5));
  }

  std::vector<int16_t> Sound() const {
    std::ifstream in(Dir / "out.pcm", std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    std::vector<int16_t> samples;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
      // Low byte first. Without the casts to uint8_t a signed char would spread its sign over the
      // high byte: 0x80 0x01 has to give 0x0180, 384, and not -128.
      samples.push_back(
          static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8));
    }
    return samples;
  }
};

TEST(VirelloProgram, PlaysBothSidesOfAModuleUntilEsc) {
  ProgramRun run;
  // The right note lies 12 semitones higher, an octave, hence the factor 2 in the high tone below.
  run.Dir.Write("TONES.AMF", testing::ToneAmf(testing::SampleNote, testing::SampleNote + 12));
  ASSERT_EQ(run.Play("TONES.AMF", "sb16"), 0);
  EXPECT_NE(run.Lines.find("Sound Card  : Sound Blaster 16 v4.05"), std::string::npos);
  EXPECT_NE(run.Lines.find("Music Stopped."), std::string::npos);
  const std::vector<int16_t> sound = run.Sound();
  // Half a second is skipped and one second measured, so out.pcm has to hold at least 1.5 s.
  const test::Side left(sound, 0, SoundOut::Rate / 2, SoundOut::Rate);
  const test::Side right(sound, 1, SoundOut::Rate / 2, SoundOut::Rate);
  ASSERT_EQ(left.Size(), static_cast<size_t>(SoundOut::Rate));
  const double low = testing::SineHz;
  const double high = 2 * testing::SineHz;
  EXPECT_NEAR(left.PeakNear(low, 0.05) / low, 1, 0.003);
  EXPECT_NEAR(right.PeakNear(high, 0.05) / high, 1, 0.003);
  // A hundredfold power is a tenfold level.
  EXPECT_GT(left.PowerAt(low), 100 * left.PowerAt(high));
  EXPECT_GT(right.PowerAt(high), 100 * right.PowerAt(low));
}

TEST(VirelloProgram, EndsWithTheCodeOfWhatFailed) {
  const std::vector<uint8_t> whole = testing::TinyAmf();
  const struct {
    const char* What;
    std::vector<uint8_t> File;
    const char* Card;
    const char* Line;
    int Code;
  } cases[] = {
      {"no card", whole, "none", "error in initializing soundcard", 1},
      {"cut in its sample data", {whole.begin(), whole.end() - 1}, "sbpro", "error in loading module", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    ProgramRun run;
    run.Dir.Write("SONG.AMF", c.File);
    EXPECT_EQ(run.Play("SONG.AMF", c.Card), c.Code);
    EXPECT_NE(run.Lines.find(c.Line), std::string::npos) << run.Lines;
  }
}

}  // namespace
}  // namespace sonvexa
