// The ready-made dialogs: a message box with one button, a question box with two, a text window with an
// optional OK button, a scrolling list box and the buttons themselves. They answer to key codes and to
// the mouse through hot spots, and hand every key they do not use to the hot-key table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "textui/key_handlers.h"
#include "textui/list_scroll.h"
#include "textui/video_output.h"
#include "textui/windows.h"
#include "toolbox/dyn_array.h"
#include "toolbox/mouse_keys.h"

namespace sonvexa {

// A text-window row that starts with this is centred, and shown without it.
constexpr uint8_t CentreMark = 0xAB;

// A screen cell, column and row counted from 1.
struct ScreenCell {
  int Column;
  int Row;
};

// One poll of keyboard and mouse as a scrolling list takes it: a key goes to `last_key`, a right click
// is Esc, and a left click gives the cell it was made on.
std::optional<ScreenCell> PollListInput(Console& console, MouseKeys& mouse_keys, KeyCode& last_key);

class Dialogs {
 public:
  Dialogs(VideoOutput& video, Console& console, Windows& windows, KeyHandlers& handlers,
          MouseKeys& mouse_keys, DynArrays& arrays);

  void DrawButton(uint8_t x, uint8_t y, std::string_view label);
  void MessageBox(uint8_t y, std::string_view title, std::string_view text, KeyCode key,
                  const FrameChars& frame, bool shadow);
  // 1 or 2 for a button, 3 for Esc, `AskDefault` for Enter.
  uint8_t AskBox(uint8_t y, std::string_view title, std::string_view text, std::string_view button1,
                 std::string_view button2, KeyCode key1, KeyCode key2, const FrameChars& frame, bool shadow);
  // Rows of texts of a window and of a list are the rows of a one-column array of texts.
  void ShowTextWindow(DynArray lines, uint8_t count, KeyCode ok_key);
  // The entry under the bar; `last_key` is Enter or Esc.
  std::string ListBox(DynArray items, uint8_t x, uint8_t y, uint8_t width, uint8_t height, uint16_t count,
                      std::string_view title, const FrameChars& frame, bool shadow, KeyCode& last_key);

  // `AskBox`'s answer to Enter when neither button has Enter as its key.
  uint8_t AskDefault = 1;

 private:
  struct List;

  // Opens the window of a message or question box for `text`, at least `least` columns inside its
  // margins, and writes the text.
  void OpenBox(uint8_t y, std::string_view title, std::string_view text, int least, const FrameChars& frame,
               bool shadow);
  // The hot spot over a button's cells at window-relative (x, y).
  HotSpot ButtonSpot(uint8_t x, uint8_t y, std::string_view label, KeyCode key);
  void DrawListPage(const List& list);
  void ListMouse(KeyCode& last_key);

  VideoOutput& video_;
  Console& console_;
  Windows& windows_;
  KeyHandlers& handlers_;
  MouseKeys& mouse_keys_;
  DynArrays& arrays_;
};

}  // namespace sonvexa
