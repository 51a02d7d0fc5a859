// The intro program: the suite's title screen, until a key.
#include <cstdint>
#include <string_view>

#include "intro/intro_console.h"
#include "intro/intro_program.h"
#include "platform/pc/keyboard_bios.h"
#include "platform/pc/mouse_driver.h"
#include "platform/pc/screen_output.h"
#include "platform/pc/video_bios.h"
#include "platform/runtime/console.h"
#include "platform/runtime/program.h"

namespace sonvexa {
namespace {

// The run time's console, as the intro uses it.
class RunTimeConsole final : public IntroConsole {
 public:
  // Keeps only a reference, so the console must outlive this adapter; Intro declares it first.
  explicit RunTimeConsole(Console& console) : console_(console) {}

  void WriteLine(std::string_view line) override {
    // The line end goes out in a second write, so callers pass their text without one.
    console_.Write(line);
    console_.Write("\r\n");
  }
  bool KeyPressed() override { return console_.KeyPressed(); }
  uint8_t ReadKey() override { return console_.ReadKey(); }

 private:
  Console& console_;
};

// Builds the devices from the bottom up: each is given ones made before it, so the order of these
// lines matters. They last until RunIntro has returned and go away in reverse.
void Intro(Runtime& runtime) {
  Machine& pc = runtime.Machine;
  MouseDriver mouse(pc, false);
  KeyboardBios keyboard(pc, runtime.Host.Terminal, mouse);
  VideoBios video(pc);
  ScreenOutput screen(pc, video, runtime.Host.Terminal);
  Console console(pc, video, screen, keyboard, runtime.Host.Terminal);
  RunTimeConsole intro_console(console);
  // ParamStr(0) is the program's own path, from which RunIntro takes the font directory.
  RunIntro({.Pc = pc,
            .Window = runtime.Host.Window,
            .System = runtime.Dos,
            .Console = intro_console,
            .ProgramPath = runtime.ParamStr(0)});
}

}  // namespace
}  // namespace sonvexa

int main(int argc, char** argv) { return sonvexa::RunProgram(argc, argv, sonvexa::Intro); }
