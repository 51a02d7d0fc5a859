/*
 * Runs a vertical menu over the rows of a text array. `RunMenu` reads and draws the items once,
 * then loops: it paints the bar, takes one event through `MenuKey` or `MenuMouse`, and stops when
 * that sets `Done`. Both work on one shared `Run`, and mouse clicks are turned into the keys that
 * they stand for, so that the loop's end is decided by `Key` alone. Before the bar moves,
 * `ClearMenuBar` must restore the row it leaves, because the loop only paints the new one.
 */
#include "textui/menus.h"

#include <algorithm>
#include <string>
#include <vector>

#include "toolbox/str_util.h"

namespace sonvexa {

// The state of a single `RunMenu` call, held on its stack, so a handler that opens another menu
// does not disturb this one. Slot 0 of the item vectors stays unused, which lets item numbers
// serve as indexes.
struct Menus::Run {
  uint8_t Count;
  std::vector<std::string> Texts;   // by item, from 1, as stored
  std::vector<uint8_t> Marks;       // by item, from 1
  std::vector<std::string> Labels;  // by item, from 1, without their mark
  std::vector<uint8_t> HotLetters;  // by character code: the item whose hot letter it is
  int Bar = 1;
  uint8_t Widest = 0;
  KeyCode Key = 0;
  bool Done = false;

  // False for numbers outside the menu, for disabled items and for separators, which are texts
  // that are empty or begin with a blank.
  bool Selectable(int item) const {
    if (item < 1 || item > Count) return false;
    const std::string& text = Texts[item];
    return !(text.empty() || text[0] == ' ') && Marks[item] != DisabledMark;
  }
};

Menus::Menus(VideoOutput& video, Console& console, Windows& windows, KeyHandlers& handlers,
             MouseKeys& mouse_keys, DynArrays& arrays)
    : video_(video),
      console_(console),
      windows_(windows),
      handlers_(handlers),
      mouse_keys_(mouse_keys),
      arrays_(arrays) {}

void Menus::SetMenuItem(DynArray items, uint8_t index, std::string_view text, bool disabled) {
  std::string item =
      disabled ? std::string(1, static_cast<char>(DisabledMark)) + std::string(text) : std::string(text);
  // The divider is the two characters slash and t, not a tab character. With an element size of
  // 20, "Open/tF3" has a left part of 4, so "F3" is padded to 16 and ends at the row's last cell.
  // A disabled item's mark counts as part of the left side.
  if (const size_t tab = item.find("/t"); tab != std::string::npos) {
    const std::string left = item.substr(0, tab);
    // A left part that already fills the element would give a negative gap.
    const int gap = std::max(arrays_.ArrayElemSize(items) - static_cast<int>(left.size()), 0);
    item = left + PadLeft(item.substr(tab + 2), static_cast<uint8_t>(gap));
  }
  arrays_.ArrayPutStr(items, index, 1, item);
}

uint8_t Menus::MaxLabelWidth(DynArray items, uint16_t count) const {
  if (count == 0) count = arrays_.ArrayRows(items);
  uint8_t widest = 0;
  for (uint16_t row = 1; row <= count; ++row) {
    widest = std::max(widest, LabelWidth(arrays_.ArrayGetStr(items, row, 1)));
  }
  return widest;
}

uint8_t Menus::RunMenu(DynArray items, uint8_t count, uint8_t& selected) {
  const ConsoleWindow& window = console_.Window();
  if (!(window.Left == 0 && window.Top == 0 && window.Right == 79 && window.Bottom == 24)) console_.Clear();
  if (count == 0) count = static_cast<uint8_t>(std::min<uint16_t>(arrays_.ArrayRows(items), 255));
  Run run{.Count = count,
          .Texts = std::vector<std::string>(count + 1),
          .Marks = std::vector<uint8_t>(count + 1, EnabledMark),
          .Labels = std::vector<std::string>(count + 1),
          .HotLetters = std::vector<uint8_t>(HighestHandlerKey + 1, 0)};

  for (uint8_t i = 1; i <= count; ++i) {
    run.Texts[i] = arrays_.ArrayGetStr(items, i, 1);
    std::string label = run.Texts[i];
    if (!label.empty() && (label[0] == DisabledMark || label[0] == EnabledMark)) {
      run.Marks[i] = static_cast<uint8_t>(label[0]);
      label.erase(0, 1);
    }
    const uint8_t attr = run.Marks[i] == DisabledMark ? windows_.Colors.Disabled : console_.TextAttribute;
    video_.WriteStrAttr(2, i, StripHotMark(label), attr);
    windows_.HighlightHotKey(2, i, label);
    if (const size_t at = label.find(HotMark); at != std::string::npos && at + 1 < label.size()) {
      const auto hot = static_cast<uint8_t>(label[at + 1]);
      run.HotLetters[hot] = i;
      // Both cases lead to the same item: 'F' (70) also fills slot 102, 'f'. When two items share
      // a letter, the later one takes it.
      if (hot >= 'A' && hot <= 'Z') run.HotLetters[hot + 32] = i;
      if (hot >= 'a' && hot <= 'z') run.HotLetters[hot - 32] = i;
    }
    run.Widest = std::max(run.Widest, LabelWidth(label));
    run.Labels[i] = std::move(label);
  }

  run.Bar = selected;
  // A start of 0, or one past the last item, is not selectable either, so the search then begins
  // with item 1.
  if (!run.Selectable(run.Bar)) NextMenuItem(run);
  windows_.MouseOn();
  while (!run.Done) {
    handlers_.BarHook(static_cast<uint8_t>(run.Bar));
    // Labels begin in column 2 and the bar in column 1, so two extra cells leave one on each side:
    // a widest label of 10 gives a bar over columns 1 to 12.
    video_.SetAttrRun(1, static_cast<uint8_t>(run.Bar), HighNibble(windows_.Colors.MenuBar),
                      LowNibble(windows_.Colors.MenuBar), static_cast<uint8_t>(run.Widest + 2), true);
    // `MenuMouse` returns without waiting when nothing has happened, so with a mouse this loop
    // polls and calls `BarHook` over and over.
    if (mouse_keys_.MousePresent()) {
      MenuMouse(run, selected);
    } else {
      MenuKey(run, selected);
    }
    if (run.Bar > count) run.Bar = 1;
    if (run.Bar < 1) run.Bar = count;
  }
  windows_.MouseOff();
  if (run.Key == KeyEsc) return 0;
  if (run.Key == KeyLeft) return MenuLeft;
  if (run.Key == KeyRight) return MenuRight;
  // A hot letter or a click moves the bar and ends the loop in the same pass, so the chosen row
  // has not been painted yet.
  video_.SetAttrRun(1, static_cast<uint8_t>(run.Bar), HighNibble(windows_.Colors.MenuBar),
                    LowNibble(windows_.Colors.MenuBar), static_cast<uint8_t>(run.Widest + 2), true);
  selected = static_cast<uint8_t>(run.Bar);
  return selected;
}

// Both need at least one selectable item; callers always offer one.
void Menus::NextMenuItem(Run& run) const {
  // Skips what cannot be selected and wraps at the end: of 5 items with a separator at 3, the bar
  // goes from 2 to 4, and from 5 to 1. Counting the tries ends the search even if nothing can be
  // selected.
  for (int tries = 0; tries < run.Count; ++tries) {
    run.Bar = run.Bar >= run.Count ? 1 : run.Bar + 1;
    if (run.Selectable(run.Bar)) return;
  }
}

void Menus::PrevMenuItem(Run& run) const {
  for (int tries = 0; tries < run.Count; ++tries) {
    run.Bar = run.Bar <= 1 ? run.Count : run.Bar - 1;
    if (run.Selectable(run.Bar)) return;
  }
}

void Menus::ClearMenuBar(Run& run) {
  if (run.Bar < 1 || run.Bar > run.Count) return;
  const uint8_t attr = run.Marks[run.Bar] == DisabledMark ? windows_.Colors.Disabled : console_.TextAttribute;
  video_.SetAttrRun(1, static_cast<uint8_t>(run.Bar), HighNibble(attr), LowNibble(attr),
                    static_cast<uint8_t>(run.Widest + 2), true);
  // The run above also recoloured the hot letter, so it has to be highlighted again afterwards.
  windows_.HighlightHotKey(2, static_cast<uint8_t>(run.Bar), run.Labels[run.Bar]);
}

void Menus::MenuKey(Run& run, uint8_t& selected) {
  run.Key = mouse_keys_.ReadKeyCode();
  const KeyCode key = run.Key;
  // Letters and digits never reach the hot-key table, even when no item uses them. The test also
  // keeps the index into `HotLetters` within its size.
  const bool alphanumeric =
      (key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z') || (key >= 'a' && key <= 'z');
  if (key == KeyUp || key == KeyDown || key == KeyHome || key == KeyEnd) {
    ClearMenuBar(run);
    if (key == KeyUp) PrevMenuItem(run);
    if (key == KeyDown) NextMenuItem(run);
    if (key == KeyHome) run.Bar = 1;
    if (key == KeyEnd) run.Bar = run.Count;
  } else if (alphanumeric) {
    if (run.HotLetters[key] != 0) {
      ClearMenuBar(run);
      run.Bar = run.HotLetters[key];
      // Taking the key for Enter makes a hot letter choose its item at once.
      run.Key = KeyEnter;
    }
  } else if (key == KeyLeft || key == KeyRight || key == KeyEsc) {
    // `RunMenu` returns for these keys before its own assignment to `selected`, so the bar's place
    // is stored here.
    selected = static_cast<uint8_t>(run.Bar);
  } else {
    // Enter comes this way too: a handler enabled for it runs first, and the menu still ends with
    // the choice.
    handlers_.Offer(key, static_cast<uint8_t>(run.Bar));
  }
  run.Done = run.Key == KeyEnter || run.Key == KeyEsc || run.Key == KeyLeft || run.Key == KeyRight;
}

void Menus::MenuMouse(Run& run, uint8_t& selected) {
  // A waiting key goes before the mouse buttons.
  if (console_.KeyPressed()) return MenuKey(run, selected);
  // Clears the key of the previous pass; with no button released, `Done` stays false.
  run.Key = 0;
  if (mouse_keys_.MouseReleased(KeyRight)) {
    run.Key = KeyEsc;
  } else if (mouse_keys_.MouseReleased(KeyLeft)) {
    // Cells from 1; the frame lies one cell around the window.
    const int column = PixelToCell(mouse_keys_.MouseX()), row = PixelToCell(mouse_keys_.MouseY());
    const ConsoleWindow& window = console_.Window();
    // Window bounds count from 0 and mouse cells from 1. For a window with Top 4, top is 5, and a
    // click in row 7 falls on item 3.
    const int left = window.Left + 1, top = window.Top + 1, right = window.Right + 1,
              bottom = window.Bottom + 1;
    // The frame's cells serve as buttons: the row below the window gives Left under its first
    // column and Right under its last, and the column to its right gives Up beside the top row and
    // Down beside the bottom one. Up and Down leave the menu open.
    if (row == bottom + 1 && column == left) {
      selected = static_cast<uint8_t>(run.Bar);
      run.Key = KeyLeft;
    } else if (row == bottom + 1 && column == right) {
      selected = static_cast<uint8_t>(run.Bar);
      run.Key = KeyRight;
    } else if (column == right + 1 && row == top) {
      ClearMenuBar(run);
      PrevMenuItem(run);
      run.Key = KeyUp;
    } else if (column == right + 1 && row == bottom) {
      ClearMenuBar(run);
      NextMenuItem(run);
      run.Key = KeyDown;
    } else if (WithinBounds(column, left, right) && WithinBounds(row, top, bottom)) {
      ClearMenuBar(run);
      run.Bar = row - top + 1;
      run.Key = KeyEnter;
    } else {
      // A click anywhere else leaves the menu as Esc does.
      run.Key = KeyEsc;
    }
  }
  run.Done = run.Key == KeyEnter || run.Key == KeyEsc || run.Key == KeyLeft || run.Key == KeyRight;
}

}  // namespace sonvexa
