/*
 * Checks a text console against a fake host, on a machine put together by hand. Text goes to the
 * fake terminal as plain lines until Clear starts the full screen, and into video memory after
 * that, so the tests read the terminal's Text in the first state and the screen cells in the
 * second. Keys queued on the terminal come back through ReadKey. The last test uses a whole
 * Runtime, whose CheckBreak flag takes the place of the hand-made OnBreak callback.
 */
#include "platform/runtime/console.h"

#include <gmock/gmock.h>

#include "platform/pc/bios_data.h"
#include "platform/pc/program_end.h"
#include "platform/runtime/runtime.h"
#include "tests/support/dos_on_temp_dir.h"
#include "tests/support/fake_host.h"

namespace sonvexa {
namespace {

class ConsoleTest : public testing::Test {
 protected:
  // The characters of one screen row from `column` on, both from 1.
  std::string Row(int row, int column = 1, int count = 80) {
    std::string text;
    for (int c = column; c < column + count; ++c) {
      // A cell is two bytes, the character first and its attribute after it, so row 2, column 1 is
      // at offset 160.
      text += static_cast<char>(machine_.Memory.Byte(video_.Memory() + ((row - 1) * 80 + c - 1) * 2));
    }
    return text;
  }
  // Takes the column first, unlike Row, which takes the row first.
  uint8_t AttributeAt(int column, int row) {
    return machine_.Memory.Byte(video_.Memory() + ((row - 1) * 80 + column - 1) * 2 + 1);
  }

  // Members are built in this order and each takes references to earlier ones, so the order must
  // stay.
  test::FakeHost host_;
  Machine machine_{host_.Clock};
  VideoBios video_{machine_};
  ScreenOutput screen_{machine_, video_, host_.Terminal};
  MouseDriver mouse_{machine_, false};
  KeyboardBios keyboard_{machine_, host_.Terminal, mouse_};
  Console console_{machine_, video_, screen_, keyboard_, host_.Terminal};
};

TEST_F(ConsoleTest, PlainLinesGoToTheTerminalUntilTheFullScreenStarts) {
  console_.Write("missing overlay\r\n");
  EXPECT_EQ(host_.Terminal.Text, "missing overlay\r\n");
  EXPECT_EQ(Row(1, 1, 7), std::string(7, ' '));

  console_.Clear();
  console_.Write("on the screen");
  EXPECT_EQ(Row(1, 1, 13), "on the screen");
  EXPECT_EQ(host_.Terminal.Text, "missing overlay\r\n");

  console_.TextMode(video_mode::Text80);
  console_.Write("Fatal Error #203!\r\n");
  EXPECT_EQ(host_.Terminal.Text, "missing overlay\r\nFatal Error #203!\r\n");
}

TEST_F(ConsoleTest, TextWrapsAndScrollsInsideTheWindowOnly) {
  console_.Clear();
  console_.SetWindow(10, 5, 14, 6);
  console_.TextAttribute = 0x1E;
  // Nine characters in a window five wide and two high: five and then four, so the cursor ends in
  // column 5 with nothing scrolled. 0x1B is stored like any other character.
  console_.Write("abcdefgh\x1B");
  EXPECT_EQ(Row(5, 10, 5), "abcde");
  EXPECT_EQ(Row(6, 10, 5), "fgh\x1B ");
  EXPECT_EQ(console_.WhereX(), 5);
  console_.Write("\r\nxy");
  EXPECT_EQ(Row(5, 10, 5), "fgh\x1B ") << "scrolled up by one";
  EXPECT_EQ(Row(6, 10, 5), "xy   ");
  // Nothing was written to this cell after the scroll, so its attribute shows that the fresh row
  // is filled with TextAttribute.
  EXPECT_EQ(AttributeAt(14, 6), 0x1E);
  EXPECT_EQ(Row(5, 9, 1), " ");
  EXPECT_EQ(Row(5, 15, 1), " ");

  // Positions count from the window's corner: (2, 1) is column 11 of screen row 5, which leaves
  // just the "f".
  console_.GotoXY(2, 1);
  console_.ClearToEndOfLine();
  EXPECT_EQ(Row(5, 10, 5), "f    ");
  console_.GotoXY(6, 1);  // outside: ignored
  EXPECT_EQ(console_.WhereX(), 2);
  EXPECT_EQ(console_.WhereY(), 1);
}

TEST_F(ConsoleTest, TheWholeScreenWindowFollowsATallerFont) {
  video_.LoadRomFont(rom_font::Font8x8);
  EXPECT_EQ(console_.Window(), (ConsoleWindow{.Left = 0, .Top = 0, .Right = 79, .Bottom = 49}));
  // SetWindow counts from 1 and Window() from 0, so row 10 reads back as 9. A window smaller than
  // the screen survives the mode change.
  console_.SetWindow(1, 1, 80, 10);
  video_.SetMode(video_mode::Text80);
  EXPECT_EQ(console_.Window().Bottom, 9);
}

TEST_F(ConsoleTest, ExtendedKeysComeAsZeroThenTheirScanCode) {
  host_.Terminal.PressFunction(3);
  host_.Terminal.Type("a");
  EXPECT_TRUE(console_.KeyPressed());
  EXPECT_EQ(console_.ReadKey(), 0);
  EXPECT_EQ(console_.ReadKey(), 0x3D);
  EXPECT_EQ(console_.ReadKey(), 'a');
}

TEST_F(ConsoleTest, CtrlCIsABreakOnlyWhileTheCheckIsOn) {
  bool check = false;
  console_.OnBreak = [&] {
    if (check) Halt(BreakExitCode);
  };
  host_.Terminal.Type("\x03");
  // The callback returns without ending anything, so the key is delivered as the plain character
  // 3.
  EXPECT_EQ(console_.ReadKey(), 3);
  check = true;
  host_.Terminal.Type("\x03");
  try {
    console_.ReadKey();
    FAIL();
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.ExitCode, BreakExitCode);
  }
}

TEST(RuntimeConsoleTest, TheRunTimesBreakCheckDecidesWhatCtrlCDoes) {
  test::DosOnTempDir pc;
  Host host = pc.Host.Interfaces();
  Runtime runtime(host, pc.Pc, pc.System, {});
  pc.Host.Terminal.Type("\x03\x03");
  runtime.CheckBreak = false;
  EXPECT_EQ(runtime.Devices.Text.ReadKey(), 3);
  runtime.CheckBreak = true;
  EXPECT_EQ(runtime.Run([](Runtime& rt) { rt.Devices.Text.ReadKey(); }), BreakExitCode);
}

}  // namespace
}  // namespace sonvexa
