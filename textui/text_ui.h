// The text UI toolkit as one unit: its layers built on the console, the mouse and keys and DOS, with the
// start values that the toolkit's start-up gives them.
#pragma once

#include "fileutil/file_util.h"
#include "platform/dos/dos.h"
#include "platform/runtime/console.h"
#include "textui/dialogs.h"
#include "textui/file_selector.h"
#include "textui/key_handlers.h"
#include "textui/line_editor.h"
#include "textui/menus.h"
#include "textui/video_output.h"
#include "textui/windows.h"
#include "toolbox/dos_util.h"
#include "toolbox/dyn_array.h"
#include "toolbox/mouse_keys.h"

namespace sonvexa {

class TextUi {
 public:
  // The start-up: attribute bit 7 blinks, no window is open, every hot key is disabled. The cursor on the
  // screen and the colour scheme (all 0) are left as they are.
  TextUi(Machine& machine, VideoBios& video, Console& console, MouseKeys& mouse_keys, Dos& dos,
         DosUtil& dos_util, FileUtil& files, DynArrays& arrays);

  VideoOutput Video;
  Windows Frames;
  KeyHandlers Keys;
  Menus Menu;
  Dialogs Dialog;
  LineEditor Editor;
  FileSelector Selector;
};

}  // namespace sonvexa
