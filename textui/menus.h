// The vertical menu: item texts in the current window with a selection bar, hot letters, disabled items,
// separators and a right-aligned second column. It tells which item was chosen, or that the user left
// it with Esc, Left or Right, and offers every other key to the hot-key table.
#pragma once

#include <cstdint>
#include <string_view>

#include "textui/key_handlers.h"
#include "textui/video_output.h"
#include "textui/windows.h"
#include "toolbox/dyn_array.h"
#include "toolbox/mouse_keys.h"

namespace sonvexa {

// `RunMenu`'s results for Left and Right; menus hold fewer items.
constexpr uint8_t MenuLeft = '<';
constexpr uint8_t MenuRight = '>';

constexpr bool WithinBounds(int32_t value, int32_t low, int32_t high) {
  return low <= value && value <= high;
}

class Menus {
 public:
  Menus(VideoOutput& video, Console& console, Windows& windows, KeyHandlers& handlers, MouseKeys& mouse_keys,
        DynArrays& arrays);

  // Menu items are the rows of a one-column array of texts whose element size is the menu's width.
  // Stores an item into row `index`: a disabled one gets its mark, and what follows "/t" is aligned right so
  // that the row fills the element.
  void SetMenuItem(DynArray items, uint8_t index, std::string_view text, bool disabled);
  // The widest label of rows 1 to count; count 0 means all.
  uint8_t MaxLabelWidth(DynArray items, uint16_t count) const;

  // Runs the menu in the current window and returns the item chosen, 0 for Esc, `MenuLeft` or
  // `MenuRight`. `selected` brings the bar's start and takes its last place; count 0 means all rows.
  uint8_t RunMenu(DynArray items, uint8_t count, uint8_t& selected);

 private:
  struct Run;

  void NextMenuItem(Run& run) const;
  void PrevMenuItem(Run& run) const;
  void ClearMenuBar(Run& run);
  void MenuKey(Run& run, uint8_t& selected);
  void MenuMouse(Run& run, uint8_t& selected);

  VideoOutput& video_;
  Console& console_;
  Windows& windows_;
  KeyHandlers& handlers_;
  MouseKeys& mouse_keys_;
  DynArrays& arrays_;
};

}  // namespace sonvexa
