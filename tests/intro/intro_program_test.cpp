/*
 * Runs the intro in process against a fake window, a scripted console and a temporary directory
 * that stands for drive D:, then checks the picture it leaves, the console lines and the way it
 * ends. A test queues its key or close request before it calls Run, which comes back normally or
 * throws ProgramEnd. The window keeps its picture after graphics close, so pixels are checked once
 * Run is over. The window holds RGB values, so expected palette indices are first converted
 * through the default VGA palette.
 */
#include "intro/intro_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/graphics/graph_result.h"
#include "platform/graphics/vga_palette.h"
#include "platform/pc/program_end.h"
#include "tests/support/dos_on_temp_dir.h"
#include "tests/support/fake_window.h"

namespace sonvexa {
namespace {

class FakeConsole final : public IntroConsole {
 public:
  // Samples the window at every line, so after a run the flag tells whether graphics were still
  // open when the last line was written.
  void WriteLine(std::string_view line) override {
    Lines.emplace_back(line);
    WindowOpenAtLastLine = Window->IsOpen;
  }
  // Holds a queued key back at first: with PollsBeforeKey at 3, the fourth poll is the first to
  // report it, so the program has to keep polling. Polls is not reset between runs, so a later run
  // in the same test may see its key at once.
  bool KeyPressed() override {
    ++Polls;
    return !Keys.empty() && Polls > PollsBeforeKey;
  }
  // Needs a queued key, since front() of an empty deque is undefined; call it only after
  // KeyPressed has returned true.
  uint8_t ReadKey() override {
    const uint8_t key = Keys.front();
    Keys.pop_front();
    return key;
  }

  const test::FakeWindow* Window = nullptr;
  std::vector<std::string> Lines;
  bool WindowOpenAtLastLine = false;
  std::deque<uint8_t> Keys;
  int Polls = 0;
  int PollsBeforeKey = 3;
};

class IntroTest : public testing::Test {
 protected:
  IntroTest() {
    console.Window = &window;
    // The fonts go into the directory that Run names in ProgramPath, where the intro looks for
    // them.
    for (const char* font : {"HCIT.CHR", "LITT.CHR"}) {
      std::filesystem::create_directories(dos.Dir / "SUITE");
      std::filesystem::copy_file(std::filesystem::path(BUILT_SUITE_DIR) / font, dos.Dir / "SUITE" / font);
    }
  }

  void Run() {
    RunIntro({.Pc = dos.Pc,
              .Window = window,
              .System = dos.System,
              .Console = console,
              .ProgramPath = "D:\\SUITE\\INTRO.EXE"});
  }

  uint32_t Colour(uint8_t index) const { return palette[index].Rgb(); }
  uint32_t At(int x, int y) const { return window.PixelAt(x, y); }

  // The extent of the pixels of a colour within a region: left, top, right, bottom.
  std::array<int, 4> Extent(uint8_t index, int left, int top, int right, int bottom) const {
    // Starts inside out, so that the first match pulls in all four sides. Without a match it stays
    // inverted: the search for colour 12 below would give {319, 60, 0, 20}, which fails the bounds
    // on its left side.
    std::array<int, 4> box{right, bottom, left, top};
    for (int y = top; y <= bottom; ++y) {
      for (int x = left; x <= right; ++x) {
        if (At(x, y) != Colour(index)) continue;
        box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
      }
    }
    return box;
  }

  test::DosOnTempDir dos;
  test::FakeWindow window;
  FakeConsole console;
  const Palette palette = DefaultVgaPalette();
};

TEST_F(IntroTest, ShowsTheTitleScreenUntilAKeyThenClosesGraphicsAndWritesTheBanner) {
  console.Keys = {'x'};
  Run();
  ASSERT_EQ(window.Picture.size(), 320u * 200u);
  EXPECT_FALSE(window.IsOpen);
  EXPECT_TRUE(console.Keys.empty());
  ASSERT_EQ(console.Lines.size(), 1u);
  EXPECT_TRUE(console.Lines[0].starts_with("Sonvexa v2.00 - Intro Screen")) << console.Lines[0];
  EXPECT_FALSE(console.WindowOpenAtLastLine) << "graphics close before the banner";
}

TEST_F(IntroTest, DrawsTheSamePixelsAtEveryRun) {
  window.KeysToType = {0x1C0D};
  Run();
  const std::vector<uint32_t> first = window.Picture;
  window.KeysToType = {0x1C0D};
  Run();
  EXPECT_EQ(window.Picture, first);

  // Some of the 200 pixels of the unseeded generator, where nothing is drawn over them.
  struct Seeded {
    int X, Y;
    uint8_t Index;
  };
  // Two runs could agree and both be wrong, so fixed samples also pin the generator's sequence.
  for (const Seeded& p : {Seeded{154, 29, 223}, Seeded{6, 28, 36}, Seeded{282, 101, 146},
                          Seeded{305, 136, 86}, Seeded{92, 18, 161}}) {
    EXPECT_EQ(At(p.X, p.Y), Colour(p.Index)) << p.X << "," << p.Y;
  }
}

TEST_F(IntroTest, DrawsFortyFourBarsAndAStripOfAllColoursClippedAtTheRightEdge) {
  console.Keys = {'x'};
  Run();
  // Each bar is five columns wide: colour 20 covers x = 50 to 54 and colour 63 covers 265 to 269,
  // hence the checks at 49 and 270 below.
  for (int c = 20; c <= 63; ++c) {
    for (int x = 50 + 5 * (c - 20); x < 55 + 5 * (c - 20); ++x) {
      EXPECT_EQ(At(x, 50), Colour(c)) << "bar " << c;
      EXPECT_NE(At(x, 49), Colour(c)) << "bar " << c;
      if (x < 150) continue;  // the title crosses the bottom of the left ones
      EXPECT_EQ(At(x, 150), Colour(c)) << "bar " << c;
      EXPECT_NE(At(x, 151), Colour(c)) << "bar " << c;
    }
  }
  EXPECT_NE(At(49, 100), Colour(20));
  EXPECT_NE(At(270, 100), Colour(63));

  // The colours start over after 256 columns: column 256 has colour 0 again and column 319 has
  // colour 63.
  for (int x = 0; x < 320; ++x) {
    for (const int y : {1, 8, 15}) EXPECT_EQ(At(x, y), Colour(x % 256)) << x << "," << y;
    EXPECT_EQ(At(x, 0), 0u) << x;
  }
  // The line at x = 320 would wrap onto column 0 of the rows below in colour 64.
  for (int y = 1; y <= 16; ++y) EXPECT_EQ(At(0, y), 0u) << y;
}

TEST_F(IntroTest, WritesTheFourTextsInTheirPlacesAndTheLongestLineFitsTheScreen) {
  console.Keys = {'x'};
  Run();
  // left, top, right, bottom
  const std::array<int, 4> presents = Extent(12, 0, 20, 319, 60);
  EXPECT_GE(presents[0], 10);
  EXPECT_LE(presents[0], 12);
  EXPECT_GE(presents[1], 30);
  EXPECT_LE(presents[3], 46);
  EXPECT_GT(presents[2], 60);
  EXPECT_LT(presents[2], 120);

  const std::array<int, 4> lines = Extent(14, 0, 170, 319, 199);
  EXPECT_GE(lines[0], 10);
  EXPECT_LE(lines[0], 12);
  EXPECT_GE(lines[1], 172);
  EXPECT_GT(lines[2], 290) << "the longest line is all there";
  EXPECT_LT(lines[2], 319) << "and does not run off the screen";

  // The title rises from (80, 165) to the upper right. Colour 31 of the bars is white too, so its bar
  // is left out.
  std::array<int, 4> title = Extent(15, 75, 30, 104, 171);
  // The two searches skip columns 105 to 109, where the bar of colour 31 stands: 50 + 5 * (31 -
  // 20) = 105.
  const std::array<int, 4> right = Extent(15, 110, 30, 260, 171);
  title = {title[0], std::min(title[1], right[1]), right[2], std::max(title[3], right[3])};
  EXPECT_GE(title[0], 75);
  EXPECT_LE(title[0], 90);
  EXPECT_GE(title[3], 160);
  EXPECT_LE(title[3], 171);
  EXPECT_GT(title[2], 180);
  EXPECT_LT(title[2], 230);
  EXPECT_GT(title[1], 40);
  EXPECT_LT(title[1], 90);
}

TEST_F(IntroTest, AnExtendedKeyEndsItWithItsFirstByteAndSoDoKeysInTheWindowAndClosingIt) {
  console.Keys = {0, 59};  // F1
  Run();
  EXPECT_EQ(console.Keys, std::deque<uint8_t>{59}) << "the second byte is not read";
  EXPECT_EQ(console.Lines.size(), 1u);

  // The 59 left in the queue could end the next run by itself; without it, the window's key has
  // to.
  console.Keys.clear();
  window.KeysToType = {0x3B00};
  Run();
  EXPECT_EQ(console.Lines.size(), 2u);

  window.CloseToAsk = true;
  Run();
  EXPECT_EQ(console.Lines.size(), 3u);
  EXPECT_FALSE(window.IsOpen);
}

TEST_F(IntroTest, AFontThatDoesNotLoadEndsWithAnIoErrorAfterGraphicsClose) {
  struct Case {
    const char* Font;
    std::string Contents;  // none: the file is missing
    uint8_t Code;
  };
  std::string flat = dos.Dir.Read("SUITE/HCIT.CHR");
  // The font data starts after a header of 128 bytes, and its byte 8 is the height of the
  // capitals.
  flat[128 + 8] = 0;  // capitals 0 high
  // "short" ends inside the header and gives 100, while a complete file with an unusable height
  // gives 13.
  for (const Case& c :
       {Case{"LITT.CHR", "", 2}, Case{"HCIT.CHR", flat, 13}, Case{"HCIT.CHR", "short", 100}}) {
    const std::string kept = dos.Dir.Read(std::string("SUITE/") + c.Font);
    std::filesystem::remove(dos.Dir / "SUITE" / c.Font);
    if (!c.Contents.empty()) dos.Dir.Write(std::string("SUITE/") + c.Font, c.Contents);
    try {
      Run();
      ADD_FAILURE() << c.Font << " did not end the program";
    } catch (const ProgramEnd& end) {
      EXPECT_TRUE(end.IsRunError) << c.Font;
      EXPECT_EQ(end.ExitCode, c.Code) << c.Font;
      EXPECT_FALSE(window.IsOpen) << "graphics close on the way out";
    }
    EXPECT_TRUE(console.Lines.empty());
    // Puts the font back, so that the next case has one bad font only.
    dos.Dir.Write(std::string("SUITE/") + c.Font, kept);
  }
}

TEST_F(IntroTest, WithoutADisplayItWritesTheErrorTextAndEndsWithCodeZero) {
  window.HasDisplay = false;
  try {
    Run();
    ADD_FAILURE() << "the program went on";
  } catch (const ProgramEnd& end) {
    EXPECT_FALSE(end.IsRunError);
    EXPECT_EQ(end.ExitCode, 0);
  }
  EXPECT_EQ(console.Lines, std::vector<std::string>{GraphErrorText(GraphResult::NotDetected)});
  EXPECT_EQ(window.Shows, 0);
}

TEST(ProgramDirectoryTest, KeepsTheDirectoryWithItsBackslash) {
  EXPECT_EQ(ProgramDirectory("C:\\SONVEXA\\INTRO.EXE"), "C:\\SONVEXA\\");
  // A drive without a directory gains a backslash, while a bare file name gives an empty string.
  EXPECT_EQ(ProgramDirectory("C:INTRO.EXE"), "C:\\");
  EXPECT_EQ(ProgramDirectory("INTRO.EXE"), "");
}

}  // namespace
}  // namespace sonvexa
