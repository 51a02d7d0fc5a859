/*
 * Hands each unit references to units built before it, so a member moved in the class must still
 * follow those its constructor takes.
 */
#include "players/common/player_units.h"

namespace sonvexa {

PlayerUnits::PlayerUnits(Runtime& runtime)
    : Rt(runtime),
      Memory(runtime),
      DosUtil(runtime),
      Intl(DosUtil),
      Keys(runtime.Machine, runtime.Devices.Text, runtime.Devices.Keyboard),
      Files(runtime, DosUtil),
      Arrays(Memory),
      Ui(runtime.Machine, runtime.Devices.Video, runtime.Devices.Text, Keys, runtime.Dos, DosUtil, Files,
         Arrays) {}

}  // namespace sonvexa
