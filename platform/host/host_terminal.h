// The user's terminal as the machine sees it: a screen that shows pictures of text video memory, plain
// lines before the full screen starts, and keys and mouse events coming in.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace sonvexa {

enum class CursorStyle : uint8_t { Hidden, Underline, Block };

// One picture of a text screen: rows of (character, attribute) byte pairs in code page 437.
struct TextPicture {
  int Columns = 80;
  int Rows = 25;
  std::span<const uint8_t> Cells;  // Columns * Rows * 2 bytes
  bool BrightBackgrounds = false;  // attribute bit 7: a bright background, else blinking
  bool Monochrome = false;         // the attributes of the monochrome adapter
  CursorStyle Cursor = CursorStyle::Underline;
  int CursorColumn = 0, CursorRow = 0;  // from 0
};

enum class Key : uint8_t {
  Character,  // a code page 437 character, control characters included
  Enter,
  Escape,
  Tab,
  Backspace,
  Up,
  Down,
  Left,
  Right,
  Home,
  End,
  PageUp,
  PageDown,
  Insert,
  Delete,
  Function,  // F1 to F12
};

namespace key_modifier {
constexpr uint8_t Shift = 1;
constexpr uint8_t Alt = 2;
constexpr uint8_t Ctrl = 4;
}  // namespace key_modifier

struct TerminalKey {
  Key Name = Key::Character;
  uint8_t Char = 0;       // for Character
  uint8_t Function = 0;   // 1 to 12, for Function
  uint8_t Modifiers = 0;  // key_modifier bits
  bool operator==(const TerminalKey&) const = default;
};

namespace mouse_button {
constexpr uint8_t Left = 1;
constexpr uint8_t Right = 2;
constexpr uint8_t Middle = 4;
}  // namespace mouse_button

// Where the pointer is and which buttons are down after a press, a release or a move.
struct TerminalMouse {
  int Column = 0, Row = 0;  // from 0
  uint8_t Buttons = 0;      // mouse_button bits
  bool operator==(const TerminalMouse&) const = default;
};

using TerminalEvent = std::variant<TerminalKey, TerminalMouse>;

class HostTerminal {
 public:
  virtual ~HostTerminal() = default;

  // False when there is no terminal: pictures are then never shown and keys come from standard input.
  virtual bool HasScreen() const = 0;
  virtual bool HasMouse() const = 0;

  // Draws what changed since the last picture; the first picture starts the full screen. False when the
  // picture came too soon after the one before and was not drawn: offer it again later.
  virtual bool Show(const TextPicture& picture) = 0;
  // Ends the full screen, so that plain lines follow on the ordinary terminal. The next picture starts it
  // again.
  virtual void EndScreen() = 0;
  // Draws the picture now, also when it comes sooner after the one before than pictures are drawn.
  virtual void ShowNow(const TextPicture& picture) { Show(picture); }

  // Around a child program that takes the terminal over: the keys come as the user's shell expects them
  // (echoed, by lines), and afterwards one at a time again. For a child that draws on this screen
  // (`keep_screen`) the full screen stays up; otherwise it ends, and the next picture starts it anew.
  virtual void LendToChild(bool keep_screen) {
    if (!keep_screen) EndScreen();
  }
  // `left` holds the cells that a child that kept the screen left on it, of a picture of this one's
  // size, and is empty when it left nothing that can be trusted (it ended the full screen or died). The
  // next picture then draws only what differs from `left`, or starts the full screen anew.
  virtual void TakeBackFromChild(std::span<const uint8_t> /*left*/) {}

  // The program that started this one left `picture` on its full screen: the full screen is up, and the
  // next picture draws only what differs from it.
  virtual void ContinueScreen(const TextPicture& picture) { Show(picture); }
  // At the end of a program that was started by one of the suite: true when the full screen is up, which
  // then stays up at the end for that program to draw over.
  virtual bool HandScreenToParent() { return false; }

  // The bell, on the full screen as on plain lines.
  virtual void Bell() {}

  // A line for standard error, which waits while the full screen is up and comes on the plain terminal
  // when it ends.
  virtual void Note(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }
  // The lines still waiting, which leave the terminal: for a parent that goes on with the full screen.
  virtual std::vector<std::string> TakeNotes() { return {}; }

  // Plain text in code page 437 on the ordinary terminal. CR, LF, backspace, tab and bell act as on a
  // teletype; every other byte shows as its glyph.
  virtual void Write(std::string_view text) = 0;

  // The next input, if there is one. Never waits.
  virtual std::optional<TerminalEvent> Poll() = 0;
  // True once standard input has ended and every event before its end has been taken.
  virtual bool InputEnded() const = 0;
  // The signal that asks the program to end (hang-up, termination), 0 while none came.
  virtual int EndSignal() const = 0;

  // Sleeps until input comes, a signal or a resize, or at most `duration`; nanoseconds::max() sets no
  // limit.
  virtual void Wait(std::chrono::nanoseconds duration) = 0;
};

}  // namespace sonvexa
