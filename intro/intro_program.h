// The intro: the suite's title screen in 320 x 200 with 256 colours, until a key; then the banner.
#pragma once

#include <string>
#include <string_view>

#include "intro/intro_console.h"
#include "platform/dos/dos.h"
#include "platform/host/host_window.h"
#include "platform/pc/machine.h"

namespace sonvexa {

constexpr std::string_view IntroBanner =
    "Sonvexa v2.00 - Intro Screen. Start the launcher to play your music.";

struct IntroPlatform {
  Machine& Pc;
  HostWindow& Window;
  Dos& System;
  IntroConsole& Console;
  std::string ProgramPath;  // a DOS name; the fonts are beside the program
};

// Ends with graphics closed, however it ends: after a key (one in the window counts, and so does closing
// the window), or through a font that does not load.
void RunIntro(const IntroPlatform& platform);

// The directory of a path with its trailing backslash; empty for a bare name.
std::string ProgramDirectory(std::string_view program_path);

}  // namespace sonvexa
