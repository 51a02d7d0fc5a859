// The units that the launcher starts, in start-up order on the run time and its console: memory manager,
// the sound engine's output layer, the toolbox, the file utilities, the text UI toolkit and, last, the
// swap-and-exec unit. They are given back in the reverse order.
#pragma once

#include "engine/output/dos_raw_sample_file.h"
#include "engine/output/sound_output.h"
#include "fileutil/file_util.h"
#include "launcher/swap_exec.h"
#include "platform/runtime/console.h"
#include "platform/runtime/runtime.h"
#include "textui/text_ui.h"
#include "toolbox/dos_util.h"
#include "toolbox/dyn_array.h"
#include "toolbox/intl_settings.h"
#include "toolbox/memory_unit.h"
#include "toolbox/mouse_keys.h"
#include "toolbox/num_conv.h"
#include "toolbox/str_util.h"

namespace sonvexa {

// A one-column array of texts that a screen of the launcher makes for itself and gives back when it is
// done. A heap without room for it ends the program with the heap-overflow error, as a window does that
// finds no room.
class OwnedArray {
 public:
  OwnedArray(DynArrays& arrays, uint16_t rows, uint16_t elem_size);
  ~OwnedArray() { arrays_.ArrayFree(array_); }
  OwnedArray(const OwnedArray&) = delete;
  OwnedArray& operator=(const OwnedArray&) = delete;

  DynArray& Array() { return array_; }

 private:
  DynArrays& arrays_;
  DynArray array_;
};

struct LauncherUnits {
  explicit LauncherUnits(Runtime& runtime);

  Runtime& Rt;
  MemoryUnit Memory;
  DosRawSampleFile RawFile;
  SoundOutput Output;
  StrUtil Strings;
  NumConv Numbers;
  sonvexa::DosUtil DosUtil;
  IntlSettings Intl;
  MouseKeys Keys;
  FileUtil Files;
  DynArrays Arrays;
  TextUi Ui;
  SwapExec Swap;
  // The run time's console, on its screen and keyboard.
  sonvexa::Console& Console = Rt.Devices.Text;
};

}  // namespace sonvexa
