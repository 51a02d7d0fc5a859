#include "players/common/player_units.h"

namespace sonvexa {

PlayerUnits::PlayerUnits(Runtime& runtime)
    : Rt(runtime),
      Memory(runtime),
      Bios(runtime.Machine),
      Screen(runtime.Machine, Bios, runtime.Host.Terminal),
      Mouse(runtime.Machine, runtime.Host.Terminal.HasMouse()),
      Keyboard(runtime.Machine, runtime.Host.Terminal, Mouse),
      Console(runtime.Machine, Bios, Screen, Keyboard, runtime.Host.Terminal),
      DosUtil(runtime),
      Keys(runtime.Machine, Console, Keyboard),
      Files(runtime, DosUtil),
      Video(runtime.Machine, Bios, Console),
      Windows(Video, Console, Keys),
      Handlers(Windows),
      Dialogs(Video, Console, Windows, Handlers, Keys) {}

}  // namespace sonvexa
