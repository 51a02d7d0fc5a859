#include "launcher/launcher_units.h"

namespace sonvexa {

LauncherUnits::LauncherUnits(Runtime& runtime)
    : Rt(runtime),
      Memory(runtime),
      RawFile(runtime.Dos),
      Output(runtime.Machine, RawFile),
      DosUtil(runtime),
      Intl(DosUtil),
      Keys(runtime.Machine, runtime.Devices.Text, runtime.Devices.Keyboard),
      Files(runtime, DosUtil),
      Arrays(Memory),
      Ui(runtime.Machine, runtime.Devices.Video, runtime.Devices.Text, Keys, runtime.Dos),
      Swap(runtime) {}

}  // namespace sonvexa
