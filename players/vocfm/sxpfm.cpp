#include "players/vocfm/sxpfm.h"

#include "platform/creative/voice_module.h"
#include "players/vocfm/voc_cmf_player.h"
#include "toolbox/memory_unit.h"

namespace sonvexa::vocfm {

void RunSxpfm(Runtime& runtime) {
  creative::VoiceModule voice(runtime.Machine, runtime.Dos);
  MemoryUnit memory(runtime);
  VocCmfPlayer player(runtime, memory, voice.Entry());
  player.VocCmfMain();
}

}  // namespace sonvexa::vocfm
