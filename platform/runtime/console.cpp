/*
 * Keeps a window on the screen and turns text into cells inside it, while the BIOS holds the
 * cursor and the screen's size. Public methods that use the window call `FollowScreen` first,
 * since int 10h can change the rows without telling the console. `ScreenOutput::FullScreen`
 * decides at each write whether text goes to the terminal or into cells.
 */
#include "platform/runtime/console.h"

namespace sonvexa {
namespace {

constexpr uint16_t CtrlC = 0x2E03;
constexpr uint16_t CtrlBreak = 0x0000;

}  // namespace

Console::Console(Machine& machine, VideoBios& video, ScreenOutput& screen, KeyboardBios& keyboard,
                 HostTerminal& terminal)
    : machine_(machine), video_(video), screen_(screen), keyboard_(keyboard), terminal_(terminal) {
  FollowScreen();
}

// From 80 by 25 to 80 by 50, a window over the whole screen grows to rows 0 to 49 and a smaller
// one stays. A window that no longer fits becomes the whole screen, as does any window while the
// known size is 0.
void Console::FollowScreen() {
  const int columns = video_.Columns(), rows = video_.Rows();
  if (columns == screen_columns_ && rows == screen_rows_) return;
  const bool whole = window_.Left == 0 && window_.Top == 0 && window_.Right == screen_columns_ - 1 &&
                     window_.Bottom == screen_rows_ - 1;
  if (whole || screen_rows_ == 0 || window_.Right >= columns || window_.Bottom >= rows) {
    window_ = {.Left = 0,
               .Top = 0,
               .Right = static_cast<uint8_t>(columns - 1),
               .Bottom = static_cast<uint8_t>(rows - 1)};
  }
  screen_columns_ = columns;
  screen_rows_ = rows;
}

const ConsoleWindow& Console::Window() {
  FollowScreen();
  return window_;
}

void Console::SetWindowCorners(const ConsoleWindow& window) {
  // Notes the screen's size first; otherwise the next `FollowScreen` could judge the new corners
  // by the old size and replace them.
  FollowScreen();
  window_ = window;
}

void Console::SetWindow(int x1, int y1, int x2, int y2) {
  FollowScreen();
  if (x1 < 1 || y1 < 1 || x1 > x2 || y1 > y2 || x2 > screen_columns_ || y2 > screen_rows_) return;
  window_ = {.Left = static_cast<uint8_t>(x1 - 1),
             .Top = static_cast<uint8_t>(y1 - 1),
             .Right = static_cast<uint8_t>(x2 - 1),
             .Bottom = static_cast<uint8_t>(y2 - 1)};
  GotoXY(1, 1);
}

void Console::Clear() {
  FollowScreen();
  StartFullScreen();
  video_.Scroll(0, true, TextAttribute, window_.Left, window_.Top, window_.Right, window_.Bottom);
  video_.SetCursorPosition(window_.Left, window_.Top);
}

void Console::ClearToEndOfLine() {
  FollowScreen();
  StartFullScreen();
  const int row = video_.CursorRow();
  // With the cursor right of the window, the left edge lies beyond the right one and `Scroll` does
  // nothing.
  video_.Scroll(0, true, TextAttribute, video_.CursorColumn(), row, window_.Right, row);
}

void Console::GotoXY(int x, int y) {
  FollowScreen();
  if (x < 1 || y < 1 || x > window_.Width() || y > window_.Height()) return;
  video_.SetCursorPosition(window_.Left + x - 1, window_.Top + y - 1);
}

int Console::WhereX() {
  FollowScreen();
  // Can fall outside 1 to the window's width, because `SetWindowCorners` leaves the cursor where
  // it is.
  return video_.CursorColumn() - window_.Left + 1;
}

int Console::WhereY() {
  FollowScreen();
  return video_.CursorRow() - window_.Top + 1;
}

void Console::Write(std::string_view text) {
  if (!screen_.FullScreen()) return terminal_.Write(text);
  FollowScreen();
  for (const char character : text) WriteCharacter(static_cast<uint8_t>(character));
}

// On the bottom row `row` stays and the window's text moves up instead. The caller stores the
// cursor.
void Console::NewLine(int& row) {
  if (row < window_.Bottom) {
    ++row;
  } else {
    video_.Scroll(1, true, TextAttribute, window_.Left, window_.Top, window_.Right, window_.Bottom);
  }
}

void Console::WriteCharacter(uint8_t character) {
  int column = video_.CursorColumn(), row = video_.CursorRow();
  switch (character) {
    case '\r': column = window_.Left; break;
    case '\n': NewLine(row); break;
    case '\b':
      if (column > window_.Left) --column;
      break;
    case '\a': terminal_.Bell(); break;
    default: {
      const FarPtr at = video_.Memory() + (row * video_.Columns() + column) * 2;
      machine_.Memory.SetByte(at, character);
      machine_.Memory.SetByte(at + 1, TextAttribute);
      // Wraps at once: a character in the window's last column already moves the cursor to the
      // next line, or scrolls on the bottom row.
      if (++column > window_.Right) {
        column = window_.Left;
        NewLine(row);
      }
    }
  }
  video_.SetCursorPosition(column, row);
}

void Console::CheckForBreak(uint16_t word) {
  if ((word == CtrlC || word == CtrlBreak) && OnBreak) OnBreak();
}

bool Console::KeyPressed() {
  if (pending_scan_) return true;
  // The suite's loops on this wait for a key or a click and do nothing else, so an idle program may
  // sleep until input comes.
  const std::optional<uint16_t> word = keyboard_.PeekKey(Clocks::max());
  if (word) CheckForBreak(*word);
  return word.has_value();
}

uint8_t Console::ReadKey() {
  if (pending_scan_) {
    const uint8_t scan = *pending_scan_;
    pending_scan_.reset();
    return scan;
  }
  const uint16_t word = keyboard_.ReadKey();
  CheckForBreak(word);
  const uint8_t character = LowByte(word);
  // F1 comes as 3B00h: this call returns 0 and the next one 3Bh. The optional tells a waiting scan
  // code of 0, as Ctrl-Break gives, from none.
  if (character == 0) pending_scan_ = HighByte(word);
  return character;
}

void Console::TextMode(uint8_t mode) {
  video_.SetMode(mode);
  // Follows the mode set, whose clearing writes video memory, so that the cleared cells count as
  // untouched.
  screen_.EndFullScreen();
  TextAttribute = NormalTextAttribute;
  // Without this, a mode of the same size would make `FollowScreen` return early and keep the old
  // window.
  screen_columns_ = screen_rows_ = 0;
  FollowScreen();
}

DosError TerminalOutputDevice::Write(std::span<const uint8_t> bytes, size_t& done) {
  if (screen_.FullScreen()) {
    // `Teletype` keeps the attribute of each cell and scrolls the whole screen, whatever the
    // console's window is.
    for (const uint8_t byte : bytes) video_.Teletype(byte);
  } else {
    terminal_.Write({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
  }
  done = bytes.size();
  return DosError::None;
}

}  // namespace sonvexa
