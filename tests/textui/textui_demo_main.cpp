// The toolkit in a real terminal, for the tests that run it in tmux and for a look by eye.
//
//   textui_demo message     a message box that waits for Esc
//   textui_demo menu        a menu over the desktop; the choice is printed after the screen ends
//   textui_demo files       the file selector in the current directory; the tagged paths are printed
#include <string>
#include <string_view>

#include "fileutil/file_util.h"
#include "platform/runtime/program.h"
#include "textui/text_ui.h"
#include "toolbox/dos_util.h"
#include "toolbox/dyn_array.h"
#include "toolbox/memory_unit.h"
#include "toolbox/mouse_keys.h"

namespace sonvexa {
namespace {

void Run(Runtime& rt, std::string_view mode) {
  MemoryUnit memory(rt);
  DosUtil dos_util(rt);
  Console& console = rt.Devices.Text;
  MouseKeys keys(rt.Machine, console, rt.Devices.Keyboard);
  FileUtil files(rt, dos_util);
  DynArrays arrays(memory);
  TextUi ui(rt.Machine, rt.Devices.Video, console, keys, rt.Dos, dos_util, files, arrays);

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
    DynArray items;
    arrays.ArrayCreate(items, 5, 1, 24);
    ui.Menu.SetMenuItem(items, 1, "~Play files/tF3", false);
    ui.Menu.SetMenuItem(items, 2, "~Catalogue", true);
    ui.Menu.SetMenuItem(items, 3, "", false);
    ui.Menu.SetMenuItem(items, 4, "~DOS shell", false);
    ui.Menu.SetMenuItem(items, 5, "~Quit/tAlt-X", false);
    uint8_t selected = 1;
    const uint8_t chosen = ui.Menu.RunMenu(items, 0, selected);
    arrays.ArrayFree(items);
    ui.Frames.CloseWindow();
    report = "menu chose " + std::to_string(chosen);
  } else if (mode == "files") {
    ui.Selector.SelectorRows = 12;
    DynArray paths;
    arrays.ArrayCreate(paths, 50, 1, 79);
    uint16_t count = 0;
    KeyCode last_key = 0;
    ui.Selector.SelectFiles(paths, count, "MOD S3M XM", 10, 3, DoubleFrame, true, 7, last_key);
    report = "last key " + std::to_string(last_key);
    for (uint16_t i = 1; i <= count; ++i) report += "\r\n" + arrays.ArrayGetStr(paths, i, 1);
    arrays.ArrayFree(paths);
  }
  console.TextMode(video_mode::Text80);
  console.Write(report + "\r\n");
}

}  // namespace
}  // namespace sonvexa

int main(int argc, char** argv) {
  const std::string_view mode = argc > 1 ? argv[1] : "message";
  return sonvexa::RunProgram(argc, argv, [mode](sonvexa::Runtime& rt) { sonvexa::Run(rt, mode); });
}
