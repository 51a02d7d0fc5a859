/*
 * Builds the launcher's units and the scoped array. Members are built in the order the struct
 * declares them, whatever order the initializer list has.
 */
#include "launcher/launcher_units.h"

#include "platform/pc/program_end.h"

namespace sonvexa {

OwnedArray::OwnedArray(DynArrays& arrays, uint16_t rows, uint16_t elem_size) : arrays_(arrays) {
  arrays_.ArrayCreate(array_, rows, 1, elem_size);
  if (arrays_.ArrayError) RunError(RunErrorCode::HeapOverflow);
}

// Ui is handed Keys, DosUtil, Files and Arrays, so those members must stay declared before it.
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
      Ui(runtime.Machine, runtime.Devices.Video, runtime.Devices.Text, Keys, runtime.Dos, DosUtil, Files,
         Arrays),
      Swap(runtime) {}

}  // namespace sonvexa
