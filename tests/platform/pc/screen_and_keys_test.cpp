/*
 * Checks the screen, keyboard and mouse services of the emulated PC against a fake terminal. Input
 * passes from the terminal into the machine when it idles or a key is asked for, and is read back
 * through interrupts or direct calls. Output goes the other way, from video memory to the terminal
 * as a picture when the machine idles. The services keep much of their state in the machine's
 * memory, so a test can inspect it there or carry it over to another machine.
 */
#include <gmock/gmock.h>

#include "platform/pc/bios_data.h"
#include "platform/pc/key_words.h"
#include "platform/pc/keyboard_bios.h"
#include "platform/pc/mouse_driver.h"
#include "platform/pc/program_end.h"
#include "platform/pc/screen_output.h"
#include "platform/pc/screen_state.h"
#include "platform/pc/video_bios.h"
#include "tests/support/fake_host.h"

namespace sonvexa {
namespace {

using namespace key_modifier;
using testing::ElementsAre;

class ScreenAndKeysTest : public testing::Test {
 protected:
  // Calls the keyboard interrupt as a program would: function 0 reads a key and function 1 looks
  // without taking it. A look that finds none sets the zero flag, which becomes 0xFFFF here to
  // tell it from a key word.
  uint16_t Int16(uint8_t function) {
    RegisterSet regs;
    regs.SetAH(function);
    machine_.Interrupt(KeyboardVector, regs);
    return function == 1 && regs.Zero() ? 0xFFFF : regs.AX;
  }

  // Later members take references to earlier ones, so the order matters: the host is built first
  // and destroyed last.
  test::FakeHost host_;
  test::FakeTerminal& terminal_ = host_.Terminal;
  Machine machine_{host_.Clock};
  VideoBios video_{machine_};
  ScreenOutput screen_{machine_, video_, terminal_};
  MouseDriver mouse_{machine_, true};
  KeyboardBios keyboard_{machine_, terminal_, mouse_};
};

// The high byte of a word is as a rule the key's scan code and the low byte its character: 'a' is
// 0x1E and 0x61. With Alt, and for function keys, the low byte is 0.
struct KeyWordCase {
  TerminalKey Key;
  uint16_t Word;
};

TEST(KeyWordsTest, KeysGiveTheWordsOfAPcKeyboard) {
  const KeyWordCase cases[] = {
      {{.Char = 'a'}, 0x1E61},
      {{.Char = 'A'}, 0x1E41},
      {{.Char = '!'}, 0x0221},
      {{.Char = ' '}, 0x3920},
      {{.Char = 3}, 0x2E03},     // Ctrl-C
      {{.Char = 25}, 0x1519},    // Ctrl-Y
      {{.Char = 0x82}, 0x0082},  // é comes as a character without a key
      {{.Char = 'x', .Modifiers = Alt}, 0x2D00},
      {{.Char = 'S', .Modifiers = Alt}, 0x1F00},
      {{.Char = '1', .Modifiers = Alt}, 0x7800},
      {{.Char = '5', .Modifiers = Alt}, 0x7C00},
      {{.Name = Key::Enter}, 0x1C0D},
      {{.Name = Key::Escape}, 0x011B},
      {{.Name = Key::Tab, .Modifiers = Shift}, 0x0F00},
      {{.Name = Key::Backspace}, 0x0E08},
      {{.Name = Key::Home}, 0x4700},
      {{.Name = Key::Home, .Modifiers = Ctrl}, 0x7700},
      {{.Name = Key::End, .Modifiers = Ctrl}, 0x7500},
      {{.Name = Key::Left, .Modifiers = Ctrl}, 0x7300},
      {{.Name = Key::Right, .Modifiers = Ctrl}, 0x7400},
      {{.Name = Key::PageDown}, 0x5100},
      {{.Name = Key::Delete}, 0x5300},
      {{.Name = Key::Function, .Function = 1}, 0x3B00},
      {{.Name = Key::Function, .Function = 10}, 0x4400},
      {{.Name = Key::Function, .Function = 1, .Modifiers = Alt}, 0x6800},
      {{.Name = Key::Function, .Function = 10, .Modifiers = Ctrl}, 0x6700},
      {{.Name = Key::Function, .Function = 11}, 0x8500},
  };
  for (const KeyWordCase& c : cases) {
    EXPECT_EQ(BiosKeyWord(c.Key), c.Word) << std::hex << c.Word;
  }
}

TEST_F(ScreenAndKeysTest, KeysQueueInTheBiosBufferAndStayThereUntilRead) {
  terminal_.Type("ab");
  terminal_.PressFunction(3);
  EXPECT_EQ(Int16(1), 0x1E61);
  const RealMemory& memory = machine_.Memory;
  // Head and tail differ while the buffer holds a key, so the look above has left it there.
  EXPECT_NE(memory.Word(bios_data::KeyBufferHead), memory.Word(bios_data::KeyBufferTail));
  EXPECT_EQ(Int16(0), 0x1E61);
  EXPECT_EQ(keyboard_.ReadKey(), 0x3062);
  EXPECT_EQ(keyboard_.ReadKey(), 0x3D00);
  EXPECT_EQ(Int16(1), 0xFFFF);
}

TEST_F(ScreenAndKeysTest, MoreKeysThanTheBufferHoldsWaitTheirTurn) {
  // The PC's buffer is a ring of 16 words that holds 15 keys, as equal head and tail mean empty.
  // The 26 letters must still come out without loss or change of order.
  const std::string typed = "abcdefghijklmnopqrstuvwxyz";
  terminal_.Type(typed);
  std::string read;
  for (size_t i = 0; i < typed.size(); ++i) read += static_cast<char>(LowByte(keyboard_.ReadKey()));
  EXPECT_EQ(read, typed);
}

TEST_F(ScreenAndKeysTest, F12TogglesNumLock) {
  EXPECT_FALSE(keyboard_.NumLock());
  terminal_.PressFunction(12);
  // The x gives ReadKey a key to return after F12 has been taken in.
  terminal_.Type("x");
  keyboard_.ReadKey();
  EXPECT_TRUE(keyboard_.NumLock());
  EXPECT_TRUE(Bit(machine_.Memory.Byte(bios_data::ShiftFlags), 5));
}

TEST_F(ScreenAndKeysTest, AfterTheEndOfInputAPollFindsNoneAndAReadEndsTheProgram) {
  terminal_.Type("q");
  terminal_.Ended = true;
  EXPECT_EQ(keyboard_.ReadKey(), 0x1071);
  // A look can report that there is no key, so a polling program goes on; the blocking read below
  // could never be satisfied and throws ProgramEnd instead.
  EXPECT_FALSE(keyboard_.PeekKey(Machine::SliceLength));
  try {
    keyboard_.ReadKey();
    FAIL();
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.ExitCode, 255);
  }
}

TEST_F(ScreenAndKeysTest, AHangUpEndsTheProgramAtTheNextSlice) {
  // Signal 1 is SIGHUP, and 128 + 1 gives the exit code 129.
  terminal_.Signal = 1;
  try {
    machine_.Idle();
    FAIL();
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.ExitCode, 129);
  }
  // The way out runs the machine again without being ended a second time.
  EXPECT_NO_THROW(machine_.Idle());
}

TEST_F(ScreenAndKeysTest, TheFullScreenStartsWithTheFirstWriteIntoVideoMemory) {
  machine_.Idle();
  EXPECT_EQ(terminal_.Pictures, 0);
  EXPECT_FALSE(screen_.FullScreen());

  // The text alternates character and attribute bytes, so Cells[3] is the attribute of the I. The
  // write itself switches to full screen; the picture follows at the next idle.
  machine_.Memory.SetText({0xB800, 0}, "H\x1FI\x1F");
  EXPECT_TRUE(screen_.FullScreen());
  machine_.Idle();
  ASSERT_EQ(terminal_.Pictures, 1);
  EXPECT_EQ(terminal_.Picture.Columns, 80);
  EXPECT_EQ(terminal_.Picture.Rows, 25);
  EXPECT_EQ(terminal_.Cells[0], 'H');
  EXPECT_EQ(terminal_.Cells[3], 0x1F);
  EXPECT_EQ(terminal_.Cells[4], ' ');
  EXPECT_EQ(terminal_.Picture.Cursor, CursorStyle::Underline);

  machine_.Idle();
  EXPECT_EQ(terminal_.Pictures, 1) << "nothing changed";
  // A new cursor shape alone must count as a change, though no cell was written.
  video_.SetCursorShape(cursor_shape::Hidden);
  machine_.Idle();
  EXPECT_EQ(terminal_.Picture.Cursor, CursorStyle::Hidden);
  video_.SetCursorShape(cursor_shape::Block);
  video_.SetBlink(false);
  machine_.Idle();
  EXPECT_EQ(terminal_.Picture.Cursor, CursorStyle::Block);
  EXPECT_TRUE(terminal_.Picture.BrightBackgrounds);

  screen_.EndFullScreen();
  EXPECT_EQ(terminal_.ScreenEnds, 1);
  EXPECT_FALSE(screen_.FullScreen());
}

// A program may look between pieces of work, so a look idles a slice at most also while the machine rests;
// only a loop that does nothing but wait asks to sleep until input.
TEST(KeyLookAtRestTest, ALookIdlesASliceAtMostUnlessItAsksToWait) {
  test::KeyLaterClock clock;
  test::FakeTerminal terminal;
  Machine machine(clock);
  machine.Quiet = [] { return true; };
  MouseDriver mouse(machine, true);
  KeyboardBios keyboard(machine, terminal, mouse);
  RegisterSet regs;
  regs.SetAH(0x01);
  // Two looks, one by interrupt and one direct, may idle a slice each, hence the limit of two
  // slices below.
  machine.Interrupt(KeyboardVector, regs);
  EXPECT_TRUE(regs.Zero());
  EXPECT_FALSE(keyboard.PeekKey(Machine::SliceLength));
  EXPECT_THAT(clock.Sleeps, testing::Each(testing::Le(ToNanoseconds(Machine::SliceLength))));
  EXPECT_LE(machine.Now(), 2 * Machine::SliceLength);

  // A look without a limit asks for a sleep without one. No key reaches this terminal when the
  // sleep ends, so the look still comes back empty.
  EXPECT_FALSE(keyboard.PeekKey(Clocks::max()));
  EXPECT_EQ(clock.Sleeps.back(), std::chrono::nanoseconds::max());
}

// A host on which a sleep without a limit ends with a key a few seconds later. It notes what the terminal
// shows as each such sleep begins.
struct KeyAfterRestClock final : HostClock {
  std::chrono::nanoseconds Lead(std::chrono::nanoseconds machine_time) override { return machine_time - Now; }
  void Sleep(std::chrono::nanoseconds duration) override {
    if (duration != std::chrono::nanoseconds::max()) {
      Now += duration;
      return;
    }
    // The cell is noted before the key is pressed, so it shows what was visible during the wait; 0
    // stands for no picture yet.
    FirstCellAtRest.push_back(Terminal.Cells.empty() ? 0 : Terminal.Cells[0]);
    Terminal.Press(Key::Enter);
    Now += std::chrono::seconds(3);
  }

  test::FakeTerminal Terminal;
  std::chrono::nanoseconds Now{};
  std::vector<uint8_t> FirstCellAtRest;
};

TEST(ScreenAtRestTest, WhatWasDrawnBeforeAKeyWaitIsOnTheScreenWhileItSleeps) {
  // However far ahead of the host the machine is when the program starts to wait, the picture goes out
  // before the wait sleeps until input.
  for (const Clocks ahead : {Clocks::zero(), Machine::SliceLength, Machine::SliceLength * 3 / 2}) {
    KeyAfterRestClock clock;
    Machine machine(clock);
    machine.Quiet = [] { return true; };
    VideoBios video(machine);
    ScreenOutput screen(machine, video, clock.Terminal);
    MouseDriver mouse(machine, true);
    KeyboardBios keyboard(machine, clock.Terminal, mouse);
    machine.Spend(ahead);

    machine.Memory.SetText({0xB800, 0}, "L\x1F");
    EXPECT_EQ(keyboard.ReadKey(), 0x1C0D);
    // A single entry means a single unlimited sleep, with the L already sent when it began.
    EXPECT_THAT(clock.FirstCellAtRest, ElementsAre('L')) << "ahead by " << ahead.count() << " clocks";
  }
}

TEST_F(ScreenAndKeysTest, RomFontsGiveTheTallScreens) {
  RegisterSet regs;
  // The calls share one set of registers, so AL and BL can be checked after the last of them.
  const auto rows_after = [&](uint16_t ax, uint16_t bx = 0) {
    regs.AX = ax;
    regs.BX = bx;
    machine_.Interrupt(VideoVector, regs);
    return video_.Rows();
  };
  // Rows are scan lines divided by font height: 400 / 14 gives 28 and 400 / 8 gives 50.
  EXPECT_EQ(rows_after(0x1111), 28);
  EXPECT_EQ(machine_.Memory.Word(bios_data::PageSize), 28 * 160);
  EXPECT_EQ(rows_after(0x1112), 50);
  EXPECT_EQ(rows_after(0x0003), 25);
  // The choice of 350 lines takes effect at the next mode set, after which the 8-line font gives
  // 350 / 8 = 43 rows.
  rows_after(0x1201, 0x30);  // 350 scan lines
  rows_after(0x0003);
  EXPECT_EQ(rows_after(0x1112), 43);
  EXPECT_EQ(rows_after(0x1A00), 43);
  EXPECT_EQ(regs.AL(), 0x1A);
  EXPECT_EQ(regs.BL(), VideoBios::DisplayCode);

  // Row 49 lies below a screen of 43 rows, so the Z must not make the picture taller.
  machine_.Memory.SetByte({0xB800, 49 * 160}, 'Z');
  rows_after(0x1112);
  machine_.Idle();
  EXPECT_EQ(terminal_.Picture.Rows, 43);
}

TEST_F(ScreenAndKeysTest, AClickIsHeldForASliceAndItsReleaseCountsOnce) {
  terminal_.Click(10, 4);
  machine_.Idle();
  RegisterSet regs;
  regs.AX = mouse_function::Position;
  machine_.Interrupt(MouseVector, regs);
  // The driver counts 8 units to a character cell: column 10 gives 80 and row 4 gives 32.
  EXPECT_EQ(regs.CX, 80);
  EXPECT_EQ(regs.DX, 32);
  EXPECT_EQ(regs.BX, 1) << "the press and the release came together; the button is down for this slice";
  machine_.Idle();
  regs.AX = mouse_function::Position;
  machine_.Interrupt(MouseVector, regs);
  EXPECT_EQ(regs.BX, 0);
  regs.AX = mouse_function::Releases;
  // BX names the button on entry, 0 for the left, and holds the count on return, so it is set anew
  // before the next call.
  regs.BX = 0;
  machine_.Interrupt(MouseVector, regs);
  EXPECT_EQ(regs.BX, 1);
  regs.AX = mouse_function::Releases;
  regs.BX = 0;
  machine_.Interrupt(MouseVector, regs);
  EXPECT_EQ(regs.BX, 0) << "a release counts once";
}

TEST_F(ScreenAndKeysTest, AChildTakesTheScreenOverWithItsHeightCursorAndNumLock) {
  video_.LoadRomFont(rom_font::Font8x8);
  video_.SetBlink(false);
  video_.SetCursorPosition(7, 42);
  machine_.Memory.SetText({0xB800, 49 * 160}, "B\x4F");
  terminal_.PressFunction(12);
  // F12 is taken in while the machine idles; without this the captured state would lack NumLock.
  machine_.Idle();
  const ScreenState state = ScreenState::Capture(machine_.Memory);

  test::FakeHost child_host;
  Machine child(child_host.Clock);
  VideoBios child_video(child);
  // child_video was built before this, so it has to follow what Restore writes into memory.
  state.Restore(child.Memory);
  EXPECT_EQ(child_video.Rows(), 50);
  EXPECT_FALSE(child_video.Blink());
  EXPECT_EQ(child_video.CursorRow(), 42);
  EXPECT_EQ(child.Memory.Byte({0xB800, 49 * 160 + 1}), 0x4F);
  EXPECT_TRUE(Bit(child.Memory.Byte(bios_data::ShiftFlags), bios_data::NumLockBit));
}

TEST(MouseDriverTest, WithoutAMouseTheVectorStaysNil) {
  test::FakeClock clock;
  Machine machine(clock);
  const MouseDriver mouse(machine, false);
  // Programs can test this vector for nil to find out whether a mouse driver is there.
  EXPECT_FALSE(machine.Vector(MouseVector));
}

}  // namespace
}  // namespace sonvexa
