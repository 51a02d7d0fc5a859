// Framed windows with an optional title and shadow, on a stack that gives back the screen beneath them;
// the toolkit's colour scheme; labels with hot letters; and the mouse pointer that dialogs show and hide.
//
// An open window is also the console window, one cell inside its frame, so that console output, clearing
// and window-relative writes stay inside it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/console.h"
#include "textui/video_output.h"
#include "toolbox/mouse_keys.h"

namespace sonvexa {

// Top-left, top, top-right, left, right, lower-left, lower, lower-right.
using FrameChars = std::array<uint8_t, 8>;
constexpr FrameChars SingleFrame = {0xDA, 0xC4, 0xBF, 0xB3, 0xB3, 0xC0, 0xC4, 0xD9};
constexpr FrameChars DoubleFrame = {0xC9, 0xCD, 0xBB, 0xBA, 0xBA, 0xC8, 0xCD, 0xBC};
constexpr FrameChars DoubleHorizFrame = {0xD5, 0xCD, 0xB8, 0xB3, 0xB3, 0xD4, 0xCD, 0xBE};

// Where a title stands: 1 left, 2 centred, 3 right on the top frame row; 4 to 6 the same on the lower.
using TitlePos = uint8_t;
// How `OpenKindWindow` takes its width and height, and which mouse marks the frame gets (1 to 8).
using WindowKind = uint8_t;

constexpr uint8_t DisabledMark = 0x01;
constexpr uint8_t EnabledMark = 0x02;
constexpr char HotMark = '~';
constexpr size_t TitleCapacity = 63;

struct ColorScheme {
  uint8_t Shadow = 0, MenuBar = 0, Disabled = 0, HotKey = 0, Title = 0, Frame = 0, Button = 0,
          ButtonShadow = 0;
};

struct WindowState {
  ConsoleWindow Window;
  uint8_t CursorX = 1, CursorY = 1;  // inside the window, from 1
  uint8_t TextAttribute = 0;
};

// The attributes under a shadow: its row, then its two columns, and the window's corners.
struct ShadowSave {
  std::vector<uint8_t> Row, FirstColumn, SecondColumn;
  uint8_t X1 = 0, X2 = 0, Y1 = 0, Y2 = 0;
};

struct WindowRecord {
  WindowState Saved;
  std::string Title;
  uint8_t TitleColor = 0, FrameColor = 0;
  ShadowSave Shadow;
  bool HasShadow = false;
  std::vector<uint8_t> Under;  // the window's cells, frame included, as they were before it opened
};

constexpr std::array<std::string_view, 2> OnOffText = {"OFF", "ON"};
constexpr std::array<std::string_view, 2> NoYesText = {"NO", "YES"};

// Length without the hot mark and without a leading item mark.
uint8_t LabelWidth(std::string_view s);
std::string StripHotMark(std::string_view s);

class Windows {
 public:
  Windows(VideoOutput& video, Console& console, MouseKeys& mouse_keys);

  void OpenWindow(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, std::string_view title,
                  const FrameChars& frame, uint8_t title_color, uint8_t frame_color, TitlePos title_pos,
                  bool shadow);
  void ExplodeWindow(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, std::string_view title,
                     const FrameChars& frame, uint8_t title_color, uint8_t frame_color, TitlePos title_pos,
                     bool shadow);
  void CloseWindow();
  void CloseAllWindows();
  void OpenKindWindow(uint8_t x, uint8_t y, uint8_t w, uint8_t h, std::string_view title,
                      const FrameChars& frame, TitlePos title_pos, WindowKind kind, bool shadow);
  void OpenColoredWindow(uint8_t x, uint8_t y, uint8_t w, uint8_t h, std::string_view title,
                         const FrameChars& frame, TitlePos title_pos, WindowKind kind, uint8_t title_color,
                         uint8_t frame_color, uint8_t text_color, uint8_t shadow_color, bool shadow);
  void DrawFrame(std::string_view title, const FrameChars& frame, uint8_t title_color, uint8_t frame_color,
                 TitlePos title_pos);
  void DrawShadow(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, ShadowSave& save);
  void RemoveShadow(const ShadowSave& save);
  void SaveWindowState(WindowState& state);
  void RestoreWindowState(const WindowState& state);

  size_t WindowCount() const { return stack_.size(); }
  const WindowRecord* TopWindow() const { return stack_.empty() ? nullptr : &stack_.back(); }

  void SetWindowColors(uint8_t title, uint8_t frame, uint8_t text, uint8_t shadow);
  void SetMenuColors(uint8_t bar, uint8_t hot_key, uint8_t disabled);
  void SetButtonColors(uint8_t button, uint8_t shadow);
  void SaveColors();
  void RestoreColors();

  void HighlightHotKey(uint8_t x, uint8_t y, std::string_view label);
  void MouseOn(uint16_t& x, uint16_t& y);
  void MouseOn() {
    uint16_t x = 0, y = 0;
    MouseOn(x, y);
  }
  void MouseOff();

  ColorScheme Colors;
  // The mouse marks that `DrawFrame` gives the frame: set only while `OpenKindWindow` opens one.
  uint8_t ScrollBarMode = 0;
  bool ExplodingWindows = false;
  uint16_t SavedPointerX = 320, SavedPointerY = 96;

 private:
  VideoOutput& video_;
  Console& console_;
  MouseKeys& mouse_keys_;
  std::vector<WindowRecord> stack_;
  ColorScheme saved_colors_;
  uint8_t saved_text_attribute_ = 0;
};

}  // namespace sonvexa
