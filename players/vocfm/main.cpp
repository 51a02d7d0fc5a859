#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/runtime/program.h"
#include "platform/sound/sound_system.h"
#include "players/vocfm/sxpfm.h"

namespace {

// The card that SONVEXA_CARD names sits on the ports for the whole run; what it played goes out at the
// end, also after a failure.
void Body(sonvexa::Runtime& runtime) {
  std::string error;
  const std::optional<sonvexa::SoundCard> card = sonvexa::SoundCardFor(std::getenv("SONVEXA_CARD"), error);
  if (!card) {
    std::fprintf(stderr, "%s\n", error.c_str());
    runtime.ExitCode = 1;
    return;
  }
  sonvexa::SoundSystem sound(runtime.Machine, runtime.Host.Sound, *card);
  try {
    sonvexa::vocfm::RunSxpfm(runtime);
  } catch (const sonvexa::ProgramEnd&) {
    sound.Flush();
    throw;
  }
  sound.Flush();
}

}  // namespace

int main(int argc, char** argv) { return sonvexa::RunProgram(argc, argv, Body); }
