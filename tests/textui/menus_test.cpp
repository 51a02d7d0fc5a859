/*
 * Runs menus on scripted keys and clicks and checks the item number or leave code that RunMenu
 * returns. Input is queued before Run, which fills an array through SetMenuItem and stays in the
 * menu until an event ends it. The selected argument goes both ways: it gives the starting item
 * and comes back with the item under the bar, so a later Run goes on from there unless the test
 * sets it again.
 */
#include "textui/menus.h"

#include "screen_fixture.h"

namespace sonvexa {
namespace {

using namespace key_modifier;

class MenusTest : public test::ScreenFixture {
 protected:
  MenusTest() {
    windows_.SetWindowColors(0x1E, 0x1F, 0x17, 0x08);
    windows_.SetMenuColors(0x70, 0x1C, 0x18);
    windows_.OpenKindWindow(10, 3, 30, 8, " File ", SingleFrame, 1, 2, false);
  }

  // Opens a menu of these items at (11, 4) on the screen.
  uint8_t Run(std::initializer_list<std::pair<std::string_view, bool>> entries, uint8_t& selected) {
    const DynArray items = Texts(static_cast<uint16_t>(entries.size()), 30);
    uint8_t index = 0;
    for (const auto& [text, disabled] : entries) menus_.SetMenuItem(items, ++index, text, disabled);
    return menus_.RunMenu(items, 0, selected);
  }
};

TEST_F(MenusTest, TheSecondColumnIsAlignedRight) {
  const DynArray items = Texts(2, 30);
  // The two characters /t part the columns, and spaces fill the row to 30: 30 - 5 - 2 = 23. A
  // disabled item begins with byte 1, which leaves 30 - 1 - 5 - 5 = 19.
  menus_.SetMenuItem(items, 1, "~Load/tF3", false);
  EXPECT_EQ(Row(items, 1), "~Load" + std::string(23, ' ') + "F3");
  menus_.SetMenuItem(items, 2, "~Quit/tAlt-X", true);
  EXPECT_EQ(Row(items, 2), "\x01~Quit" + std::string(19, ' ') + "Alt-X");
  // The second argument is how many rows count, from the first: two rows give the larger of 29 and
  // 28, one row gives 11, and 0 takes them all.
  EXPECT_EQ(menus_.MaxLabelWidth(items, 2), 29) << "the mark and the '~' take no room";
  menus_.SetMenuItem(items, 1, "~Information", false);
  EXPECT_EQ(menus_.MaxLabelWidth(items, 1), 11);
  EXPECT_EQ(menus_.MaxLabelWidth(items, 0), 28) << "every row";
}

TEST_F(MenusTest, ItemsShowWithoutMarksAndTheirHotLettersInColour) {
  terminal_.Press(Key::Escape);
  uint8_t selected = 1;
  EXPECT_EQ(Run({{"~Load/tF3", false}, {"~Save", true}}, selected), 0);
  EXPECT_EQ(Text(12, 4, 29), "Load" + std::string(23, ' ') + "F3");
  // The bar's colour covers the hot letter as well, so 0x1C shows only on the row without the bar.
  EXPECT_EQ(AttrAt(12, 4), 0x70) << "under the bar";
  EXPECT_EQ(AttrAt(12, 5), 0x1C);
  EXPECT_EQ(Text(12, 5, 4), "Save");
  EXPECT_EQ(AttrAt(13, 5), 0x18);
}

TEST_F(MenusTest, TheBarSkipsDisabledItemsAndSeparatorsAndWraps) {
  uint8_t selected = 1;
  terminal_.Press(Key::Down);
  terminal_.Press(Key::Enter);
  // Down from item 1 passes the disabled item 2 and the empty item 3. In the next menu " ---" is a
  // separator too, though it isn't flagged as disabled.
  EXPECT_EQ(Run({{"~One", false}, {"~Two", true}, {"", false}, {"~Four", false}}, selected), 4);
  EXPECT_EQ(selected, 4);

  selected = 1;
  terminal_.Press(Key::Up);
  terminal_.Press(Key::Enter);
  EXPECT_EQ(Run({{"~One", false}, {"~Two", false}, {" ---", false}}, selected), 2)
      << "Up from the first wraps";

  selected = 2;
  terminal_.Press(Key::Enter);
  EXPECT_EQ(Run({{"~One", false}, {"~Two", true}, {"~Three", false}}, selected), 3)
      << "a start on a disabled item";
}

TEST_F(MenusTest, HotLettersChooseDisabledItemsTooAndTheLaterOfTwoWins) {
  uint8_t selected = 1;
  terminal_.Type("t");
  // No Enter follows: the letter alone ends the menu, typed in either case.
  EXPECT_EQ(Run({{"~One", false}, {"~Two", true}}, selected), 2);
  terminal_.Type("F");
  EXPECT_EQ(Run({{"~File", false}, {"~Fade", false}, {"~Other", false}}, selected), 2);
  terminal_.Type("f");
  EXPECT_EQ(Run({{"~File", false}, {"~Fade", false}, {"~Other", false}}, selected), 2);
}

TEST_F(MenusTest, LeftAndRightLeaveWithTheBarKept) {
  uint8_t selected = 1;
  terminal_.Press(Key::Down);
  terminal_.Press(Key::Left);
  EXPECT_EQ(Run({{"~One", false}, {"~Two", false}}, selected), MenuLeft);
  EXPECT_EQ(selected, 2);
  terminal_.Press(Key::Right);
  EXPECT_EQ(Run({{"~One", false}, {"~Two", false}}, selected), MenuRight);
  EXPECT_EQ(selected, 2);
}

TEST_F(MenusTest, AHotKeyRunsInsideTheMenuOnceAndLeavesTheColoursAsTheyWere) {
  int runs = 0;
  handlers_.SetKeyHandler(KeyAltS, [&] {
    ++runs;
    EXPECT_FALSE(handlers_.Enabled(KeyAltS));
    EXPECT_EQ(handlers_.HandlerItem, 2);
    // Both changes must be undone by the time RunMenu returns: the bar goes back to 0x70 and the
    // text to 0x17, the window's text colour.
    windows_.SetMenuColors(0x00, 0x00, 0x00);
    console_.TextAttribute = 0x4F;
  });
  uint8_t selected = 2;
  terminal_.Input.emplace_back(TerminalKey{.Char = 's', .Modifiers = Alt});
  terminal_.Press(Key::Escape);
  EXPECT_EQ(Run({{"~One", false}, {"~Two", false}}, selected), 0);
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(handlers_.Enabled(KeyAltS));
  EXPECT_EQ(windows_.Colors.MenuBar, 0x70);
  EXPECT_EQ(console_.TextAttribute, 0x17);
}

class MenusWithMouseTest : public test::ScreenFixture {
 protected:
  // The mouse goes in as an argument because the base builds the mouse driver before this body
  // runs.
  MenusWithMouseTest() : ScreenFixture(true) {
    windows_.SetWindowColors(0x1E, 0x1F, 0x17, 0x08);
    windows_.SetMenuColors(0x70, 0x1C, 0x18);
    // A kind 1 window has the left and right marks on its lower row: frame (10, 3) to (43, 8).
    windows_.OpenKindWindow(10, 3, 30, 4, " File ", SingleFrame, 1, 1, false);
  }
  uint8_t Run() {
    const DynArray items = Texts(4, 30);
    for (uint8_t i = 1; i <= 4; ++i) menus_.SetMenuItem(items, i, "Item " + std::to_string(i), false);
    selected_ = 1;
    return menus_.RunMenu(items, 0, selected_);
  }
  uint8_t selected_ = 1;
};

TEST_F(MenusWithMouseTest, ClicksChooseRowsOrLeaveByTheMarks) {
  struct ClickCase {
    int Column, Row;  // from 1
    uint8_t Button;
    uint8_t Result;
  };
  const ClickCase cases[] = {
      {20, 5, mouse_button::Left, 2},         {11, 8, mouse_button::Left, MenuLeft},
      {42, 8, mouse_button::Left, MenuRight}, {60, 20, mouse_button::Left, 0},
      {20, 6, mouse_button::Right, 0},
  };
  for (const ClickCase& c : cases) {
    // Click counts from 0. Item 1 is on row 4, just under the frame's top, so a left click on row
    // 5 gives 2. The right button gives 0 even on item 3.
    terminal_.Click(c.Column - 1, c.Row - 1, c.Button);
    EXPECT_EQ(Run(), c.Result) << c.Column << "," << c.Row;
  }
}

TEST_F(MenusWithMouseTest, TheArrowMarksMoveTheBar) {
  ASSERT_EQ(Text(43, 4, 1), "\x1E");
  terminal_.Click(42, 3);  // the up mark at (43, 4) wraps to the last item
  terminal_.Click(10, 7);  // the left mark keeps the bar's item
  EXPECT_EQ(Run(), MenuLeft);
  EXPECT_EQ(selected_, 4);
}

}  // namespace
}  // namespace sonvexa
