// The units that a module player starts before it plays: the memory manager, the DOS, text and file
// utilities, the country's date and time conventions and the text UI toolkit, built in start-up order on
// the run time and its console, and given back in the reverse order.
#pragma once

#include "fileutil/file_util.h"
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

struct PlayerUnits {
  explicit PlayerUnits(Runtime& runtime);

  Runtime& Rt;
  MemoryUnit Memory;
  StrUtil Strings;
  NumConv Numbers;
  sonvexa::DosUtil DosUtil;
  IntlSettings Intl;
  MouseKeys Keys;
  FileUtil Files;
  DynArrays Arrays;
  TextUi Ui;
  // The run time's console and the toolkit's parts, by the names the players use.
  sonvexa::Console& Console = Rt.Devices.Text;
  VideoOutput& Video = Ui.Video;
  sonvexa::Windows& Windows = Ui.Frames;
  sonvexa::Dialogs& Dialogs = Ui.Dialog;
};

}  // namespace sonvexa
