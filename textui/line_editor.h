// The one-line input field and the line editor under it: a text of a fixed greatest length edited in a
// field that may be narrower, in insert or overwrite mode. Of the keys it does not use, it hands only
// Tab, Esc, Up, Down, PgUp and PgDn to the hot-key table.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "textui/key_handlers.h"
#include "textui/video_output.h"
#include "toolbox/mouse_keys.h"

namespace sonvexa {

class LineEditor {
 public:
  LineEditor(VideoOutput& video, Console& console, KeyHandlers& handlers, MouseKeys& mouse_keys);

  // Edits in the first row of the current window; Esc gives back the default, where it ends the edit.
  std::string InputLine(uint8_t max_length, std::string_view default_text);
  // Edits at window-relative (x, y) in a field `width` cells wide. The result has no trailing blanks.
  std::string EditLine(uint8_t x, uint8_t y, uint8_t max_length, std::string_view initial, uint8_t width);

  // When true the edit also ends on Tab, Esc, the vertical keys, Ctrl-Y and Backspace at its start, and
  // leaves the cursor shown.
  bool FormFieldMode = false;
  bool OverwriteMode = false;
  KeyCode EditLastKey = 0;
  // The cell of the field at which the next edit starts its cursor; 0 puts it after the text.
  uint8_t EditColumn = 1;

 private:
  VideoOutput& video_;
  Console& console_;
  KeyHandlers& handlers_;
  MouseKeys& mouse_keys_;
};

}  // namespace sonvexa
