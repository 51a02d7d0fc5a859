// The run time's text console: a window on the screen, the attribute that output and clearing use, the
// cursor, text written with wrapping and scrolling, and the keyboard read a character at a time.
//
// Before the full screen has started, written text goes to the ordinary terminal as plain lines; after
// it, into video memory. Control characters other than CR, LF, backspace and bell are shown as glyphs in
// both. The window follows the screen when a new font changes the number of rows and it covered it all.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/dos/char_device.h"
#include "platform/host/host_terminal.h"
#include "platform/pc/keyboard_bios.h"
#include "platform/pc/machine.h"
#include "platform/pc/screen_output.h"
#include "platform/pc/video_bios.h"

namespace sonvexa {

// Corners of the console window, columns and rows from 0, both included.
struct ConsoleWindow {
  uint8_t Left = 0, Top = 0, Right = 79, Bottom = 24;
  int Width() const { return Right - Left + 1; }
  int Height() const { return Bottom - Top + 1; }
  bool operator==(const ConsoleWindow&) const = default;
};

constexpr uint8_t NormalTextAttribute = 0x07;

class Console {
 public:
  Console(Machine& machine, VideoBios& video, ScreenOutput& screen, KeyboardBios& keyboard,
          HostTerminal& terminal);

  const ConsoleWindow& Window();
  // Sets the corners directly, as the toolkit does when it draws a frame; the cursor stays.
  void SetWindowCorners(const ConsoleWindow& window);
  // Columns and rows from 1, absolute; ignored unless they make a window on the screen. The cursor goes to
  // the window's first cell.
  void SetWindow(int x1, int y1, int x2, int y2);

  uint8_t TextAttribute = NormalTextAttribute;
  // True on an adapter whose memory shows snow unless written during a retrace.
  bool CheckSnow = false;
  // Called for Ctrl-C and Ctrl-Break, which it ends the program for while the run time's break check is
  // on. When it returns, Ctrl-C is key 3.
  std::function<void()> OnBreak;

  // Starts the full screen, as every direct write into video memory does.
  void StartFullScreen() { screen_.StartFullScreen(); }

  void Clear();
  void ClearToEndOfLine();
  // Window-relative, from 1; ignored outside the window.
  void GotoXY(int x, int y);
  int WhereX();
  int WhereY();
  void Write(std::string_view text);

  // For a loop that waits for input: while the machine rests, an empty look sleeps until input comes.
  bool KeyPressed();
  // A character; an extended key gives 0 and then its scan code on the next call.
  uint8_t ReadKey();

  // Sets a text mode, which clears the screen and gives back the whole screen as window. It also ends the
  // full screen: what the console writes next are plain lines again.
  void TextMode(uint8_t mode);

 private:
  void FollowScreen();
  void WriteCharacter(uint8_t character);
  void NewLine(int& row);
  void CheckForBreak(uint16_t word);

  Machine& machine_;
  VideoBios& video_;
  ScreenOutput& screen_;
  KeyboardBios& keyboard_;
  HostTerminal& terminal_;
  ConsoleWindow window_;
  int screen_columns_ = 0, screen_rows_ = 0;
  std::optional<uint8_t> pending_scan_;
};

// DOS's output to the terminal: on the full screen it goes through the BIOS's teletype at the cursor,
// as a DOS program's output appears; before it, as plain lines.
class TerminalOutputDevice final : public CharDevice {
 public:
  TerminalOutputDevice(VideoBios& video, ScreenOutput& screen, HostTerminal& terminal)
      : video_(video), screen_(screen), terminal_(terminal) {}

  DosError Write(std::span<const uint8_t> bytes, size_t& done) override;

 private:
  VideoBios& video_;
  ScreenOutput& screen_;
  HostTerminal& terminal_;
};

// The PC's screen, keyboard and mouse on the host's terminal, with the run time's console on them: what a
// program's entry builds once, in this order.
struct ConsoleDevices {
  ConsoleDevices(Machine& machine, HostTerminal& terminal)
      : Video(machine),
        Screen(machine, Video, terminal),
        Mouse(machine, terminal.HasMouse()),
        Keyboard(machine, terminal, Mouse),
        Text(machine, Video, Screen, Keyboard, terminal),
        Output(Video, Screen, terminal) {
    Video.OnBell = [&terminal] { terminal.Bell(); };
  }

  VideoBios Video;
  ScreenOutput Screen;
  MouseDriver Mouse;
  KeyboardBios Keyboard;
  Console Text;
  TerminalOutputDevice Output;
};

}  // namespace sonvexa
