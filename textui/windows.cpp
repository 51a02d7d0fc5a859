/*
 * Keeps a stack of framed text windows, each record holding what is needed to put the screen and
 * console back. Opening saves the console state, draws the shadow outside the window, saves the
 * cells to be covered and draws the frame, which also narrows the console window to the inside.
 * Closing undoes this for the top record and relies on the console window still being the one
 * DrawFrame left. Frame, title and shadow colours live in Colors, the text colour in the console's
 * own attribute.
 */
#include "textui/windows.h"

#include <algorithm>

namespace sonvexa {
namespace {

constexpr uint8_t ArrowLeft = 0x11, ArrowRight = 0x10, ArrowUp = 0x1E, ArrowDown = 0x1F;
constexpr uint8_t ScrollTrack = 0xB1;
constexpr uint8_t CloseMark = 0x04;

// The lower-right corner and the frame's mouse marks of each kind of window.
struct KindRule {
  enum Corner : uint8_t { ListCorner, GivenCorner, BoxCorner } Corner;
  // Becomes ScrollBarMode: 0 for no marks, 1 for both scroll bars, 2 for the vertical one alone; 1
  // and 2 also bring the close mark.
  uint8_t Bars;
};
constexpr std::array<KindRule, 8> Kinds = {{
    {KindRule::ListCorner, 1},
    {KindRule::ListCorner, 2},
    {KindRule::GivenCorner, 0},
    {KindRule::BoxCorner, 0},
    {KindRule::GivenCorner, 2},
    {KindRule::GivenCorner, 1},
    {KindRule::ListCorner, 0},
    {KindRule::ListCorner, 0},
}};

}  // namespace

// Discounts one hot mark, just as StripHotMark removes only the first, so the two agree. A label
// of DisabledMark followed by "~Save" has 6 characters and gives 4.
uint8_t LabelWidth(std::string_view s) {
  size_t width = s.size();
  if (s.find(HotMark) != std::string_view::npos) --width;
  if (!s.empty() && (s[0] == DisabledMark || s[0] == EnabledMark)) --width;
  return static_cast<uint8_t>(width);
}

std::string StripHotMark(std::string_view s) {
  std::string stripped(s);
  if (const size_t at = stripped.find(HotMark); at != std::string::npos) stripped.erase(at, 1);
  return stripped;
}

Windows::Windows(VideoOutput& video, Console& console, MouseKeys& mouse_keys)
    : video_(video), console_(console), mouse_keys_(mouse_keys) {}

void Windows::OpenWindow(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, std::string_view title,
                         const FrameChars& frame, uint8_t title_color, uint8_t frame_color,
                         TitlePos title_pos, bool shadow) {
  WindowRecord record;
  // Taken before the console window changes, so that closing returns to the caller's window,
  // cursor and text attribute.
  SaveWindowState(record.Saved);
  record.Title = std::string(title.substr(0, TitleCapacity));
  record.TitleColor = title_color;
  record.FrameColor = frame_color;
  record.HasShadow = shadow;
  if (shadow) DrawShadow(x1, y1, x2, y2, record.Shadow);
  console_.SetWindow(x1, y1, x2, y2);
  record.Under = video_.SaveWindowArea();
  DrawFrame(record.Title, frame, title_color, frame_color, title_pos);
  stack_.push_back(std::move(record));
}

void Windows::ExplodeWindow(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, std::string_view title,
                            const FrameChars& frame, uint8_t title_color, uint8_t frame_color,
                            TitlePos title_pos, bool shadow) {
  if (ExplodingWindows) {
    // Each step opens an untitled window at full height and closes it again, which leaves the
    // stack as it was. For columns 10 to 70 the steps span 39 to 41, 29 to 51 and 19 to 61.
    int middle = (x1 + x2) / 2;
    do {
      OpenWindow(static_cast<uint8_t>(middle - 1), y1, static_cast<uint8_t>(x1 + x2 - middle + 1), y2, "",
                 frame, title_color, frame_color, title_pos, shadow);
      CloseWindow();
      middle -= 10;
    } while (middle > x1 + 1);
  }
  OpenWindow(x1, y1, x2, y2, title, frame, title_color, frame_color, title_pos, shadow);
}

void Windows::CloseWindow() {
  if (stack_.empty()) return;
  WindowRecord& record = stack_.back();
  if (record.HasShadow) RemoveShadow(record.Shadow);
  // Grows the window by one cell on each side, back over the frame, because Under was saved at
  // that size.
  ConsoleWindow window = console_.Window();
  --window.Left;
  --window.Top;
  ++window.Right;
  ++window.Bottom;
  console_.SetWindowCorners(window);
  video_.RestoreWindowArea(record.Under);
  RestoreWindowState(record.Saved);
  stack_.pop_back();
}

void Windows::CloseAllWindows() {
  for (size_t count = stack_.size(); count > 0; --count) CloseWindow();
}

void Windows::OpenKindWindow(uint8_t x, uint8_t y, uint8_t w, uint8_t h, std::string_view title,
                             const FrameChars& frame, TitlePos title_pos, WindowKind kind, bool shadow) {
  const KindRule rule =
      kind >= 1 && kind <= Kinds.size() ? Kinds[kind - 1] : KindRule{KindRule::GivenCorner, 0};
  uint8_t x2 = w, y2 = h;
  if (rule.Corner == KindRule::ListCorner) {
    // Leaves w + 2 columns and h rows inside the frame: x = 10 and w = 20 give x2 = 33, 24 columns
    // less two of frame.
    x2 = static_cast<uint8_t>(x + w + 3);
    y2 = static_cast<uint8_t>(y + h + 1);
  } else if (rule.Corner == KindRule::BoxCorner) {
    // Leaves w - 1 columns and h + 2 rows inside the frame: y = 5 and h = 4 give y2 = 12.
    x2 = static_cast<uint8_t>(x + w);
    y2 = static_cast<uint8_t>(y + h + 3);
  }
  // DrawFrame reads the marks from this member, so it is set just for this call; windows opened
  // directly afterwards get none.
  ScrollBarMode = rule.Bars;
  ExplodeWindow(x, y, x2, y2, title, frame, Colors.Title, Colors.Frame, title_pos, shadow);
  ScrollBarMode = 0;
}

void Windows::OpenColoredWindow(uint8_t x, uint8_t y, uint8_t w, uint8_t h, std::string_view title,
                                const FrameChars& frame, TitlePos title_pos, WindowKind kind,
                                uint8_t title_color, uint8_t frame_color, uint8_t text_color,
                                uint8_t shadow_color, bool shadow) {
  // Must come first, as OpenKindWindow passes Colors on. The record therefore saves the new text
  // attribute, and closing the window brings back text_color.
  SetWindowColors(title_color, frame_color, text_color, shadow_color);
  OpenKindWindow(x, y, w, h, title, frame, title_pos, kind, shadow);
  console_.Clear();
}

void Windows::DrawFrame(std::string_view title, const FrameChars& frame, uint8_t title_color,
                        uint8_t frame_color, TitlePos title_pos) {
  title = title.substr(0, TitleCapacity);
  const int w = video_.WindowWidth(), h = video_.WindowHeight();
  const int length = static_cast<int>(title.size());
  const uint8_t title_row = title_pos >= 4 ? static_cast<uint8_t>(h) : 1;
  // For w = 40 and a title of 10 characters the column is 5 on the left, 16 centred and 26 on the
  // right.
  int title_column = w / 9 + 1;
  if (title_pos == 2 || title_pos == 5) title_column = (w - length) / 2 + 1;
  if (title_pos == 3 || title_pos == 6) title_column = w - length - w / 9;
  // A title wider than the window starts right of the corner, and is cut at the other.
  title_column = std::max(title_column, 2);

  const auto right = static_cast<uint8_t>(w), bottom = static_cast<uint8_t>(h);
  const auto inner = static_cast<uint8_t>(std::max(w - 2, 0));
  video_.WriteCharRun(1, 1, 1, frame[0], frame_color);
  video_.WriteCharRun(2, 1, inner, frame[1], frame_color);
  video_.WriteCharRun(right, 1, 1, frame[2], frame_color);
  for (uint8_t r = 2; r < h; ++r) {
    video_.WriteCharRun(1, r, 1, frame[3], frame_color);
    video_.WriteCharRun(right, r, 1, frame[4], frame_color);
  }
  video_.WriteCharRun(1, bottom, 1, frame[5], frame_color);
  video_.WriteCharRun(2, bottom, inner, frame[6], frame_color);
  video_.WriteCharRun(right, bottom, 1, frame[7], frame_color);
  video_.WriteStrAttr(static_cast<uint8_t>(title_column), title_row, title.substr(0, inner), title_color);

  if (mouse_keys_.MousePresent()) {
    if (ScrollBarMode == 1) {
      video_.WriteCharRun(2, bottom, 1, ArrowLeft, frame_color);
      video_.WriteCharRun(static_cast<uint8_t>(w - 1), bottom, 1, ArrowRight, frame_color);
      video_.WriteCharRun(3, bottom, static_cast<uint8_t>(std::max(w - 4, 0)), ScrollTrack, frame_color);
    }
    if (ScrollBarMode == 1 || ScrollBarMode == 2) {
      video_.WriteCharRun(right, 2, 1, ArrowUp, frame_color);
      video_.WriteCharRun(right, static_cast<uint8_t>(h - 1), 1, ArrowDown, frame_color);
      for (int r = 3; r <= h - 2; ++r)
        video_.WriteCharRun(right, static_cast<uint8_t>(r), 1, ScrollTrack, frame_color);
      video_.WriteCharRun(1, 1, 1, CloseMark, frame_color);
    }
  }
  // From here on window-relative coordinates count from the first cell inside the frame;
  // CloseWindow reverses this step.
  ConsoleWindow window = console_.Window();
  ++window.Left;
  ++window.Top;
  --window.Right;
  --window.Bottom;
  console_.SetWindowCorners(window);
}

// The shadow lies one row below and two columns to the right. For corners (10, 5) and (30, 12) it
// takes columns 12 to 32 of row 13, and columns 31 and 32 of rows 6 to 12. All attributes are read
// before the first is changed, and the parts do not overlap.
void Windows::DrawShadow(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, ShadowSave& save) {
  save = {.X1 = x1, .X2 = x2, .Y1 = y1, .Y2 = y2};
  uint8_t ch = 0, attr = 0;
  const auto read = [&](int x, int y) {
    video_.ReadCell(static_cast<uint8_t>(x), static_cast<uint8_t>(y), ch, attr, false);
    return attr;
  };
  for (int x = x1 + 2; x <= x2 + 2; ++x) save.Row.push_back(read(x, y2 + 1));
  for (int y = y1 + 1; y <= y2; ++y) {
    save.FirstColumn.push_back(read(x2 + 1, y));
    save.SecondColumn.push_back(read(x2 + 2, y));
  }
  const uint8_t background = HighNibble(Colors.Shadow), foreground = LowNibble(Colors.Shadow);
  // A window that ends on the last screen row gets no shadow row. RemoveShadow makes the same
  // test, so the two must change together.
  if (y2 + 1 <= video_.ScreenRows()) {
    video_.SetAttrRun(static_cast<uint8_t>(x1 + 2), static_cast<uint8_t>(y2 + 1), background, foreground,
                      static_cast<uint8_t>(x2 - x1 + 1), false);
  }
  for (int y = y1 + 1; y <= y2; ++y) {
    video_.SetAttrRun(static_cast<uint8_t>(x2 + 1), static_cast<uint8_t>(y), background, foreground, 2,
                      false);
  }
}

void Windows::RemoveShadow(const ShadowSave& save) {
  const auto put = [&](int x, int y, uint8_t attr) {
    video_.SetAttrRun(static_cast<uint8_t>(x), static_cast<uint8_t>(y), HighNibble(attr), LowNibble(attr), 1,
                      false);
  };
  if (save.Y2 + 1 <= video_.ScreenRows()) {
    for (size_t i = 0; i < save.Row.size(); ++i)
      put(save.X1 + 2 + static_cast<int>(i), save.Y2 + 1, save.Row[i]);
  }
  for (size_t i = 0; i < save.FirstColumn.size(); ++i) {
    put(save.X2 + 1, save.Y1 + 1 + static_cast<int>(i), save.FirstColumn[i]);
    put(save.X2 + 2, save.Y1 + 1 + static_cast<int>(i), save.SecondColumn[i]);
  }
}

void Windows::SaveWindowState(WindowState& state) {
  state = {.Window = console_.Window(),
           .CursorX = static_cast<uint8_t>(console_.WhereX()),
           .CursorY = static_cast<uint8_t>(console_.WhereY()),
           .TextAttribute = console_.TextAttribute};
}

void Windows::RestoreWindowState(const WindowState& state) {
  console_.SetWindowCorners(state.Window);
  // Comes after the window, because the cursor position is relative to it.
  console_.GotoXY(state.CursorX, state.CursorY);
  console_.TextAttribute = state.TextAttribute;
}

void Windows::SetWindowColors(uint8_t title, uint8_t frame, uint8_t text, uint8_t shadow) {
  // Bit 7 of an attribute means blinking or a bright background. Without a VGA it is cleared, so
  // 9Fh becomes 1Fh.
  if (!video_.IsVga()) {
    title &= 0x7F;
    frame &= 0x7F;
    text &= 0x7F;
    shadow &= 0x7F;
  }
  Colors.Title = title;
  Colors.Frame = frame;
  console_.TextAttribute = text;
  Colors.Shadow = shadow;
}

void Windows::SetMenuColors(uint8_t bar, uint8_t hot_key, uint8_t disabled) {
  Colors.MenuBar = bar;
  Colors.HotKey = hot_key;
  Colors.Disabled = disabled;
}

void Windows::SetButtonColors(uint8_t button, uint8_t shadow) {
  Colors.Button = button;
  Colors.ButtonShadow = shadow;
}

void Windows::SaveColors() {
  saved_colors_ = Colors;
  saved_text_attribute_ = console_.TextAttribute;
}

void Windows::RestoreColors() {
  Colors = saved_colors_;
  console_.TextAttribute = saved_text_attribute_;
}

// Expects the label on screen without its hot mark, so the hot letter stands at the mark's index:
// in "E~xit" that is 1, and the x of "Exit" is at x + 1.
void Windows::HighlightHotKey(uint8_t x, uint8_t y, std::string_view label) {
  const size_t at = label.find(HotMark);
  if (at == std::string_view::npos) return;
  video_.SetAttrRun(static_cast<uint8_t>(x + at), y, HighNibble(Colors.HotKey), LowNibble(Colors.HotKey), 1,
                    true);
}

void Windows::MouseOn(uint16_t& x, uint16_t& y) {
  if (!mouse_keys_.MousePresent()) return;
  mouse_keys_.MouseInit();
  mouse_keys_.MouseShow();
  // Set after the initialization, so that the pointer comes back where MouseOff last saved it, or
  // at the starting values before that.
  mouse_keys_.MouseMoveTo(SavedPointerX, SavedPointerY);
  x = SavedPointerX;
  y = SavedPointerY;
}

void Windows::MouseOff() {
  if (!mouse_keys_.MousePresent()) return;
  mouse_keys_.MouseHide();
  SavedPointerX = mouse_keys_.MouseX();
  SavedPointerY = mouse_keys_.MouseY();
}

}  // namespace sonvexa
