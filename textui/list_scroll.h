// Where a scrolling list stands: the entry on its first row and the row of the bar, and the moves of the
// cursor keys. The list box and the file selector share it.
#pragma once

namespace sonvexa {

struct ListScroll {
  int Height = 1;  // rows on the page
  int Count = 0;   // entries
  int Top = 1;     // the entry on the first row
  int Bar = 1;     // the bar's row

  int Current() const { return Top + Bar - 1; }

  // Each returns true when the page moved and must be drawn again.
  bool Up() {
    if (Bar > 1) {
      --Bar;
      return false;
    }
    if (Top <= 1) return false;
    --Top;
    return true;
  }
  bool Down() {
    if (Bar < Height && Top + Bar <= Count) {
      ++Bar;
      return false;
    }
    if (Top + Height - 1 >= Count) return false;
    ++Top;
    return true;
  }
  bool PageUp() {
    if (Top <= Height) return false;
    Top -= Height;
    return true;
  }
  // The bar keeps its row, unless the last page ends above it: it then rests on the last entry.
  bool PageDown() {
    if (Top + Height > Count) return false;
    Top += Height;
    if (Current() > Count) Bar = Count - Top + 1;
    return true;
  }
  bool Home() {
    Top = 1;
    Bar = 1;
    return true;
  }
  bool End() {
    if (Count >= Height) {
      Top = Count - Height + 1;
      Bar = Height;
    } else {
      Top = 1;
      Bar = Count > 0 ? Count : 1;
    }
    return true;
  }
  void PageStart() { Bar = 1; }
  void PageEnd() {
    if (Top + Height - 1 < Count) Bar = Height;
  }
  // Puts an entry on the first row with the bar on it.
  void ShowFirst(int entry) {
    Top = entry;
    Bar = 1;
  }
};

}  // namespace sonvexa
