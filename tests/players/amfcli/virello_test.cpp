/*
 * Runs the player's logic inside the test process, with memory in place of the terminal and the
 * disk. A session hands RunVirello a set of callbacks that collect the text, take keys from a
 * queue, look files up in a map and note the stereo ports; the tests then compare the returned
 * end, the text and the state of the kit. Text and counts add up over a session's life, so each
 * case builds a fresh one. The argument reader is also tested by itself, without a session.
 */
#include "players/amfcli/virello.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "tests/support/tiny_amf.h"

namespace sonvexa {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

constexpr uint16_t KeyEsc = 27;

// A MOD of silence: its tag and one empty pattern.
std::vector<uint8_t> SilentMod() {
  // The pattern takes 64 rows of 4 channels of 4 bytes, 1024 in all, after the 1084 bytes of
  // header. The zeroed order table makes the single position play pattern 0.
  std::vector<uint8_t> file(1084 + 1024, 0);
  file[950] = 1;
  std::copy_n("M.K.", 4, file.begin() + 1080);
  return file;
}

struct Session {
  explicit Session(std::string card = "sbpro") : Kit(Exits, card) {}

  VirelloEnd operator()(const std::vector<std::string>& arguments) {
    VirelloPorts ports{
        .Write = [this](std::string_view text) { Output += text; },
        .ReadKeyCode =
            [this] {
              ++KeysRead;
              // An empty queue answers Esc, so a run without scripted keys still ends. That Esc is
              // counted in KeysRead too.
              if (Keys.empty()) return KeyEsc;
              const uint16_t key = Keys.front();
              Keys.pop_front();
              return key;
            },
        .FileExists = [this](std::string_view name) { return Files.contains(std::string(name)); },
        .ReadFile = [this](std::string_view name) -> std::optional<std::vector<uint8_t>> {
          // Throws for a name that is not in the map, so FileExists has to be asked first.
          return Files.at(std::string(name));
        },
        .StereoOn = [this](uint16_t port) { StereoPorts.push_back(port); },
    };
    return RunVirello(arguments, Kit, ports);
  }

  // The lines after the banner's five and its empty line.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < Output.size()) {
      const size_t end = Output.find("\r\n", start);
      // With no further line end, the length is larger than what is left and substr cuts it to the
      // rest, so an unfinished last line is kept. Text that closes with a line end adds no empty
      // line after it.
      lines.push_back(Output.substr(start, end - start));
      if (end == std::string::npos) break;
      start = end + 2;
    }
    return {lines.begin() + std::min<size_t>(6, lines.size()), lines.end()};
  }

  // Declared before Kit because members are built in this order and Kit's constructor is given the
  // chain.
  ExitChain Exits;
  kit::SoundKit Kit;
  std::map<std::string, std::vector<uint8_t>> Files{{"C:\\TINY.AMF", testing::TinyAmf()},
                                                    {"C:\\TINY.MOD", SilentMod()}};
  std::string Output;
  std::deque<uint16_t> Keys;
  int KeysRead = 0;
  std::vector<uint16_t> StereoPorts;
};

TEST(Virello, WithoutArgumentsShowsTheUsage) {
  Session run;
  const VirelloEnd end = run({});
  EXPECT_EQ(end.ExitCode, 0);
  EXPECT_FALSE(end.Fatal);
  EXPECT_TRUE(run.Output.starts_with("Virello v1.02"));
  EXPECT_THAT(run.Lines(), ElementsAre("Usage : VIRELLO <file name> <options>", "", "Options",
                                       "-b<nnnn> : set buffer size", "-f<nnnn> : set frequency mix rate"));
}

TEST(Virello, ReadsItsArguments) {
  struct Case {
    std::vector<std::string> Arguments;
    uint16_t Buffer;
    uint16_t Rate;
    std::string Name;
  };
  const std::string long_name(90, 'X');
  // Values above the limits come down to 8192 and 22000, and -1 ends at the upper limit as well.
  // Capital letters and unknown options change nothing and are not taken for a file name. An
  // option without a readable number gives 0, not the default. Of two names the last one counts,
  // and a name is cut to 79 characters.
  const std::vector<Case> cases{
      {{"A.AMF"}, 2048, 22000, "A.AMF"},
      {{"-b16384", "-f44100"}, 8192, 22000, ""},
      {{"-b-1"}, 8192, 22000, ""},
      {{"-B512", "-F8000", "-x", "-"}, 2048, 22000, ""},
      {{"-b512", "-f11025"}, 512, 11025, ""},
      {{"-bzz", "-f"}, 0, 0, ""},
      {{"A.AMF", "-b1024", "B.AMF"}, 1024, 22000, "B.AMF"},
      {{long_name}, 2048, 22000, long_name.substr(0, 79)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Arguments.front());
    const VirelloSettings settings = ReadVirelloArguments(c.Arguments);
    EXPECT_EQ(settings.BufferSize, c.Buffer);
    EXPECT_EQ(settings.MixRate, c.Rate);
    EXPECT_EQ(settings.ModuleFileName, c.Name);
  }
}

TEST(Virello, EndsWithTheCodeOfWhatFailed) {
  struct Case {
    const char* What;
    std::string Card;
    std::vector<std::string> Arguments;
    std::string Line;
    uint8_t Code;
    bool Fatal;
  };
  const std::vector<Case> cases{
      {"no such file", "sbpro", {"C:\\NONE.AMF"}, "module not found", 2, true},
      {"no file name", "sbpro", {"-b1024"}, "module not found", 2, true},
      {"no card", "none", {"C:\\TINY.AMF"}, "error in initializing soundcard", 1, true},
      {"not an AMF", "sbpro", {"C:\\TINY.MOD"}, "error in loading module", 3, false},
      {"a cut AMF", "sbpro", {"C:\\CUT.AMF"}, "error in loading module", 3, false},
      {"an AMF cut in its sample data", "sbpro", {"C:\\SHORT.AMF"}, "error in loading module", 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    Session run(c.Card);
    const std::vector<uint8_t> whole = testing::TinyAmf();
    run.Files["C:\\CUT.AMF"] = {whole.begin(), whole.begin() + 100};
    run.Files["C:\\SHORT.AMF"] = {whole.begin(), whole.end() - 10};
    const VirelloEnd end = run(c.Arguments);
    EXPECT_EQ(end.ExitCode, c.Code);
    EXPECT_EQ(end.Fatal, c.Fatal);
    ASSERT_FALSE(run.Lines().empty());
    EXPECT_EQ(run.Lines().front(), c.Line);
    // The bell ends the output of the fatal cases only; a module that fails to load ends with code
    // 3 and no bell.
    EXPECT_EQ(run.Output.ends_with("\a"), c.Fatal);
    EXPECT_EQ(run.KeysRead, 0);
    EXPECT_FALSE(run.Kit.TimerOpen());
  }
}

TEST(Virello, ReportsAndPlaysUntilEsc) {
  Session run;
  // The first two keys must not stop the music: three keys read means that it went on to Esc and
  // no further.
  run.Keys = {'a', ' ', KeyEsc};
  const VirelloEnd end = run({"-b4096", "-f44100", "C:\\TINY.AMF"});
  EXPECT_EQ(end.ExitCode, 0);
  EXPECT_FALSE(end.Fatal);
  const std::vector<std::string> lines = run.Lines();
  ASSERT_EQ(lines.size(), 15U);
  EXPECT_EQ(lines[0], "Sound Card  : Sound Blaster Pro v3.02");
  EXPECT_EQ(lines[1], "              I/O Address : 0220h - IRQ : 7 - DMA Channel : 1");
  EXPECT_THAT(std::vector(lines.begin() + 2, lines.begin() + 6),
              ElementsAre("", "Buffer Size : 4096 bytes", "Frequency   : 22000 Hz", ""));
  EXPECT_EQ(lines[6], "Module      : tiny amf");
  EXPECT_THAT(lines[7], ::testing::MatchesRegex("              [0-9]+ bytes"));
  EXPECT_THAT(std::vector(lines.begin() + 8, lines.end()),
              ElementsAre("              4 channels", "              1 instruments", "", "",
                          "Playing... Press <ESC> to exit", "", "Music Stopped."));
  EXPECT_EQ(run.KeysRead, 3);
  // The callback comes once, with the same port that the report shows as 0220h.
  EXPECT_THAT(run.StereoPorts, ElementsAre(0x220));
  EXPECT_FALSE(run.Kit.TimerOpen());
  EXPECT_FALSE(run.Kit.OutputRunning());
  EXPECT_EQ(run.Kit.PlayerState(), 0);

  // The close routines are in the exit chain too: player, mixer and timer, the timer first at the end.
  EXPECT_EQ(run.Exits.Depth(), 3U);
}

TEST(Virello, ReportsTheCardThatTheProbesFound) {
  struct Case {
    const char* Card;
    const char* Line;
    bool Stereo;
  };
  const std::vector<Case> cases{
      {"pas16", "Sound Card  : Pro Audio Spectrum 16 v1.00", false},
      {"sb", "Sound Card  : Sound Blaster v2.01", false},
      {"sb16", "Sound Card  : Sound Blaster 16 v4.05", false},
      {"aria", "Sound Card  : Aria Sound Card v1.00", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Card);
    Session run(c.Card);
    EXPECT_EQ(run({"C:\\TINY.AMF"}).ExitCode, 0);
    EXPECT_EQ(run.Lines().at(0), c.Line);
    EXPECT_EQ(run.Lines().at(1), "              I/O Address : 0220h - IRQ : 7 - DMA Channel : 1");
    // None of these cards gets the stereo callback, the Sound Blaster 16 included, while the Pro
    // in the test above does.
    EXPECT_EQ(!run.StereoPorts.empty(), c.Stereo);
  }
}

}  // namespace
}  // namespace sonvexa
