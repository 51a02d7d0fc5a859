// The toolkit in a real terminal, for the tests that run it in tmux and for a look by eye.
//
//   textui_demo message     a message box that waits for Esc
//   textui_demo menu        a menu over the desktop; the choice is printed after the screen ends
//   textui_demo files       the file selector in the current directory; the tagged paths are printed
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/dos/dos.h"
#include "platform/host/system_terminal.h"
#include "platform/host/wall_clock.h"
#include "platform/pc/program_end.h"
#include "platform/runtime/console.h"
#include "textui/text_ui.h"
#include "toolbox/mouse_keys.h"
#include "toolbox/str_util.h"

namespace sonvexa {
namespace {

int Run(std::string_view mode) {
  SystemTerminal terminal;
  WallClock clock;
  clock.WakeOn(terminal);
  Machine machine(clock);
  DriveTable drives;
  Dos dos(machine, std::move(drives));
  std::array<char, PATH_MAX> cwd{};
  if (getcwd(cwd.data(), cwd.size()) != nullptr) {
    const std::string here = dos.FromHostPath(cwd.data());
    if (!here.empty()) {
      dos.SetCurrentDrive(UpperChar(here[0]) - 'A');
      dos.ChangeDirectory(here);
    }
  }
  ConsoleDevices devices(machine, terminal);
  Console& console = devices.Text;
  MouseKeys keys(machine, console, devices.Keyboard);
  TextUi ui(machine, devices.Video, console, keys, dos);

  ui.Video.DisableBlink();
  ui.Video.SetCursor(cursor_shape::Hidden);
  ui.Video.ShadeWindow(3, 15);
  ui.Frames.SetWindowColors(0x1E, 0x1F, 0x17, 0x08);
  ui.Frames.SetMenuColors(0x70, 0x1C, 0x18);
  ui.Frames.SetButtonColors(0x2F, 0x10);
  std::string report;
  if (mode == "message") {
    ui.Dialog.MessageBox(11, " Fatal Error ", "Not enough memory to load. Press <ESC>.", KeyEsc, SingleFrame,
                         true);
    report = "message closed";
  } else if (mode == "menu") {
    ui.Frames.OpenKindWindow(3, 2, 24, 5, " File ", SingleFrame, 1, 2, true);
    TextTable items(5, 24);
    SetMenuItem(items, 1, "~Play files/tF3", false);
    SetMenuItem(items, 2, "~Catalogue", true);
    SetMenuItem(items, 3, "", false);
    SetMenuItem(items, 4, "~DOS shell", false);
    SetMenuItem(items, 5, "~Quit/tAlt-X", false);
    uint8_t selected = 1;
    const uint8_t chosen = ui.Menu.RunMenu(items, 0, selected);
    ui.Frames.CloseWindow();
    report = "menu chose " + std::to_string(chosen);
  } else if (mode == "files") {
    ui.Selector.SelectorRows = 12;
    TextTable paths(50, 79);
    uint16_t count = 0;
    KeyCode last_key = 0;
    ui.Selector.SelectFiles(paths, count, "MOD S3M XM", 10, 3, DoubleFrame, true, 7, last_key);
    report = "last key " + std::to_string(last_key);
    for (uint16_t i = 1; i <= count; ++i) report += "\r\n" + paths.Get(i);
  }
  console.TextMode(video_mode::Text80);
  console.Write(report + "\r\n");
  return 0;
}

}  // namespace
}  // namespace sonvexa

int main(int argc, char** argv) {
  try {
    return sonvexa::Run(argc > 1 ? argv[1] : "message");
  } catch (const sonvexa::ProgramEnd& end) {
    return end.ExitCode;
  }
}
