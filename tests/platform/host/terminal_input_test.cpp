/*
 * Feeds raw terminal bytes to TerminalInput and compares the key and mouse events that come out.
 * Bytes go in through Feed, Flush settles what is still held back, and Next hands out one event at
 * a time until it has none. The last test checks the code page 437 tables, whose bytes are also
 * what character keys carry.
 */
#include "platform/host/terminal_input.h"

#include <gmock/gmock.h>

#include <vector>

#include "platform/host/cp437.h"

namespace sonvexa {
namespace {

using namespace key_modifier;

// Flushing by default settles an unfinished tail, so a lone ESC at the end becomes the Escape key
// instead of waiting for more bytes.
std::vector<TerminalEvent> Decode(std::string_view bytes, bool flush = true) {
  TerminalInput input;
  input.Feed(bytes);
  if (flush) input.Flush();
  std::vector<TerminalEvent> events;
  while (const std::optional<TerminalEvent> event = input.Next()) events.push_back(*event);
  return events;
}

TerminalKey Named(Key name, uint8_t modifiers = 0) { return {.Name = name, .Modifiers = modifiers}; }
// Characters are code page 437 bytes, not Unicode: é, sent as C3 A9, is expected as 0x82.
TerminalKey Char(uint8_t c, uint8_t modifiers = 0) { return {.Char = c, .Modifiers = modifiers}; }
TerminalKey F(int n, uint8_t modifiers = 0) {
  return {.Name = Key::Function, .Function = static_cast<uint8_t>(n), .Modifiers = modifiers};
}

struct Sequence {
  std::string_view Bytes;
  TerminalKey Expected;
};

// What xterm, tmux and the Linux console send for the keys that the suite's screens name.
TEST(TerminalInputTest, SequencesOfXtermTmuxAndTheLinuxConsole) {
  // The number after the semicolon is the modifier: 2 for Shift, 3 for Alt, 5 for Ctrl. The Alt+1
  // row splits its literal because a hex escape would otherwise take the digit 1 in as well.
  const Sequence sequences[] = {
      {"\x1B[A", Named(Key::Up)},
      {"\x1BOB", Named(Key::Down)},
      {"\x1B[1;5D", Named(Key::Left, Ctrl)},
      {"\x1B[1;5C", Named(Key::Right, Ctrl)},
      {"\x1B[1;5H", Named(Key::Home, Ctrl)},
      {"\x1B[1;5F", Named(Key::End, Ctrl)},
      {"\x1B[1~", Named(Key::Home)},
      {"\x1B[4~", Named(Key::End)},
      {"\x1B[7~", Named(Key::Home)},
      {"\x1B[8~", Named(Key::End)},
      {"\x1B[2~", Named(Key::Insert)},
      {"\x1B[3~", Named(Key::Delete)},
      {"\x1B[5~", Named(Key::PageUp)},
      {"\x1B[6~", Named(Key::PageDown)},
      {"\x1BOP", F(1)},
      {"\x1B[[A", F(1)},
      {"\x1B[[E", F(5)},
      {"\x1B[15~", F(5)},
      {"\x1B[21~", F(10)},
      {"\x1B[24~", F(12)},
      {"\x1B[1;3P", F(1, Alt)},
      {"\x1B[21;3~", F(10, Alt)},
      {"\x1B[13;2~", F(3, Shift)},
      {"\x1B[Z", Named(Key::Tab, Shift)},
      {"\x1Bx", Char('x', Alt)},
      {"\x1B"
       "1",
       Char('1', Alt)},
      {"\x1B\x1BOP", Named(Key::Escape)},
      {"\x19", Char(25)},
      {"\r", Named(Key::Enter)},
      {"\x7F", Named(Key::Backspace)},
      {"\t", Named(Key::Tab)},
      {"\x03", Char(3)},
      {"\x1BOp", Char('0')},
      {"\xC3\xA9", Char(0x82)},  // é
      {"\xE2\x96\x91", Char(0xB0)},
      {"\xE9", Char(0xE9)},  // not UTF-8: taken as it is
  };
  for (const Sequence& sequence : sequences) {
    const std::vector<TerminalEvent> events = Decode(sequence.Bytes);
    // The assertion has to stop the test here, since events[0] does not exist in an empty vector.
    // Only the first event is compared: for ESC ESC O P that is Escape, and what follows it goes
    // unchecked.
    ASSERT_FALSE(events.empty()) << testing::PrintToString(sequence.Bytes);
    EXPECT_EQ(std::get<TerminalKey>(events[0]), sequence.Expected) << testing::PrintToString(sequence.Bytes);
  }
}

TEST(TerminalInputTest, EscWaitsForTheRestOfASequenceAndAloneIsTheEscKey) {
  TerminalInput input;
  input.Feed("\x1B");
  // Next gives nothing yet but must not lose the ESC: the three pieces fed here join to one
  // Ctrl+Left.
  EXPECT_FALSE(input.Next());
  EXPECT_TRUE(input.Incomplete());
  input.Feed("[1;");
  EXPECT_FALSE(input.Next());
  input.Feed("5D");
  EXPECT_EQ(std::get<TerminalKey>(*input.Next()), Named(Key::Left, Ctrl));

  input.Feed("\x1B");
  input.Flush();
  EXPECT_EQ(std::get<TerminalKey>(*input.Next()), Named(Key::Escape));
  EXPECT_FALSE(input.Incomplete());
}

TEST(TerminalInputTest, MouseReportsKeepTheButtonsHeld) {
  // Reports count columns and rows from 1, events from 0: 11;5 becomes column 10, row 4. The 32
  // marks motion with the left button still held, and a final m instead of M is a release. The
  // last report is the older form, where each byte is offset by 32: '#' is 3, a release, and '!'
  // is 1, the first column or row.
  const std::vector<TerminalEvent> events =
      Decode("\x1B[<0;11;5M\x1B[<32;12;5M\x1B[<0;12;5m\x1B[<2;1;1M\x1B[M#!!");
  ASSERT_EQ(events.size(), 5U);
  EXPECT_EQ(std::get<TerminalMouse>(events[0]),
            (TerminalMouse{.Column = 10, .Row = 4, .Buttons = mouse_button::Left}));
  EXPECT_EQ(std::get<TerminalMouse>(events[1]),
            (TerminalMouse{.Column = 11, .Row = 4, .Buttons = mouse_button::Left}));
  EXPECT_EQ(std::get<TerminalMouse>(events[2]), (TerminalMouse{.Column = 11, .Row = 4, .Buttons = 0}));
  EXPECT_EQ(std::get<TerminalMouse>(events[3]),
            (TerminalMouse{.Column = 0, .Row = 0, .Buttons = mouse_button::Right}));
  EXPECT_EQ(std::get<TerminalMouse>(events[4]), (TerminalMouse{.Column = 0, .Row = 0, .Buttons = 0}));
}

TEST(TerminalInputTest, NoiseIsDroppedAndWhatFollowsStillReads) {
  // The first sequence is complete but unknown and vanishes whole. The second is broken off by the
  // control byte 1, which must still arrive as a key of its own, followed by z.
  const std::vector<TerminalEvent> events = Decode("\x1B[99;99X\x1B[12\x01z");
  ASSERT_EQ(events.size(), 2U);
  EXPECT_EQ(std::get<TerminalKey>(events[0]), Char(1));
  EXPECT_EQ(std::get<TerminalKey>(events[1]), Char('z'));
}

TEST(Cp437Test, EveryByteHasAGlyphAndTheGlyphsLeadBack) {
  // Byte 0 is left out. As each byte from 1 to 255 must come back from its own glyph, no two of
  // them may share one.
  for (int byte = 1; byte < 256; ++byte) {
    const char32_t glyph = cp437::Glyph(static_cast<uint8_t>(byte));
    // No glyph may be a control character, or printing it could steer the terminal: ESC, 0x1B, has
    // to come out as a left arrow.
    EXPECT_TRUE(glyph >= 0x20 && glyph != 0x7F) << byte;
    EXPECT_EQ(cp437::FromGlyph(glyph),
              byte == 0xFF ? std::optional<uint8_t>(0xFF) : std::optional<uint8_t>(byte))
        << byte;
  }
  EXPECT_EQ(cp437::ToUtf8("\x1B\xC9\xCD"), "\u2190\u2554\u2550");
}

}  // namespace
}  // namespace sonvexa
