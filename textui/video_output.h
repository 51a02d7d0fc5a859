// The lowest layer of the text UI toolkit: the BIOS video switches it uses, and characters and attributes
// written straight into text video memory, in absolute screen cells or clipped to the console window.
// Coordinates count from 1.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/pc/machine.h"
#include "platform/pc/video_bios.h"
#include "platform/runtime/console.h"

namespace sonvexa {

class VideoOutput {
 public:
  VideoOutput(Machine& machine, VideoBios& video, Console& console);

  void DisableBlink() { video_.SetBlink(false); }
  void EnableBlink() { video_.SetBlink(true); }
  // The display-combination test: a VGA with a monochrome (7) or colour (8) display.
  bool IsVga() const;
  void LoadRomFont(uint8_t function) { video_.LoadRomFont(function); }
  uint16_t GetCursorShape() const { return video_.CursorShape(); }
  // FFFFh brings back the shape that was there before the last call.
  void SetCursor(uint16_t shape);
  uint16_t VideoSegment() const;
  uint8_t ScreenColumns() const;
  uint8_t ScreenRows() const { return static_cast<uint8_t>(video_.Rows()); }

  // The shape before the last `SetCursor`.
  uint16_t SavedCursorShape = cursor_shape::Underline;

  uint8_t WindowWidth() const;
  uint8_t WindowHeight() const;
  void SetTextAttr(uint8_t background, uint8_t foreground);
  void ClearWindowIn(uint8_t background, uint8_t foreground);
  void ClearLine(uint8_t y);
  // Writes through the console at window-relative (x, y): the cursor moves and the window may scroll.
  void WriteAt(uint8_t x, uint8_t y, std::string_view s);
  uint16_t WindowAreaSize() const;

  // Absolute cells, or window-relative ones when asked.
  void SetAttrRun(uint8_t x, uint8_t y, uint8_t background, uint8_t foreground, uint8_t count,
                  bool window_relative);
  void ReadCell(uint8_t x, uint8_t y, uint8_t& ch, uint8_t& attr, bool window_relative) const;
  // Width, height, then the cells row by row.
  std::vector<uint8_t> SaveScreenRect(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2) const;
  void RestoreScreenRect(uint8_t x, uint8_t y, const std::vector<uint8_t>& buffer);
  void FastWrite(uint8_t x, uint8_t y, std::string_view s);
  void FastWriteAttr(uint8_t x, uint8_t y, std::string_view s, uint8_t attr);
  // Characters only, attributes untouched; runs on into the next row past column 80.
  void FastWriteChars(uint8_t x, uint8_t y, std::string_view s);

  // Window-relative and clipped to the window.
  void WriteStrAttr(uint8_t x, uint8_t y, std::string_view s, uint8_t attr);
  void WriteCharRun(uint8_t x, uint8_t y, uint8_t count, uint8_t ch, uint8_t attr);
  void FillWindow(uint8_t ch, uint8_t attr);
  std::vector<uint8_t> SaveWindowArea() const;
  void RestoreWindowArea(const std::vector<uint8_t>& buffer);
  // The launcher's desktop: the window filled with the dark shade B2h.
  void ShadeWindow(uint8_t background, uint8_t foreground);

 private:
  // The start of a cell of an 80-column text screen (FastWrite and its kind).
  FarPtr FixedCell(uint8_t x, uint8_t y) const;
  // The clipped family's copy step: `cells` (character and attribute pairs) into one row from a 0-based
  // screen cell, word by word during retraces when snow checking is on.
  void CopyToScreen(int column, int row, std::span<const uint8_t> cells);
  void CopyFromScreen(int column, int row, std::span<uint8_t> cells) const;
  FarPtr ScreenCell(int column, int row) const;
  void WaitForRetrace();
  // The clipped write of `count` cells at window-relative (x, y): how many fit, 0 for none.
  int Clip(uint8_t x, uint8_t y, int count) const;

  Machine& machine_;
  VideoBios& video_;
  Console& console_;
};

}  // namespace sonvexa
