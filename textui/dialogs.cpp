#include "textui/dialogs.h"

#include <algorithm>
#include <vector>

#include "toolbox/str_util.h"

namespace sonvexa {
namespace {

constexpr uint8_t ButtonShadowBelow = 0xDF, ButtonShadowRight = 0xDC;
// A hot spot that only its key chooses.
constexpr int16_t OffScreen = -1;

bool IsWholeScreen(const ConsoleWindow& window) {
  return window.Left == 0 && window.Top == 0 && window.Right == 79 && window.Bottom == 24;
}

// A message box is as wide as its text and four more columns, up to the screen's 80: a longer text goes
// on to the row below at a blank, and what does not fit into the two rows is cut.
constexpr size_t LongestBoxLine = 76;

std::vector<std::string> BoxLines(std::string_view text) {
  if (text.size() <= LongestBoxLine) return {std::string(text)};
  size_t cut = text.rfind(' ', LongestBoxLine);
  if (cut == std::string_view::npos || cut == 0) cut = LongestBoxLine;
  std::string_view rest = text.substr(cut);
  if (rest.starts_with(' ')) rest.remove_prefix(1);
  return {std::string(text.substr(0, cut)), std::string(rest.substr(0, LongestBoxLine))};
}

}  // namespace

struct Dialogs::List {
  DynArray Items;
  uint8_t Width;
  ListScroll Scroll;
};

Dialogs::Dialogs(VideoOutput& video, Console& console, Windows& windows, KeyHandlers& handlers,
                 MouseKeys& mouse_keys, DynArrays& arrays)
    : video_(video),
      console_(console),
      windows_(windows),
      handlers_(handlers),
      mouse_keys_(mouse_keys),
      arrays_(arrays) {}

void Dialogs::DrawButton(uint8_t x, uint8_t y, std::string_view label) {
  const std::string s = " " + std::string(label) + " ";
  const uint8_t old_attribute = console_.TextAttribute;
  console_.TextAttribute = windows_.Colors.Button;
  video_.WriteAt(x, y, StripHotMark(s));
  if (const size_t at = s.find(HotMark); at != std::string::npos) {
    video_.SetAttrRun(static_cast<uint8_t>(x + at), y, HighNibble(windows_.Colors.HotKey),
                      LowNibble(windows_.Colors.HotKey), 1, true);
  }
  const auto shadow = MakeByte(HighNibble(old_attribute), LowNibble(windows_.Colors.ButtonShadow));
  const uint8_t width = LabelWidth(s);
  video_.WriteCharRun(static_cast<uint8_t>(x + 1), static_cast<uint8_t>(y + 1), width, ButtonShadowBelow,
                      shadow);
  video_.WriteCharRun(static_cast<uint8_t>(x + width), y, 1, ButtonShadowRight, shadow);
  console_.TextAttribute = old_attribute;
}

HotSpot Dialogs::ButtonSpot(uint8_t x, uint8_t y, std::string_view label, KeyCode key) {
  const ConsoleWindow& window = console_.Window();
  const auto column = static_cast<uint8_t>(window.Left + x), row = static_cast<uint8_t>(window.Top + y);
  const int cells = LabelWidth(label) + 2;
  return {.X1 = static_cast<int16_t>(CellToPixel(column)),
          .Y1 = static_cast<int16_t>(CellToPixel(row)),
          .X2 = static_cast<int16_t>(CellToPixel(static_cast<uint8_t>(column + cells - 1)) + 7),
          .Y2 = static_cast<int16_t>(CellToPixel(row) + 7),
          .Key = key};
}

void Dialogs::OpenBox(uint8_t y, std::string_view title, std::string_view text, int least,
                      const FrameChars& frame, bool shadow) {
  const std::vector<std::string> lines = BoxLines(text);
  const int n = std::max(static_cast<int>(lines[0].size()), least);
  windows_.OpenKindWindow(static_cast<uint8_t>(39 - n / 2), y, static_cast<uint8_t>((n + 1) / 2 + 42),
                          static_cast<uint8_t>(y + 6), title, frame, 2, 3, shadow);
  console_.Clear();
  for (size_t row = 0; row < lines.size(); ++row)
    video_.WriteAt(2, static_cast<uint8_t>(2 + row), lines[row]);
}

void Dialogs::MessageBox(uint8_t y, std::string_view title, std::string_view text, KeyCode key,
                         const FrameChars& frame, bool shadow) {
  OpenBox(y, title, text, 0, frame, shadow);
  const auto x = static_cast<uint8_t>(video_.WindowWidth() - 9);
  constexpr std::string_view Ok = " [OK] ";
  DrawButton(x, 4, Ok);
  windows_.MouseOn();
  HotSpotList spots;
  spots[1] = ButtonSpot(x, 4, Ok, key);
  mouse_keys_.WaitHotSpot(spots, 1);
  windows_.CloseWindow();
  windows_.MouseOff();
}

uint8_t Dialogs::AskBox(uint8_t y, std::string_view title, std::string_view text, std::string_view button1,
                        std::string_view button2, KeyCode key1, KeyCode key2, const FrameChars& frame,
                        bool shadow) {
  // A question too short for the two buttons gets a box wide enough for them.
  OpenBox(y, title, text, LabelWidth(button1) + LabelWidth(button2) + 10, frame, shadow);
  const auto second = static_cast<uint8_t>(video_.WindowWidth() - LabelWidth(button2) - 4);
  DrawButton(3, 4, button1);
  DrawButton(second, 4, button2);
  windows_.MouseOn();
  HotSpotList spots;
  spots[1] = ButtonSpot(3, 4, button1, key1);
  spots[2] = ButtonSpot(second, 4, button2, key2);
  spots[3] = {.X1 = OffScreen, .Y1 = OffScreen, .X2 = OffScreen, .Y2 = OffScreen, .Key = KeyEsc};
  spots[4] = {.X1 = OffScreen, .Y1 = OffScreen, .X2 = OffScreen, .Y2 = OffScreen, .Key = KeyEnter};
  const uint8_t spot = mouse_keys_.WaitHotSpot(spots, 4);
  windows_.CloseWindow();
  windows_.MouseOff();
  return spot == 4 ? AskDefault : spot;
}

void Dialogs::ShowTextWindow(DynArray lines, uint8_t count, KeyCode ok_key) {
  if (!IsWholeScreen(console_.Window())) console_.Clear();
  const int w = video_.WindowWidth();
  for (uint8_t i = 1; i <= count; ++i) {
    const std::string s = arrays_.ArrayGetStr(lines, i, 1);
    if (!s.empty() && static_cast<uint8_t>(s[0]) == CentreMark) {
      const int column = (w - 1 - static_cast<int>(s.size())) / 2 + 2;
      video_.WriteAt(static_cast<uint8_t>(std::max(column, 1)), i, s.substr(1));
    } else {
      video_.WriteAt(2, i, s);
    }
  }
  if (ok_key == 0) return;
  constexpr std::string_view Ok = "  OK  ";
  const auto x = static_cast<uint8_t>(w - 9), y = static_cast<uint8_t>(count + 1);
  DrawButton(x, y, Ok);
  windows_.MouseOn();
  HotSpotList spots;
  spots[1] = ButtonSpot(x, y, Ok, ok_key);
  mouse_keys_.WaitHotSpot(spots, 1);
  windows_.MouseOff();
}

void Dialogs::DrawListPage(const List& list) {
  for (int r = 1; r <= list.Scroll.Height; ++r) {
    const int entry = list.Scroll.Top + r - 1;
    const std::string line =
        entry <= list.Scroll.Count
            ? " " + PadRight(arrays_.ArrayGetStr(list.Items, static_cast<uint16_t>(entry), 1),
                             static_cast<uint8_t>(list.Width - 2))
            : std::string(list.Width - 1, ' ');
    video_.WriteStrAttr(1, static_cast<uint8_t>(r), line, console_.TextAttribute);
  }
}

std::optional<ScreenCell> PollListInput(Console& console, MouseKeys& mouse_keys, KeyCode& last_key) {
  if (console.KeyPressed()) {
    last_key = mouse_keys.ReadKeyCode();
    return std::nullopt;
  }
  if (mouse_keys.MouseReleased(KeyRight)) {
    last_key = KeyEsc;
    return std::nullopt;
  }
  if (!mouse_keys.MouseReleased(KeyLeft)) return std::nullopt;
  return ScreenCell{.Column = PixelToCell(mouse_keys.MouseX()), .Row = PixelToCell(mouse_keys.MouseY())};
}

void Dialogs::ListMouse(KeyCode& last_key) {
  const std::optional<ScreenCell> click = PollListInput(console_, mouse_keys_, last_key);
  if (!click) return;
  const int column = click->Column, row = click->Row;
  const ConsoleWindow& window = console_.Window();
  const int frame_left = window.Left, frame_top = window.Top, frame_right = window.Right + 2;
  if (column == frame_right && row == window.Top + 1) last_key = KeyUp;
  if (column == frame_right && row == window.Bottom + 1) last_key = KeyDown;
  if (column == frame_left && row == frame_top) last_key = KeyEnter;
}

std::string Dialogs::ListBox(DynArray items, uint8_t x, uint8_t y, uint8_t width, uint8_t height,
                             uint16_t count, std::string_view title, const FrameChars& frame, bool shadow,
                             KeyCode& last_key) {
  windows_.OpenKindWindow(x, y, static_cast<uint8_t>(x + width + 1), static_cast<uint8_t>(y + height + 1),
                          title, frame, 2, 5, shadow);
  console_.Clear();
  List list{.Items = items, .Width = width, .Scroll = {.Height = height, .Count = count}};
  DrawListPage(list);
  windows_.MouseOn();
  ListScroll& scroll = list.Scroll;
  const auto paint_bar = [&](uint8_t attr) {
    video_.SetAttrRun(1, static_cast<uint8_t>(scroll.Bar), HighNibble(attr), LowNibble(attr), width, true);
  };
  for (;;) {
    last_key = 0;
    handlers_.BarHook(static_cast<uint8_t>(scroll.Bar));
    paint_bar(windows_.Colors.MenuBar);
    if (mouse_keys_.MousePresent()) {
      ListMouse(last_key);
    } else {
      last_key = mouse_keys_.ReadKeyCode();
    }
    const KeyCode key = last_key;
    if (key == KeyEnter || key == KeyEsc) break;
    const bool move = key == KeyUp || key == KeyDown || key == KeyPgUp || key == KeyPgDn || key == KeyHome ||
                      key == KeyEnd || key == KeyCtrlHome || key == KeyCtrlEnd;
    if (move) {
      paint_bar(console_.TextAttribute);
      bool redraw = false;
      switch (key) {
        case KeyUp: redraw = scroll.Up(); break;
        case KeyDown: redraw = scroll.Down(); break;
        case KeyPgUp: redraw = scroll.PageUp(); break;
        case KeyPgDn: redraw = scroll.PageDown(); break;
        case KeyHome: redraw = scroll.Home(); break;
        case KeyEnd: redraw = scroll.End(); break;
        case KeyCtrlHome: scroll.PageStart(); break;
        default: scroll.PageEnd(); break;
      }
      if (redraw) DrawListPage(list);
    } else if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z') || (key >= 'a' && key <= 'z')) {
      const char wanted = UpperChar(static_cast<char>(key));
      for (int entry = scroll.Current() + 1; entry <= count; ++entry) {
        const std::string text = arrays_.ArrayGetStr(items, static_cast<uint16_t>(entry), 1);
        if (!text.empty() && UpperChar(text[0]) == wanted) {
          paint_bar(console_.TextAttribute);
          scroll.ShowFirst(entry);
          DrawListPage(list);
          break;
        }
      }
    } else if (key != 0 && handlers_.Offer(key, static_cast<uint8_t>(scroll.Current()))) {
      DrawListPage(list);
    }
  }
  // An empty list has no entry under the bar.
  std::string result =
      scroll.Current() <= count ? arrays_.ArrayGetStr(items, static_cast<uint16_t>(scroll.Current()), 1) : "";
  windows_.CloseWindow();
  windows_.MouseOff();
  return result;
}

}  // namespace sonvexa
