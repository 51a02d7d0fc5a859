// DOS's standard output on the terminal: plain lines before the full screen, the screen's teletype on it.
#include <gmock/gmock.h>

#include "platform/pc/byte_view.h"
#include "platform/runtime/runtime.h"
#include "tests/support/dos_on_temp_dir.h"

namespace sonvexa {
namespace {

class TerminalOutputTest : public testing::Test, protected test::DosOnTempDir {
 protected:
  std::string Row(int row, int count) {
    std::string text;
    for (int c = 0; c < count; ++c)
      text += static_cast<char>(Pc.Memory.Byte(Run.Devices.Video.Memory() + (row * 80 + c) * 2));
    return text;
  }
  uint8_t AttributeAt(int column, int row) {
    return Pc.Memory.Byte(Run.Devices.Video.Memory() + (row * 80 + column) * 2 + 1);
  }
  void Out(std::string_view text) { ASSERT_TRUE(System.Write(Dos::StdOut, AsBytes(text)).Ok()); }

  sonvexa::Host host_ = Host.Interfaces();
  Runtime Run{host_, Pc, System, {.ProgramPath = "C:\\SUITE\\PROGRAM"}};
};

TEST_F(TerminalOutputTest, PlainLinesUntilTheFullScreenThenTheScreenAtTheCursor) {
  Out("missing overlay\n\a");
  EXPECT_EQ(Host.Terminal.Text, "missing overlay\n\a");
  EXPECT_EQ(Row(0, 7), std::string(7, ' '));

  // A program that drew its screen writes a line through DOS: it lands at the BIOS cursor, in the
  // attributes that the cells have, and the bell rings.
  Run.Devices.Text.TextAttribute = 0x1E;
  Run.Devices.Text.Clear();
  Run.Devices.Video.SetCursorPosition(10, 3);
  Out(" DOS error [3]\r\nnext\a");
  EXPECT_EQ(Row(3, 24), "           DOS error [3]");
  EXPECT_EQ(Row(4, 4), "next");
  EXPECT_EQ(AttributeAt(11, 3), 0x1E);
  EXPECT_EQ(Run.Devices.Video.CursorColumn(), 4);
  EXPECT_EQ(Run.Devices.Video.CursorRow(), 4);
  EXPECT_EQ(Host.Terminal.Text, "missing overlay\n\a");
  EXPECT_EQ(Host.Terminal.Bells, 1);
}

TEST_F(TerminalOutputTest, ALineFeedOnTheLastRowScrollsTheScreen) {
  Run.Devices.Text.Clear();
  Run.Devices.Video.SetCursorPosition(0, 24);
  Out("last");
  Out("\r\nafter");
  EXPECT_EQ(Row(23, 4), "last");
  EXPECT_EQ(Row(24, 5), "after");
  // A full row wraps onto the next, which scrolls too.
  Out(std::string(80 - 5, '-') + "w");
  EXPECT_EQ(Row(23, 5), "after");
  EXPECT_EQ(Row(24, 1), "w");
}

TEST_F(TerminalOutputTest, OutputToAFileStaysInTheFile) {
  Run.Devices.Text.Clear();
  const uint16_t file = System.Create("D:\\OUT.TXT").Value;
  System.ForceDuplicate(file, Dos::StdOut);
  System.Close(file);
  Out("to the file\r\n");
  EXPECT_EQ(Dir.Read("OUT.TXT"), "to the file\r\n");
  EXPECT_EQ(Row(0, 11), std::string(11, ' '));
}

TEST_F(TerminalOutputTest, TheConsolesBellRingsOnTheFullScreen) {
  Run.Devices.Text.Clear();
  Run.Devices.Text.Write("a\ab");
  EXPECT_EQ(Row(0, 2), "ab");
  EXPECT_EQ(Host.Terminal.Bells, 1);
}

}  // namespace
}  // namespace sonvexa
