/*
 * Checks writes to text memory cell by cell: which segment they go to, where they are cut, and
 * whether they change the character, the attribute or both. Window writes count from the console
 * window's corner and stop at its edges, while the Fast calls and attribute runs take screen
 * columns and rows from 1. An attribute is background * 16 + foreground, so 4 and 14 make 0x4E.
 */
#include "textui/video_output.h"

#include "screen_fixture.h"

namespace sonvexa {
namespace {

class VideoOutputTest : public test::ScreenFixture {};

TEST_F(VideoOutputTest, SegmentsAndColumnsFollowTheMode) {
  struct ModeCase {
    uint8_t Mode;
    uint16_t Segment;
    uint8_t Columns;
  };
  for (const ModeCase& c :
       {ModeCase{0x03, 0xB800, 80}, ModeCase{0x07, 0xB000, 80}, ModeCase{0x13, 0xA000, 40},
        ModeCase{0x01, 0xB800, 40}, ModeCase{0x55, 0xB800, 132}}) {
    machine_.Memory.SetByte(bios_data::VideoMode, c.Mode);
    EXPECT_EQ(output_.VideoSegment(), c.Segment) << int{c.Mode};
    EXPECT_EQ(output_.ScreenColumns(), c.Columns) << int{c.Mode};
  }
}

TEST_F(VideoOutputTest, ClippedWritesStayInsideTheWindow) {
  console_.SetWindow(10, 3, 20, 6);
  // Window column 5 is screen column 14, so 7 of the 30 cells fit before the edge at 20.
  output_.WriteCharRun(5, 1, 30, 'x', 0x1E);
  EXPECT_EQ(Text(9, 3, 13), "     xxxxxxx ") << "window columns 5 to 11";
  // A start outside the window drops the whole text: column 0 does not show it from its second
  // letter on.
  output_.WriteStrAttr(0, 2, "nothing", 0x1E);
  output_.WriteStrAttr(12, 2, "nothing", 0x1E);
  output_.WriteStrAttr(1, 5, "nothing", 0x1E);
  output_.WriteStrAttr(1, 2, "", 0x1E);
  output_.WriteStrAttr(9, 2, "cut here", 0x2F);
  EXPECT_EQ(Text(9, 4, 14), "         cut  ");
  EXPECT_EQ(AttrAt(20, 4), 0x2F);
  EXPECT_EQ(AttrAt(21, 4), 0x07);
  EXPECT_EQ(output_.WindowAreaSize(), 11 * 4 * 2);
  console_.SetWindow(1, 1, 80, 25);
  EXPECT_EQ(output_.WindowAreaSize(), 4000);
}

TEST_F(VideoOutputTest, AttributeRunsEndAtColumn80) {
  output_.FastWrite(70, 1, "0123456789");
  output_.SetAttrRun(75, 1, 4, 14, 10, false);
  EXPECT_EQ(AttrAt(74, 1), 0x07);
  EXPECT_EQ(AttrAt(75, 1), 0x4E);
  EXPECT_EQ(AttrAt(80, 1), 0x4E);
  EXPECT_EQ(AttrAt(1, 2), 0x07) << "no wrap into the next row";
  EXPECT_EQ(Text(70, 1, 10), "0123456789") << "characters untouched";
  const std::vector<uint8_t> before = Screen();
  output_.SetAttrRun(81, 1, 4, 14, 3, false);
  // From column 81 there are 0 cells left and from 82 there are -1, and neither count may write.
  output_.SetAttrRun(82, 1, 4, 14, 3, false);
  EXPECT_EQ(Screen(), before);
}

TEST_F(VideoOutputTest, MonochromeKeepsOnlyBrightOrNormal) {
  machine_.Memory.SetByte(bios_data::VideoMode, 0x07);
  output_.FastWriteAttr(1, 1, "ab", 0x17);
  output_.FastWriteAttr(3, 1, "cd", 0x1F);
  // AttrAt reads segment 0xB800, so the cells at 0xB000 need a reader of their own.
  const auto mono = [&](int x) { return machine_.Memory.Byte(FarPtr{0xB000, 0} + (x - 1) * 2 + 1); };
  EXPECT_EQ(mono(1), 0x10);
  EXPECT_EQ(mono(3), 0x1F);
}

TEST_F(VideoOutputTest, CursorShapesSwapBack) {
  output_.SetCursor(cursor_shape::Hidden);
  EXPECT_EQ(video_.CursorShape(), cursor_shape::Hidden);
  // 0xFFFF is no shape: it brings back the shape before and remembers the one it replaces.
  output_.SetCursor(0xFFFF);
  EXPECT_EQ(video_.CursorShape(), cursor_shape::Underline);
  output_.SetCursor(0xFFFF);
  EXPECT_EQ(video_.CursorShape(), cursor_shape::Hidden) << "two in a row toggle";
}

TEST_F(VideoOutputTest, RectanglesSaveAndRestoreElsewhere) {
  Pattern();
  const std::vector<uint8_t> saved = output_.SaveScreenRect(3, 2, 4, 4);
  // 2 columns by 3 rows of 2 bytes make 12, after two bytes that hold the width and height.
  ASSERT_EQ(saved.size(), 14U);
  EXPECT_EQ(saved[0], 2);
  EXPECT_EQ(saved[1], 3);
  output_.RestoreScreenRect(50, 10, saved);
  for (int row = 0; row < 3; ++row) {
    EXPECT_EQ(Text(50, 10 + row, 2), Text(3, 2 + row, 2));
    EXPECT_EQ(AttrAt(51, 10 + row), AttrAt(4, 2 + row));
  }
}

TEST_F(VideoOutputTest, WindowAreasAndSnowCheckingGiveTheSameCells) {
  Pattern();
  console_.SetWindow(5, 5, 30, 10);
  const std::vector<uint8_t> area = output_.SaveWindowArea();
  output_.ShadeWindow(3, 15);
  EXPECT_EQ(Text(5, 5, 2), "\xB2\xB2");
  EXPECT_EQ(AttrAt(30, 10), 0x3F);
  // Column 31 is just outside the window, so it keeps its pattern letter: cell 750 gives 750 % 26
  // = 22, a w.
  EXPECT_EQ(Text(31, 10, 1), std::string(1, static_cast<char>('a' + (9 * 80 + 30) % 26)));
  console_.CheckSnow = true;
  output_.RestoreWindowArea(area);
  console_.CheckSnow = false;
  EXPECT_EQ(output_.SaveWindowArea(), area);
}

TEST_F(VideoOutputTest, FastWriteCharsKeepsTheColoursAndRunsOn) {
  output_.SetAttrRun(79, 1, 1, 14, 2, false);
  // Unlike an attribute run, characters go on into the next row.
  output_.FastWriteChars(79, 1, "ABC");
  EXPECT_EQ(Text(79, 1, 2), "AB");
  EXPECT_EQ(Text(1, 2, 1), "C");
  EXPECT_EQ(AttrAt(79, 1), 0x1E);
  EXPECT_EQ(AttrAt(1, 2), 0x07);
}

}  // namespace
}  // namespace sonvexa
