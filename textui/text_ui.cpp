#include "textui/text_ui.h"

namespace sonvexa {

TextUi::TextUi(Machine& machine, VideoBios& video, Console& console, MouseKeys& mouse_keys, Dos& dos)
    : Video(machine, video, console),
      Frames(Video, console, mouse_keys),
      Keys(Frames),
      Menu(Video, console, Frames, Keys, mouse_keys),
      Dialog(Video, console, Frames, Keys, mouse_keys),
      Editor(Video, console, Keys, mouse_keys),
      Selector(dos, Video, console, Frames, Keys, mouse_keys, Dialog) {
  Video.EnableBlink();
  Keys.DisableAll();
}

}  // namespace sonvexa
