/*
 * Opens windows on the emulated screen and checks their frames, titles, shadows and the cells
 * given back on closing. OpenWindow takes the frame's corners, counted from 1, and makes the
 * inside the console window, counted from 0. Windows stack: closing takes the last one opened and
 * puts back the cells beneath it, those under its shadow included.
 */
#include "textui/windows.h"

#include "screen_fixture.h"

namespace sonvexa {
namespace {

class WindowsTest : public test::ScreenFixture {
 protected:
  explicit WindowsTest(bool mouse = false) : ScreenFixture(mouse) {
    windows_.SetWindowColors(0x1E, 0x1F, 0x17, 0x08);
  }
  // The corners of the open window, frame included, counted from 1.
  ConsoleWindow Outer() {
    // Left and top need no change, since the step in from the frame and the count from 0 cancel
    // out. Right and bottom need 2: an inside right of 27 means a frame at 29.
    ConsoleWindow window = console_.Window();
    return {.Left = static_cast<uint8_t>(window.Left),
            .Top = static_cast<uint8_t>(window.Top),
            .Right = static_cast<uint8_t>(window.Right + 2),
            .Bottom = static_cast<uint8_t>(window.Bottom + 2)};
  }
};

TEST_F(WindowsTest, ClosingWindowsGivesBackTheScreenWithTheCellsUnderTheShadows) {
  Pattern();
  const std::vector<uint8_t> before = Screen();
  windows_.OpenWindow(5, 3, 30, 10, " One ", SingleFrame, 0x1E, 0x1F, 2, true);
  const std::vector<uint8_t> with_one = Screen();
  windows_.OpenWindow(20, 8, 79, 20, " Two ", DoubleFrame, 0x1E, 0x1F, 1, true);
  // This frame covers part of the second window's bottom row, so its saved cells must go back
  // first.
  windows_.OpenWindow(60, 20, 80, 25, " Three ", DoubleHorizFrame, 0x1E, 0x1F, 6, true);
  EXPECT_EQ(windows_.WindowCount(), 3U);
  EXPECT_EQ(AttrAt(81 - 1, 9), 0x08) << "the shadow of the second window";
  windows_.CloseWindow();
  windows_.CloseWindow();
  EXPECT_EQ(Screen(), with_one);
  windows_.CloseAllWindows();
  EXPECT_EQ(Screen(), before);
  EXPECT_EQ(console_.Window(), (ConsoleWindow{.Left = 0, .Top = 0, .Right = 79, .Bottom = 24}));
  // With no window open this call changes nothing.
  windows_.CloseAllWindows();
  EXPECT_EQ(Screen(), before);
}

TEST_F(WindowsTest, AWindowIsTheConsoleWindowInsideItsFrame) {
  windows_.OpenWindow(10, 5, 29, 9, "Title", SingleFrame, 0x1E, 0x1F, 1, false);
  EXPECT_EQ(console_.Window(), (ConsoleWindow{.Left = 10, .Top = 5, .Right = 27, .Bottom = 7}));
  EXPECT_EQ(Text(10, 5, 20), "\xDA\xC4Title" + std::string(12, '\xC4') + "\xBF");
  EXPECT_EQ(Text(10, 9, 1), "\xC0");
  EXPECT_EQ(AttrAt(12, 5), 0x1E);
  EXPECT_EQ(AttrAt(11, 5), 0x1F);
}

TEST_F(WindowsTest, TitlesStandLeftCentredOrRightAndAreCutTo63) {
  struct TitleCase {
    TitlePos Pos;
    int Column, Row;
  };
  // In a frame 20 wide a title of 6 leaves 14 cells, so a centred one starts after 7, at column 8.
  // Position 6 puts it on the bottom row at the right.
  for (const TitleCase& c :
       {TitleCase{1, 3, 1}, TitleCase{2, 8, 1}, TitleCase{3, 12, 1}, TitleCase{6, 12, 6}}) {
    windows_.OpenWindow(1, 1, 20, 6, "TITLE!", SingleFrame, 0x1E, 0x1F, c.Pos, false);
    EXPECT_EQ(Text(c.Column, c.Row, 6), "TITLE!") << int{c.Pos};
    windows_.CloseWindow();
  }
  windows_.OpenWindow(1, 1, 80, 3, std::string(70, 'T'), SingleFrame, 0x1E, 0x1F, 1, false);
  EXPECT_EQ(windows_.TopWindow()->Title.size(), 63U);
  EXPECT_EQ(Text(9, 1, 64), std::string(63, 'T') + "\xC4");
}

TEST_F(WindowsTest, KindsGiveTheCorners) {
  struct KindCase {
    WindowKind Kind;
    ConsoleWindow Outer;
  };
  // Kinds 2 and 4 take a width and height: kind 2 ends at 10 + 40 + 3 = 53 and 5 + 12 + 1 = 18,
  // kind 4 at 10 + 40 = 50 and 5 + 12 + 3 = 20. Kinds 3 and 5 take the right column and bottom row
  // themselves.
  for (const KindCase& c : {KindCase{2, {10, 5, 53, 18}}, KindCase{4, {10, 5, 50, 20}},
                            KindCase{3, {10, 5, 40, 12}}, KindCase{5, {10, 5, 40, 12}}}) {
    windows_.OpenKindWindow(10, 5, 40, 12, "", SingleFrame, 1, c.Kind, false);
    EXPECT_EQ(Outer(), c.Outer) << int{c.Kind};
    EXPECT_EQ(windows_.ScrollBarMode, 0);
    windows_.CloseWindow();
  }
}

TEST_F(WindowsTest, WithoutAMouseListFramesArePlain) {
  windows_.OpenKindWindow(10, 5, 30, 14, "", SingleFrame, 1, 5, false);
  EXPECT_EQ(Text(30, 6, 1), "\xB3");
  EXPECT_EQ(Text(10, 5, 1), "\xDA");
}

class WindowsWithMouseTest : public WindowsTest {
 protected:
  WindowsWithMouseTest() : WindowsTest(true) {}
};

TEST_F(WindowsWithMouseTest, ListFramesGetScrollMarksAndTheCloseMark) {
  windows_.OpenKindWindow(10, 5, 30, 14, "", SingleFrame, 1, 5, false);
  EXPECT_EQ(Text(30, 6, 1), "\x1E");
  EXPECT_EQ(Text(30, 13, 1), "\x1F");
  for (int row = 7; row <= 12; ++row) EXPECT_EQ(Text(30, row, 1), "\xB1") << row;
  EXPECT_EQ(Text(30, 14, 1), "\xD9");
  EXPECT_EQ(Text(10, 5, 1), "\x04");
}

TEST_F(WindowsTest, AShadowAtTheScreenEdgeChangesOnlyCellsThatExist) {
  Pattern();
  const std::vector<uint8_t> before = Screen();
  // Only column 80 is left for the side shadow: column 81 of row 21 would be column 1 of row 22 in
  // memory. A shadow below would need row 26.
  windows_.OpenWindow(60, 20, 79, 25, "", SingleFrame, 0x1E, 0x1F, 1, true);
  EXPECT_EQ(AttrAt(80, 21), 0x08);
  EXPECT_EQ(AttrAt(1, 22), before[((21 * 80) * 2) + 1]) << "no wrap into the next row";
  windows_.CloseWindow();
  EXPECT_EQ(Screen(), before);
  windows_.OpenWindow(70, 3, 80, 8, "", SingleFrame, 0x1E, 0x1F, 1, true);
  windows_.CloseWindow();
  EXPECT_EQ(Screen(), before);
}

TEST_F(WindowsTest, WithoutAVgaColoursLoseTheirBrightBackground) {
  // The hook must be in place before SetWindowColors, which then takes off bit 7: 0x9F becomes
  // 0x1F, while 0x07 has no such bit to lose.
  const InterruptHook ega(machine_, VideoVector, [](RegisterSet& regs) { regs.BX = 0x0004; });
  windows_.SetWindowColors(0x9F, 0x9F, 0x9F, 0x07);
  EXPECT_EQ(windows_.Colors.Title, 0x1F);
  EXPECT_EQ(windows_.Colors.Frame, 0x1F);
  EXPECT_EQ(console_.TextAttribute, 0x1F);
  EXPECT_EQ(windows_.Colors.Shadow, 0x07);
}

TEST(LabelsTest, WidthsAndMarks) {
  EXPECT_EQ(LabelWidth("~Load"), 4);
  EXPECT_EQ(LabelWidth("\x01~Load"), 4);
  EXPECT_EQ(LabelWidth("Load"), 4);
  // Only the first ~ is a mark; a later one stays as text.
  EXPECT_EQ(StripHotMark("~Load ~x"), "Load ~x");
}

}  // namespace
}  // namespace sonvexa
