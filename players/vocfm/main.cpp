#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/runtime/program.h"
#include "players/vocfm/sxpfm.h"

namespace {

void Body(sonvexa::Runtime& runtime) {
  std::string error;
  const std::optional<sonvexa::SoundCard> card = sonvexa::SoundCardFor(std::getenv("SONVEXA_CARD"), error);
  if (!card) {
    std::fprintf(stderr, "%s\n", error.c_str());
    runtime.ExitCode = 1;
    return;
  }
  sonvexa::vocfm::RunSxpfm(runtime, *card);
}

}  // namespace

int main(int argc, char** argv) { return sonvexa::RunProgram(argc, argv, Body); }
