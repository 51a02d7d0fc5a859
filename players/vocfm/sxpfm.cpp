/*
 * Sets up the FM driver if wanted, the voice module and the memory unit, then runs the player.
 * Locals are destroyed in reverse, so the player goes before what it uses.
 */
#include "players/vocfm/sxpfm.h"

#include <optional>

#include "platform/creative/fm_driver.h"
#include "platform/creative/voice_module.h"
#include "players/vocfm/voc_cmf_player.h"
#include "toolbox/memory_unit.h"

namespace sonvexa::vocfm {

void RunSxpfm(Runtime& runtime, bool fm_driver) {
  std::optional<creative::FmDriver> resident;
  if (fm_driver) resident.emplace(runtime.Machine);
  creative::VoiceModule voice(runtime.Machine, runtime.Dos);
  MemoryUnit memory(runtime);
  VocCmfPlayer player(runtime, memory, voice.Entry());
  player.VocCmfMain();
}

}  // namespace sonvexa::vocfm
