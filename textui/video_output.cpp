/*
 * Draws text by writing character and attribute bytes straight into video memory, and leaves
 * clearing and plain writing to the console. One group of methods, such as `FastWrite` and
 * `SaveScreenRect`, counts screen cells from 1. Another, such as `WriteStrAttr` and `FillWindow`,
 * works within the current window and passes its cells through `CopyToScreen`, which can wait for
 * the retrace. Methods that store into video memory call `StartFullScreen` first.
 */
#include "textui/video_output.h"

#include <algorithm>
#include <utility>

#include "platform/pc/bios_data.h"

namespace sonvexa {
namespace {

constexpr uint16_t ColourSegment = 0xB800;
constexpr uint16_t MonochromeSegment = 0xB000;
constexpr uint16_t GraphicsSegment = 0xA000;
constexpr int FixedColumns = 80;
constexpr uint8_t DarkShade = 0xB2;
constexpr uint8_t RetraceBit = 0;

}  // namespace

VideoOutput::VideoOutput(Machine& machine, VideoBios& video, Console& console)
    : machine_(machine), video_(video), console_(console) {}

// Shows a shape and remembers the one it replaces; 0xFFFF brings the remembered one back. After
// Underline, a call with Block saves Underline, and 0xFFFF then shows Underline and saves Block.
// Only one shape is kept, so each further call overwrites it.
void VideoOutput::SetCursor(uint16_t shape) {
  // Must be read before the next line stores the current shape in the same field.
  const uint16_t next = shape == 0xFFFF ? SavedCursorShape : shape;
  SavedCursorShape = GetCursorShape();
  video_.SetCursorShape(next);
}

// Asks the video BIOS for the display combination. AL comes back as 0x1A only where the call is
// supported, and BL 7 or 8 names a VGA with a monochrome or a colour display.
bool VideoOutput::IsVga() const {
  RegisterSet regs;
  regs.AX = 0x1A00;
  machine_.Interrupt(VideoVector, regs);
  return regs.AL() == 0x1A && (regs.BL() == 7 || regs.BL() == 8);
}

uint16_t VideoOutput::VideoSegment() const {
  const uint8_t mode = video_.Mode();
  if (mode <= 0x06 || mode == 0x54 || mode == 0x55) return ColourSegment;
  if (mode == 0x07 || mode == 0x56 || mode == 0x57) return MonochromeSegment;
  if ((mode >= 0x0D && mode <= 0x13) || mode == 0x58 || mode == 0x59 || mode == 0x5E) return GraphicsSegment;
  return ColourSegment;  // the suite runs in text modes only
}

uint8_t VideoOutput::ScreenColumns() const {
  switch (video_.Mode()) {
    case 0x00:
    case 0x01:
    case 0x04:
    case 0x05:
    case 0x0D:
    case 0x13: return 40;
    case 0x58:
    case 0x59: return 100;
    case 0x54:
    case 0x55:
    case 0x56:
    case 0x57: return 132;
    default: return 80;
  }
}

uint8_t VideoOutput::WindowWidth() const { return static_cast<uint8_t>(console_.Window().Width()); }
uint8_t VideoOutput::WindowHeight() const { return static_cast<uint8_t>(console_.Window().Height()); }

void VideoOutput::SetTextAttr(uint8_t background, uint8_t foreground) {
  // The background goes into the high four bits: 1 and 14 give 0x1E. A background of 8 or more
  // sets bit 7, which makes the text blink while blinking is enabled.
  console_.TextAttribute = static_cast<uint8_t>(background * 16 + foreground);
}

void VideoOutput::ClearWindowIn(uint8_t background, uint8_t foreground) {
  SetTextAttr(background, foreground);
  console_.Clear();
}

void VideoOutput::ClearLine(uint8_t y) {
  console_.GotoXY(1, y);
  console_.ClearToEndOfLine();
}

// Goes through the console, so unlike the direct writes below it moves the cursor.
void VideoOutput::WriteAt(uint8_t x, uint8_t y, std::string_view s) {
  console_.StartFullScreen();
  console_.GotoXY(x, y);
  console_.Write(s);
}

uint16_t VideoOutput::WindowAreaSize() const {
  // Two bytes for each cell: a window of 80 by 25 takes 4000.
  return static_cast<uint16_t>(WindowWidth() * WindowHeight() * 2);
}

// Takes rows of 80 cells whatever the mode, with x and y from 1 and not relative to the window:
// cell (1, 2) lies at offset 160.
FarPtr VideoOutput::FixedCell(uint8_t x, uint8_t y) const {
  const uint16_t segment = VideoSegment() == ColourSegment ? ColourSegment : MonochromeSegment;
  return FarPtr{segment, 0} + ((y - 1) * FixedColumns + (x - 1)) * 2;
}

void VideoOutput::SetAttrRun(uint8_t x, uint8_t y, uint8_t background, uint8_t foreground, uint8_t count,
                             bool window_relative) {
  int column = x, row = y;
  if (window_relative) {
    column += console_.Window().Left;
    row += console_.Window().Top;
  }
  int cells = count;
  // Cuts the run at column 80: from column 75 a count of 10 becomes 81 - 75 = 6. A start beyond
  // column 80 leaves nothing to do.
  if (column + cells > FixedColumns + 1) cells = FixedColumns + 1 - column;
  if (cells <= 0) return;
  console_.StartFullScreen();
  // The final 1 leads to the attribute byte of the first cell; steps of two then leave the
  // characters untouched.
  const FarPtr start = FarPtr{VideoSegment(), 0} + ((row - 1) * ScreenColumns() + (column - 1)) * 2 + 1;
  const auto attr = static_cast<uint8_t>(background * 16 + foreground);
  for (int i = 0; i < cells; ++i) machine_.Memory.SetByte(start + i * 2, attr);
}

void VideoOutput::ReadCell(uint8_t x, uint8_t y, uint8_t& ch, uint8_t& attr, bool window_relative) const {
  int column = x, row = y;
  if (window_relative) {
    column += console_.Window().Left;
    row += console_.Window().Top;
  }
  const FarPtr at = FarPtr{VideoSegment(), 0} + ((row - 1) * ScreenColumns() + (column - 1)) * 2;
  ch = machine_.Memory.Byte(at);
  attr = machine_.Memory.Byte(at + 1);
}

// Both corners belong to the rectangle. The buffer starts with its width and height, one byte
// each, followed by the rows: 10 by 5 cells take 2 + 100 bytes. `RestoreScreenRect` relies on this
// layout.
std::vector<uint8_t> VideoOutput::SaveScreenRect(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2) const {
  const int width = x2 - x1 + 1, height = y2 - y1 + 1;
  std::vector<uint8_t> buffer{static_cast<uint8_t>(width), static_cast<uint8_t>(height)};
  for (int row = y1; row <= y2; ++row) {
    const FarPtr at = FarPtr{VideoSegment(), 0} + ((row - 1) * ScreenColumns() + (x1 - 1)) * 2;
    const std::span<const uint8_t> cells =
        std::as_const(machine_.Memory).Bytes(at, static_cast<size_t>(width) * 2);
    buffer.insert(buffer.end(), cells.begin(), cells.end());
  }
  return buffer;
}

// The size comes from the buffer, so the rectangle may be put back at another place than it was
// taken from.
void VideoOutput::RestoreScreenRect(uint8_t x, uint8_t y, const std::vector<uint8_t>& buffer) {
  if (buffer.size() < 2) return;
  const int width = buffer[0], height = buffer[1];
  console_.StartFullScreen();
  size_t from = 2;
  // Stops before a row that the buffer does not hold in full.
  for (int row = 0; row < height && from + width * 2 <= buffer.size(); ++row, from += width * 2) {
    const FarPtr at = FarPtr{VideoSegment(), 0} + ((y - 1 + row) * ScreenColumns() + (x - 1)) * 2;
    const std::span<uint8_t> cells = machine_.Memory.Bytes(at, static_cast<size_t>(width) * 2);
    std::copy_n(buffer.begin() + static_cast<std::ptrdiff_t>(from), cells.size(), cells.begin());
  }
}

void VideoOutput::FastWrite(uint8_t x, uint8_t y, std::string_view s) {
  FastWriteAttr(x, y, s, console_.TextAttribute);
}

void VideoOutput::FastWriteAttr(uint8_t x, uint8_t y, std::string_view s, uint8_t attr) {
  if (s.empty()) return;
  if (VideoSegment() != ColourSegment) {
    // The monochrome adapter knows only bright and normal text on its background.
    attr = static_cast<uint8_t>((attr & 0xF0) | ((attr & 0x0F) >= 8 ? 0x0F : 0x00));
  }
  console_.StartFullScreen();
  const FarPtr start = FixedCell(x, y);
  for (size_t i = 0; i < s.size(); ++i) {
    machine_.Memory.SetByte(start + i * 2, static_cast<uint8_t>(s[i]));
    machine_.Memory.SetByte(start + i * 2 + 1, attr);
  }
}

void VideoOutput::FastWriteChars(uint8_t x, uint8_t y, std::string_view s) {
  if (s.empty()) return;
  console_.StartFullScreen();
  const FarPtr start = FixedCell(x, y);
  // Writes only the even bytes, so the cells keep their colours.
  for (size_t i = 0; i < s.size(); ++i) machine_.Memory.SetByte(start + i * 2, static_cast<uint8_t>(s[i]));
}

// Unlike the methods above, counts columns and rows from 0, and takes the mode and the row length
// from the BIOS data area.
FarPtr VideoOutput::ScreenCell(int column, int row) const {
  const uint16_t segment =
      machine_.Memory.Byte(bios_data::VideoMode) == 7 ? MonochromeSegment : ColourSegment;
  const int columns = machine_.Memory.Word(bios_data::ScreenWidth);
  return FarPtr{segment, 0} + (row * columns + column) * 2;
}

void VideoOutput::WaitForRetrace() {
  // Lets a retrace already under way run out, so that the caller gets the next one from its start.
  while (Bit(machine_.In(VideoStatusPort), RetraceBit)) {
  }
  // An interrupt served during the following poll could let a short retrace pass unseen.
  const InterruptsOff off(machine_);
  while (!Bit(machine_.In(VideoStatusPort), RetraceBit)) {
  }
}

void VideoOutput::CopyToScreen(int column, int row, std::span<const uint8_t> cells) {
  console_.StartFullScreen();
  const std::span<uint8_t> target = machine_.Memory.Bytes(ScreenCell(column, row), cells.size());
  if (!console_.CheckSnow) {
    std::copy_n(cells.begin(), target.size(), target.begin());
    return;
  }
  // On adapters that show snow, memory written while the picture is drawn disturbs it, so each
  // cell waits for its own retrace. Cells are taken as pairs of bytes, so the span needs an even
  // length.
  for (size_t i = 0; i + 1 < target.size(); i += 2) {
    WaitForRetrace();
    target[i] = cells[i];
    target[i + 1] = cells[i + 1];
  }
}

void VideoOutput::CopyFromScreen(int column, int row, std::span<uint8_t> cells) const {
  const std::span<const uint8_t> source =
      std::as_const(machine_.Memory).Bytes(ScreenCell(column, row), cells.size());
  std::copy(source.begin(), source.end(), cells.begin());
}

// Returns how many cells fit from (x, y) to the window's right edge, or 0 when the start lies
// outside. In a window 40 wide, x = 35 and a count of 10 give 6. Text is cut there and never
// wraps.
int VideoOutput::Clip(uint8_t x, uint8_t y, int count) const {
  if (x == 0 || x > WindowWidth() || y == 0 || y > WindowHeight() || count <= 0) return 0;
  return std::min(count, WindowWidth() - x + 1);
}

void VideoOutput::WriteStrAttr(uint8_t x, uint8_t y, std::string_view s, uint8_t attr) {
  const int count = Clip(x, y, static_cast<int>(s.size()));
  if (count == 0) return;
  std::vector<uint8_t> cells;
  for (int i = 0; i < count; ++i) {
    cells.push_back(static_cast<uint8_t>(s[i]));
    cells.push_back(attr);
  }
  // Window bounds count from 0 and x from 1: with Left 10, x = 1 is screen column 10, as
  // `ScreenCell` expects.
  CopyToScreen(console_.Window().Left + x - 1, console_.Window().Top + y - 1, cells);
}

void VideoOutput::WriteCharRun(uint8_t x, uint8_t y, uint8_t count, uint8_t ch, uint8_t attr) {
  const int cells = Clip(x, y, count);
  if (cells == 0) return;
  std::vector<uint8_t> run;
  for (int i = 0; i < cells; ++i) run.insert(run.end(), {ch, attr});
  CopyToScreen(console_.Window().Left + x - 1, console_.Window().Top + y - 1, run);
}

void VideoOutput::FillWindow(uint8_t ch, uint8_t attr) {
  const ConsoleWindow& window = console_.Window();
  std::vector<uint8_t> row;
  // One row is built once and copied to each line of the window, whose right and bottom bounds are
  // inclusive.
  for (int i = 0; i < window.Width(); ++i) row.insert(row.end(), {ch, attr});
  for (int r = window.Top; r <= window.Bottom; ++r) CopyToScreen(window.Left, r, row);
}

// The buffer holds only cells, without the size bytes of `SaveScreenRect`, so the window must have
// the same width again when it is restored.
std::vector<uint8_t> VideoOutput::SaveWindowArea() const {
  const ConsoleWindow& window = console_.Window();
  std::vector<uint8_t> buffer(WindowAreaSize());
  const size_t row_size = static_cast<size_t>(window.Width()) * 2;
  for (int r = 0; r < window.Height(); ++r) {
    CopyFromScreen(window.Left, window.Top + r, std::span(buffer).subspan(r * row_size, row_size));
  }
  return buffer;
}

void VideoOutput::RestoreWindowArea(const std::vector<uint8_t>& buffer) {
  const ConsoleWindow& window = console_.Window();
  const size_t row_size = static_cast<size_t>(window.Width()) * 2;
  // A window that has become taller than the saved one is filled only as far as the buffer has
  // whole rows.
  for (int r = 0; r < window.Height() && (r + 1) * row_size <= buffer.size(); ++r) {
    CopyToScreen(window.Left, window.Top + r, std::span(buffer).subspan(r * row_size, row_size));
  }
}

void VideoOutput::ShadeWindow(uint8_t background, uint8_t foreground) {
  FillWindow(DarkShade, static_cast<uint8_t>(background * 16 + foreground));
}

}  // namespace sonvexa
