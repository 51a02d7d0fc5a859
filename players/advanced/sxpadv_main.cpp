/*
 * Starts the advanced player: it builds the sound kit on the runtime, then runs the player's main
 * routine on both.
 */
#include "platform/kit/sound_kit.h"
#include "platform/runtime/program.h"
#include "players/advanced/advanced_player.h"

int main(int argc, char** argv) {
  return sonvexa::RunProgram(argc, argv, [](sonvexa::Runtime& runtime) {
    sonvexa::kit::SoundKit kit(runtime);
    sonvexa::AdvancedPlayer(runtime, kit).AdvPlayerMain();
  });
}
