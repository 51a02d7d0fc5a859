/*
 * Starts the standard player without its mixer panel and returns the exit code of RunProgram.
 */
#include "platform/runtime/program.h"
#include "players/standard/standard_player.h"

int main(int argc, char** argv) {
  return sonvexa::RunProgram(argc, argv, [](sonvexa::Runtime& runtime) {
    sonvexa::StandardPlayer(runtime, {.HasMixerPanel = false}).PlayerMain();
  });
}
