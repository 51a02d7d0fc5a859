// The built program, run as a user runs it: on a virtual X display, and with no display at all.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/temp_dir.h"

namespace sonvexa {
namespace {

struct Finished {
  int ExitCode = -1;
  std::string Output;
};

// Runs a shell command line that names the program "$intro", the virtual display's script "$xvfb" and a
// directory of its own "$dir".
Finished RunShell(const std::string& command) {
  const test::TempDir dir;
  const std::string line = "intro='" BUILT_SUITE_DIR "/intro'; xvfb='" XVFB_SCRIPT "'; dir='" +
                           dir.Path().string() + "'; (" + command +
                           ") >\"$dir/out\" 2>\"$dir/err\"; echo $? >\"$dir/rc\"";
  std::system(line.c_str());  // NOLINT(cert-env33-c): a test's own command line
  Finished finished{.Output = dir.Read("out")};
  const std::string rc = dir.Read("rc");
  if (!rc.empty()) finished.ExitCode = std::stoi(rc);
  if (!dir.Read("err").empty()) ADD_FAILURE() << "standard error: " << dir.Read("err");
  return finished;
}

TEST(IntroRunTest, OnADisplayItShowsTheScreenUntilAKeyAndEndsWithTheBanner) {
  // The display's libraries, some of them loaded and let go again by SDL, keep a little memory to the
  // end of the process; the program's own leaks are looked for in the tests that run it in process.
  const Finished run =
      RunShell("(sleep 1; printf x) | ASAN_OPTIONS=detect_leaks=0 \"$xvfb\" timeout 60 \"$intro\"");
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_TRUE(run.Output.starts_with("Sonvexa v2.00 - Intro Screen")) << run.Output;
}

TEST(IntroRunTest, WithNoDisplayItSaysSoAndEndsAtOnce) {
  // Standard error must stay empty (RunShell checks it) also where a graphics library would complain of
  // a session it cannot find.
  for (const char* environment :
       {"XDG_RUNTIME_DIR=\"$dir\"", "-u XDG_RUNTIME_DIR", "-u XDG_RUNTIME_DIR WAYLAND_DISPLAY=wayland-0"}) {
    SCOPED_TRACE(environment);
    const Finished run = RunShell("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " +
                                  std::string(environment) + " timeout 60 \"$intro\" </dev/null");
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Output, "No display found for graphics\n");
  }
}

}  // namespace
}  // namespace sonvexa
