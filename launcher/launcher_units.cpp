#include "launcher/launcher_units.h"

namespace sonvexa {

LauncherUnits::LauncherUnits(Runtime& runtime)
    : Rt(runtime),
      Memory(runtime),
      RawFile(runtime.Dos),
      Output(runtime.Machine, RawFile),
      Bios(runtime.Machine),
      Screen(runtime.Machine, Bios, runtime.Host.Terminal),
      Mouse(runtime.Machine, runtime.Host.Terminal.HasMouse()),
      Keyboard(runtime.Machine, runtime.Host.Terminal, Mouse),
      Console(runtime.Machine, Bios, Screen, Keyboard, runtime.Host.Terminal),
      DosUtil(runtime),
      Keys(runtime.Machine, Console, Keyboard),
      Files(runtime, DosUtil),
      Arrays(Memory),
      Ui(runtime.Machine, Bios, Console, Keys, runtime.Dos),
      Swap(runtime) {}

}  // namespace sonvexa
