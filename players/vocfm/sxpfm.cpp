#include "players/vocfm/sxpfm.h"

#include "platform/creative/voice_module.h"
#include "platform/pc/keyboard_bios.h"
#include "platform/pc/mouse_driver.h"
#include "players/vocfm/voc_cmf_player.h"
#include "toolbox/memory_unit.h"

namespace sonvexa::vocfm {

void RunSxpfm(Runtime& runtime) {
  MouseDriver mouse(runtime.Machine, false);
  KeyboardBios keyboard(runtime.Machine, runtime.Host.Terminal, mouse);
  creative::VoiceModule voice(runtime.Machine, runtime.Dos);
  MemoryUnit memory(runtime);
  VocCmfPlayer player(runtime, memory, voice.Entry());
  player.VocCmfMain();
}

}  // namespace sonvexa::vocfm
