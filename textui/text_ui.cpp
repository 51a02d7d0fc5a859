/*
 * Builds the toolkit's layers in the order of their declaration, which places each one after the
 * layers it is given, then turns on blinking and disables every hot key.
 */
#include "textui/text_ui.h"

namespace sonvexa {

TextUi::TextUi(Machine& machine, VideoBios& video, Console& console, MouseKeys& mouse_keys, Dos& dos,
               DosUtil& dos_util, FileUtil& files, DynArrays& arrays)
    : Video(machine, video, console),
      Frames(Video, console, mouse_keys),
      Keys(Frames),
      Menu(Video, console, Frames, Keys, mouse_keys, arrays),
      Dialog(Video, console, Frames, Keys, mouse_keys, arrays),
      Editor(Video, console, Keys, mouse_keys),
      Selector(dos, dos_util, files, arrays, Video, console, Frames, Keys, mouse_keys, Dialog) {
  Video.EnableBlink();
  Keys.DisableAll();
}

}  // namespace sonvexa
