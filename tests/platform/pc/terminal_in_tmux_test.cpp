// The probe program in a real terminal, tmux, with its keys, glyphs, signals and job control.
#include <gmock/gmock.h>

#include <string>

#include "tests/support/tmux.h"

namespace sonvexa {
namespace {

using test::Output;
using test::Tmux;

// Keys is a key in tmux's notation, such as C-y or M-x, and Word the four hex digits the probe
// should show for it.
struct KeyCase {
  const char* Keys;
  const char* Word;
};

class TerminalInTmuxTest : public testing::TestWithParam<const char*> {};

TEST_P(TerminalInTmuxTest, EveryKeyArrivesAsItsBiosWordAndTheGlyphsShow) {
  const Tmux tmux(80, 25, std::string("-u LANG -u LC_ALL TERM=") + GetParam());
  tmux.Type(std::string(SCREEN_PROBE));
  tmux.Keys("Enter");
  ASSERT_TRUE(tmux.WaitFor("last row"));
  EXPECT_THAT(tmux.Line(2),
              testing::HasSubstr("☺ ☻ ♥ ♦ ♣ ♠ • ◘ ○ ◙ ♂ ♀ ♪ ♫ ☼ ► ◄ ↕ ‼ ¶ § ▬ ↨ ↑ ↓ → ← ∟ ↔ ▲ ▼"));
  EXPECT_THAT(tmux.Line(7), testing::HasSubstr("░ ▒ ▓ │ ┤ ╡ ╢ ╖ ╕ ╣ ║ ╗ ╝ ╜ ╛ ┐"));
  EXPECT_THAT(tmux.Line(9),
              testing::HasSubstr("α ß Γ π Σ σ µ τ Φ Θ Ω δ ∞ φ ε ∩ ≡ ± ≥ ≤ ⌠ ⌡ ÷ ≈ ° ∙ · √ ⁿ ² ■"));
  const KeyCase keys[] = {
      {"F1", "3B00"},     {"F10", "4400"},    {"M-x", "2D00"},   {"M-s", "1F00"},    {"M-1", "7800"},
      {"M-5", "7C00"},    {"M-F1", "6800"},   {"M-F10", "7100"}, {"C-Left", "7300"}, {"C-Right", "7400"},
      {"C-Home", "7700"}, {"C-End", "7500"},  {"C-y", "1519"},   {"C-c", "2E03"},    {"Escape", "011B"},
      {"Home", "4700"},   {"End", "4F00"},    {"PPage", "4900"}, {"NPage", "5100"},  {"BTab", "0F00"},
      {"Enter", "1C0D"},  {"BSpace", "0E08"}, {"DC", "5300"},    {"IC", "5200"},     {"Up", "4800"},
  };
  for (const KeyCase& key : keys) {
    tmux.Keys(key.Keys);
    EXPECT_TRUE(tmux.WaitFor(std::string("key ") + key.Word)) << key.Keys << " gave: " << tmux.Line(21);
    // The a overwrites the last report, so a later wait cannot match an old word, and it shows
    // that the probe has dealt with the key before the next is sent.
    tmux.Keys("a");
    tmux.WaitFor("key 1E61");
  }
  tmux.Keys("F12");
  // The probe writes a report when a key is read, so the new NumLock state shows up with this a.
  tmux.Keys("a");
  EXPECT_TRUE(tmux.WaitFor("numlock 1"));
  tmux.Keys("q");
  EXPECT_TRUE(tmux.WaitFor("ready$"));
}

INSTANTIATE_TEST_SUITE_P(Terms, TerminalInTmuxTest,
                         testing::Values("xterm-256color", "tmux-256color", "linux"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           // GoogleTest does not allow a hyphen in a test name, so xterm-256color
                           // becomes xterm256color.
                           std::erase(name, '-');
                           return name;
                         });

TEST(TerminalInTmux, PlainLinesStayAndTheTerminalComesBackAsItWas) {
  const Tmux tmux(80, 25, "TERM=xterm-256color");
  // The terminal settings are saved before the probe and compared after it. The shell drops the
  // quotes in SA""ME, so the wait for SAME matches the result and not the typed command.
  tmux.Type("stty -a > /tmp/sxprobe-before.$$; " + std::string(SCREEN_PROBE) +
            " plain; stty -a | diff -q /tmp/sxprobe-before.$$ - && echo SA\"\"ME; rm /tmp/sxprobe-before.$$");
  tmux.Keys("Enter");
  ASSERT_TRUE(tmux.WaitFor("plain line"));
  EXPECT_THAT(tmux.Screen(), testing::HasSubstr("plain line ☺←[31m")) << "control codes show as glyphs";
  tmux.Keys("x");
  EXPECT_TRUE(tmux.WaitFor("key 2D78"));
  tmux.Keys("q");
  EXPECT_TRUE(tmux.WaitFor("SAME"));
  // Plain mode uses no full screen, so its line is still there after the end.
  EXPECT_THAT(tmux.Screen(), testing::HasSubstr("plain line"));
}

TEST(TerminalInTmux, TerminationAndHangUpEndTheProgramAndRestoreTheTerminal) {
  for (const std::string signal : {"TERM", "HUP"}) {
    const Tmux tmux(80, 25, "TERM=xterm-256color");
    tmux.Type("stty -a > /tmp/sxprobe-before.$$; " + std::string(SCREEN_PROBE) +
              "; echo code $?; stty -a | diff -q /tmp/sxprobe-before.$$ - && echo SA\"\"ME; rm "
              "/tmp/sxprobe-before.$$");
    tmux.Keys("Enter");
    ASSERT_TRUE(tmux.WaitFor("last row"));
    const std::string pid = tmux.ChildPid();
    ASSERT_FALSE(pid.empty());
    Output("kill -" + signal + " " + pid);
    EXPECT_TRUE(tmux.WaitFor("SAME")) << signal << ": " << tmux.Screen();
    // The code is 128 plus the signal's number: 15 for TERM, 1 for HUP.
    EXPECT_THAT(tmux.Screen(), testing::HasSubstr(signal == "TERM" ? "code 143" : "code 129"));
    EXPECT_TRUE(tmux.ChildPid().empty()) << "no stray process";
  }
}

TEST(TerminalInTmux, CtrlZStopsAndFgBringsTheScreenBack) {
  const Tmux tmux(80, 25, "TERM=tmux-256color");
  tmux.Type(std::string(SCREEN_PROBE));
  tmux.Keys("Enter");
  ASSERT_TRUE(tmux.WaitFor("last row"));
  tmux.Keys("C-z");
  ASSERT_TRUE(tmux.WaitFor("Stopped"));
  // While stopped, the probe must have given the shell its own screen back.
  EXPECT_THAT(tmux.Screen(), testing::Not(testing::HasSubstr("last row")));
  tmux.Type("fg");
  tmux.Keys("Enter");
  EXPECT_TRUE(tmux.WaitFor("last row"));
  // F3 shows that keys arrive again after fg, not just that the picture returns.
  tmux.Keys("F3");
  EXPECT_TRUE(tmux.WaitFor("key 3D00"));
  tmux.Keys("q");
  EXPECT_TRUE(tmux.WaitFor("ready$"));
}

TEST(TerminalInTmux, ASmallTerminalIsClippedAndAResizeRedraws) {
  const Tmux tmux(80, 24, "TERM=xterm-256color");
  tmux.Type(std::string(SCREEN_PROBE));
  tmux.Keys("Enter");
  // The bottom row is out of sight on 24 lines, so the wait is for the colour chart instead.
  ASSERT_TRUE(tmux.WaitFor("Ab"));
  EXPECT_THAT(tmux.Screen(), testing::Not(testing::HasSubstr("last row")));
  tmux.Run("resize-window -t t -y 25");
  EXPECT_TRUE(tmux.WaitFor("last row"));
  tmux.Keys("q");
  EXPECT_TRUE(tmux.WaitFor("ready$"));
}

TEST(TerminalInTmux, ClicksReachTheMouseDriver) {
  const Tmux tmux(80, 25, "TERM=xterm-256color");
  tmux.Type(std::string(SCREEN_PROBE));
  tmux.Keys("Enter");
  ASSERT_TRUE(tmux.WaitFor("last row"));
  // A mouse report in SGR form: button 0 at column 11, row 5, with M for the press and m for the
  // release. Counted from 0 that is 10 and 4; times 8 it is 80 and 32, or 0050 and 0020 in hex.
  tmux.Type("\x1B[<0;11;5M\x1B[<0;11;5m");
  tmux.Keys("a");
  EXPECT_TRUE(tmux.WaitFor("mouse 0050,0020 left 0001")) << tmux.Line(21);
  tmux.Keys("q");
}

TEST(WithoutATerminal, KeysComeFromStandardInputAndAReadAfterItsEndEndsTheProgram) {
  const std::string probe = std::string(SCREEN_PROBE) + " plain";
  // ESC [ A is the Up key, word 4800, and q ends the probe without a report. With no mouse event
  // the position is 320, 100, the middle of 640 by 200.
  EXPECT_EQ(Output("printf 'x\\033[Aq' | " + probe + "; echo code $?"),
            "plain line ☺←[31m\nkey 2D78 mouse 0140,0064 left 0000 numlock 0\n"
            "key 4800 mouse 0140,0064 left 0000 numlock 0\ncode 0\n");
  // The first read meets the end of input and throws ProgramEnd, whose code 255 main returns.
  EXPECT_EQ(Output(probe + " < /dev/null; echo code $?"), "plain line ☺←[31m\ncode 255\n");
  EXPECT_EQ(Output(std::string(SCREEN_PROBE) + " < /dev/null | wc -c"), "0\n") << "nothing is drawn";
}

}  // namespace
}  // namespace sonvexa
