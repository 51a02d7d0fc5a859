/*
 * Drives keyboard and mouse input through a fake terminal and checks what MouseKeys makes of it.
 * The fixture wires terminal, machine, BIOS parts, mouse driver and console together, so an event
 * queued in terminal_.Input travels the same path as a real key or click. ReadKeyCode turns a key
 * into one number, and WaitHotSpot matches keys and clicks against screen areas. A derived fixture
 * runs without a mouse, where positions read as 0.
 */
#include "toolbox/mouse_keys.h"

#include <gmock/gmock.h>

#include <stdexcept>

#include "platform/pc/program_end.h"
#include "tests/support/fake_host.h"

namespace sonvexa {
namespace {

using namespace key_modifier;

class MouseKeysTest : public testing::Test {
 protected:
  // Members are initialised in the order of declaration, so machine_ exists before mouse_, and
  // keyboard_ and console_ come before keys_, which refers to them.
  explicit MouseKeysTest(bool mouse = true) : mouse_(machine_, mouse) {}

  test::FakeHost host_;
  test::FakeTerminal& terminal_ = host_.Terminal;
  Machine machine_{host_.Clock};
  VideoBios video_{machine_};
  ScreenOutput screen_{machine_, video_, terminal_};
  MouseDriver mouse_;
  KeyboardBios keyboard_{machine_, terminal_, mouse_};
  Console console_{machine_, video_, screen_, keyboard_, terminal_};
  MouseKeys keys_{machine_, console_, keyboard_};
  // A member rather than a local, so that the spy handler can read it although it is set only
  // after the hook is in place.
  FarPtr spy_previous_;
};

struct KeyCodeCase {
  TerminalKey Key;
  KeyCode Code;
};

TEST_F(MouseKeysTest, KeysBecomeKeyCodes) {
  // Many special keys give their BIOS scan code plus 300: F1 has scan code 59 and reads as 359,
  // Alt-X has 45 and reads as 345. PageDown, Delete and Insert have codes of their own, and plain
  // characters keep their value.
  const KeyCodeCase cases[] = {
      {{.Name = Key::Home}, KeyHome},
      {{.Name = Key::Home, .Modifiers = Ctrl}, 419},
      {{.Name = Key::End, .Modifiers = Ctrl}, 417},
      {{.Name = Key::Function, .Function = 10}, 368},
      {{.Name = Key::Function, .Function = 3}, 361},
      {{.Name = Key::Function, .Function = 1}, 359},
      {{.Char = '1', .Modifiers = Alt}, 420},
      {{.Char = '5', .Modifiers = Alt}, 424},
      {{.Char = 'x', .Modifiers = Alt}, 345},
      {{.Char = 's', .Modifiers = Alt}, 331},
      {{.Char = 'd', .Modifiers = Alt}, 332},
      {{.Char = 'f', .Modifiers = Alt}, 333},
      {{.Name = Key::Tab, .Modifiers = Shift}, 315},
      {{.Name = Key::Escape}, 27},
      {{.Char = 3}, 3},
      {{.Char = 25}, 25},
      {{.Name = Key::PageDown}, 503},
      {{.Name = Key::Delete}, 507},
      {{.Name = Key::Insert}, 522},
      {{.Char = 'b'}, 'b'},
  };
  for (const KeyCodeCase& c : cases) {
    terminal_.Input.emplace_back(c.Key);
    EXPECT_EQ(keys_.ReadKeyCode(), c.Code) << c.Code;
  }
}

TEST_F(MouseKeysTest, AKeyChoosesTheSpotUnderThePointerBeforeItsOwnSpot) {
  HotSpotList spots;
  SetHotSpot(spots, 1, 0, 0, 79, 7, KeyEnter);
  SetHotSpot(spots, 2, 100, 100, 179, 107, KeyEsc);
  keys_.MouseMoveTo(8, 0);
  terminal_.Press(Key::Escape);
  // Escape belongs to spot 2, but pixel (8, 0) lies inside spot 1, and the position wins. At (300,
  // 150) no spot is hit, so the key decides.
  EXPECT_EQ(keys_.WaitHotSpot(spots, 2), 1);
  keys_.MouseMoveTo(300, 150);
  terminal_.Press(Key::Escape);
  EXPECT_EQ(keys_.WaitHotSpot(spots, 2), 2);
}

TEST_F(MouseKeysTest, AClickChoosesItsSpotAndAMissBeepsAndWaitsOn) {
  HotSpotList spots;
  // Cells count from 1 and terminal positions from 0: column 52, row 13 is pixel (416, 104),
  // inside 392 to 448 and on the spot's only line, 104.
  SetHotSpot(spots, 1, CellToPixel(50), CellToPixel(14), CellToPixel(57), CellToPixel(14), KeyEsc);
  // Coordinates of -1 with MouseClickCode take a click anywhere. The first wait is given a count
  // of 1 and so does not look at this spot.
  SetHotSpot(spots, 2, -1, -1, -1, -1, MouseClickCode);
  terminal_.Type("z");
  terminal_.Input.emplace_back(TerminalMouse{.Column = 52, .Row = 13, .Buttons = mouse_button::Left});
  const Clocks start = machine_.Now();
  EXPECT_EQ(keys_.WaitHotSpot(spots, 1), 1);
  EXPECT_GE(machine_.Now() - start, ToClocks(std::chrono::milliseconds(100))) << "the beep for z";

  // The button has to be seen released before the next press counts as a new click.
  terminal_.Input.emplace_back(TerminalMouse{.Column = 52, .Row = 13, .Buttons = 0});
  machine_.Idle();
  terminal_.Input.emplace_back(TerminalMouse{.Column = 2, .Row = 2, .Buttons = mouse_button::Left});
  EXPECT_EQ(keys_.WaitHotSpot(spots, 2), 2) << "any click";
}

TEST_F(MouseKeysTest, ShowAndHideCallTheDriverOnceEach) {
  std::vector<uint16_t> calls;
  const InterruptHook spy(machine_, MouseVector, [&](RegisterSet& regs) {
    // AX is noted before the call is passed on, because the driver may change the registers.
    calls.push_back(regs.AX);
    machine_.Routines.Call(spy_previous_, regs);
  });
  // Has to happen before the first mouse call, since the handler passes each call on through this
  // pointer.
  spy_previous_ = spy.Previous();
  keys_.MouseHide();
  keys_.MouseShow();
  keys_.MouseShow();
  keys_.MouseHide();
  keys_.MouseHide();
  // Five requests reach the driver as three calls. Mouse drivers count nested hides, so a repeated
  // hide that got through would need as many shows to undo.
  EXPECT_THAT(calls, testing::ElementsAre(mouse_function::Hide, mouse_function::Show, mouse_function::Hide));
}

TEST_F(MouseKeysTest, ReleasesAreCountedPerButton) {
  terminal_.Click(3, 4, mouse_button::Right);
  machine_.Idle();
  machine_.Idle();
  EXPECT_FALSE(keys_.MouseReleased(KeyLeft));
  EXPECT_TRUE(keys_.MouseReleased(KeyRight));
  // Asking uses up the release, so the second question about the right button is answered with
  // false, while the earlier one about the left took nothing from it.
  EXPECT_FALSE(keys_.MouseReleased(KeyRight));
  EXPECT_EQ(keys_.MouseX(), 24);
  EXPECT_EQ(keys_.MouseY(), 32);
}

class NoMouseTest : public MouseKeysTest {
 protected:
  NoMouseTest() : MouseKeysTest(false) {}
};

TEST_F(NoMouseTest, EveryQueryAnswersZeroSoAnyKeyChoosesTheSpotAtTheOrigin) {
  EXPECT_FALSE(keys_.MousePresent());
  EXPECT_EQ(keys_.MouseX(), 0);
  EXPECT_EQ(keys_.MouseY(), 0);
  HotSpotList spots;
  SetHotSpot(spots, 1, 100, 100, 200, 200, KeyEnter);
  SetHotSpot(spots, 2, 0, 0, 8, 8, KeyF10);
  terminal_.Type("q");
  // Without a mouse the pointer counts as being at (0, 0). Spot 2 covers that point and is chosen
  // by q, though its own key is F10.
  EXPECT_EQ(keys_.WaitHotSpot(spots, 2), 2);
}

TEST_F(NoMouseTest, AWaitAfterTheLastKeyEndsTheProgram) {
  HotSpotList spots;
  SetHotSpot(spots, 1, 100, 100, 200, 200, KeyEnter);  // away from the pointer at the origin
  terminal_.Type("x");
  terminal_.Ended = true;
  int polls = 0;
  // Turns an endless wait into a failed test: after 1000 polls the exception leaves WaitHotSpot
  // and is not caught below.
  terminal_.OnPoll = [&] {
    if (++polls > 1000) throw std::runtime_error("the wait went on after the end of the input");
  };
  try {
    keys_.WaitHotSpot(spots, 1);
    ADD_FAILURE() << "a spot was chosen";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.ExitCode, BreakExitCode);
  }
}

TEST(CellToPixelTest, CellsAreEightPixels) {
  EXPECT_EQ(CellToPixel(1), 0);
  EXPECT_EQ(CellToPixel(80), 632);
  // Every pixel of a cell leads back to it.
  for (const uint8_t cell : {1, 2, 80}) {
    EXPECT_EQ(PixelToCell(CellToPixel(cell)), cell);
    EXPECT_EQ(PixelToCell(CellToPixel(cell) + 7), cell);
  }
}

}  // namespace
}  // namespace sonvexa
