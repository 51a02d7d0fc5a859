// A small program for the tests that run in a real terminal: it shows every character and colour, and
// writes the BIOS key word of each key and the mouse driver's state on the screen. 'q' ends it.
//
//   screen_probe            the chart and the key loop
//   screen_probe plain      one plain line, then the key loop without a full screen
//   screen_probe rows N     the chart on a screen of N rows (28, 43 or 50)
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/host/system_terminal.h"
#include "platform/pc/keyboard_bios.h"
#include "platform/pc/mouse_driver.h"
#include "platform/pc/program_end.h"
#include "platform/pc/screen_output.h"
#include "platform/pc/video_bios.h"

namespace sonvexa {
namespace {

class TerminalClock final : public HostClock {
 public:
  explicit TerminalClock(HostTerminal& terminal) : terminal_(terminal) {}
  std::chrono::nanoseconds Lead(std::chrono::nanoseconds machine_time) override {
    return machine_time - (std::chrono::steady_clock::now() - start_);
  }
  void Sleep(std::chrono::nanoseconds duration) override { terminal_.Wait(duration); }

 private:
  HostTerminal& terminal_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

void Put(Machine& machine, const VideoBios& video, int column, int row, std::string_view text,
         uint8_t attribute) {
  for (const char c : text) {
    const FarPtr at = video.Memory() + (row * video.Columns() + column++) * 2;
    machine.Memory.SetByte(at, static_cast<uint8_t>(c));
    machine.Memory.SetByte(at + 1, attribute);
  }
}

std::string Hex(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", value);
  return text;
}

int Run(int argc, char** argv) {
  SystemTerminal terminal;
  TerminalClock clock(terminal);
  Machine machine(clock);
  // Nothing here ever sounds, so its key waits sleep until input as the launcher's do before any sound.
  machine.Quiet = [] { return true; };
  VideoBios video(machine);
  ScreenOutput screen(machine, video, terminal);
  MouseDriver mouse(machine, terminal.HasMouse());
  KeyboardBios keyboard(machine, terminal, mouse);
  const std::string_view mode = argc > 1 ? argv[1] : "";

  if (mode == "plain") {
    terminal.Write("plain line \x01\x1B[31m\r\n");
  } else {
    if (mode == "rows" && argc > 2)
      video.LoadRomFont(std::stoi(argv[2]) == 28 ? rom_font::Font8x14 : rom_font::Font8x8);
    video.SetBlink(false);
    for (int byte = 0; byte < 256; ++byte) {
      Put(machine, video, 2 + byte % 32 * 2, 1 + byte / 32, std::string(1, static_cast<char>(byte)), 0x07);
    }
    for (int attribute = 0; attribute < 256; ++attribute) {
      Put(machine, video, 2 + attribute % 32 * 2, 10 + attribute / 32, "Ab", static_cast<uint8_t>(attribute));
    }
    Put(machine, video, 0, video.Rows() - 1, "last row", 0x4E);
    video.SetCursorPosition(2, 20);
  }
  for (;;) {
    const uint16_t word = keyboard.ReadKey();
    if (word == 0x1071) return 0;
    const std::string report = "key " + Hex(word) + " mouse " + Hex(mouse.X()) + "," + Hex(mouse.Y()) +
                               " left " + Hex(mouse.TakeReleases(0).Count) + " numlock " +
                               (keyboard.NumLock() ? "1" : "0");
    if (mode == "plain") {
      terminal.Write(report + "\r\n");
    } else {
      Put(machine, video, 2, 20, report, 0x1F);
    }
  }
}

}  // namespace
}  // namespace sonvexa

int main(int argc, char** argv) {
  try {
    return sonvexa::Run(argc, argv);
  } catch (const sonvexa::ProgramEnd& end) {
    return end.ExitCode;
  }
}
