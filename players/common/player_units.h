// The units that a module player starts before it plays: the screen and keyboard of the machine, the
// memory manager, the DOS, text and file utilities and the text UI toolkit, built in start-up order on
// the run time, and given back in the reverse order.
#pragma once

#include "fileutil/file_util.h"
#include "platform/pc/keyboard_bios.h"
#include "platform/pc/mouse_driver.h"
#include "platform/pc/screen_output.h"
#include "platform/pc/video_bios.h"
#include "platform/runtime/console.h"
#include "platform/runtime/runtime.h"
#include "textui/dialogs.h"
#include "textui/key_handlers.h"
#include "textui/video_output.h"
#include "textui/windows.h"
#include "toolbox/dos_util.h"
#include "toolbox/memory_unit.h"
#include "toolbox/mouse_keys.h"
#include "toolbox/num_conv.h"
#include "toolbox/str_util.h"

namespace sonvexa {

struct PlayerUnits {
  explicit PlayerUnits(Runtime& runtime);

  Runtime& Rt;
  MemoryUnit Memory;
  VideoBios Bios;
  ScreenOutput Screen;
  MouseDriver Mouse;
  KeyboardBios Keyboard;
  sonvexa::Console Console;
  StrUtil Strings;
  NumConv Numbers;
  sonvexa::DosUtil DosUtil;
  MouseKeys Keys;
  FileUtil Files;
  VideoOutput Video;
  sonvexa::Windows Windows;
  KeyHandlers Handlers;
  sonvexa::Dialogs Dialogs;
};

}  // namespace sonvexa
