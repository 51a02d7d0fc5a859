/*
 * Answers int 10h by reading and writing the BIOS data area and text video memory. `Call` picks
 * the service by AH and passes the registers to the same methods that C++ callers use. Scan lines
 * and character height give the rows, and the columns give the address of a cell. `Scroll` does
 * the clearing for a mode set as well as the moving for `Teletype`.
 */
#include "platform/pc/video_bios.h"

#include <algorithm>

namespace sonvexa {
namespace {

constexpr uint16_t ColourSegment = 0xB800;
constexpr uint16_t MonochromeSegment = 0xB000;
constexpr uint16_t ColourCrtc = 0x3D4;
constexpr uint16_t MonochromeCrtc = 0x3B4;
constexpr uint8_t BlinkBit = 5;  // of the mode-control byte
constexpr uint8_t Blank = ' ';
constexpr uint8_t NormalAttribute = 0x07;
constexpr int TextRows = 25;
constexpr int FourHundredLinesBit = 4;  // of the VGA display data byte
constexpr int TwoHundredLinesBit = 7;

}  // namespace

VideoBios::VideoBios(Machine& machine)
    : machine_(machine), hook_(machine, VideoVector, [this](RegisterSet& regs) { Call(regs); }) {
  machine.Ports.Attach(status_, VideoStatusPort);
  // Comes before the mode, because `SetMode` works out the character height from the scan lines.
  SetScanLines(400);
  SetMode(video_mode::Text80);
}

bool VideoBios::IsText() const { return Mode() <= 3 || Mode() == video_mode::Monochrome; }

FarPtr VideoBios::Memory() const {
  return {Mode() == video_mode::Monochrome ? MonochromeSegment : ColourSegment, 0};
}

// The order matters: the mode decides which segment `Scroll` clears, and the width must be stored
// before `SetRows` computes the page size from it. A mode that is not text changes the fields but
// leaves the cells alone.
void VideoBios::SetMode(uint8_t mode) {
  RealMemory& memory = machine_.Memory;
  memory.SetByte(bios_data::VideoMode, mode);
  memory.SetWord(bios_data::ScreenWidth, mode <= video_mode::Text40 ? 40 : 80);
  memory.SetWord(bios_data::CrtcPort, mode == video_mode::Monochrome ? MonochromeCrtc : ColourCrtc);
  memory.SetByte(bios_data::ActivePage, 0);
  // Gives 25 rows for each scan line count: 400 / 25 = 16, 350 / 25 = 14 and 200 / 25 = 8 lines a
  // character.
  SetRows(ScanLines() / TextRows);
  SetBlink(true);
  SetCursorShape(cursor_shape::Underline);
  SetCursorPosition(0, 0);
  if (IsText()) Scroll(0, true, NormalAttribute, 0, 0, Columns() - 1, Rows() - 1);
}

// Changes only the fields; cells and cursor stay. With 400 lines and a height of 8 on 80 columns,
// the last row is stored as 49 and the page size as 50 * 80 * 2 = 8000.
void VideoBios::SetRows(int character_height) {
  RealMemory& memory = machine_.Memory;
  const int rows = std::min(ScanLines() / character_height, 50);
  memory.SetByte(bios_data::LastRow, static_cast<uint8_t>(rows - 1));
  memory.SetWord(bios_data::CharacterHeight, static_cast<uint16_t>(character_height));
  memory.SetWord(bios_data::PageSize, static_cast<uint16_t>(rows * Columns() * 2));
}

void VideoBios::SetScanLines(int lines) {
  const uint8_t data = machine_.Memory.Byte(bios_data::VgaDisplayData);
  machine_.Memory.SetByte(bios_data::VgaDisplayData, WithBit(WithBit(data, FourHundredLinesBit, lines == 400),
                                                             TwoHundredLinesBit, lines == 200));
}

int VideoBios::ScanLines() const {
  const uint8_t data = machine_.Memory.Byte(bios_data::VgaDisplayData);
  // The bit for 200 wins if both are set; neither means 350.
  if (Bit(data, TwoHundredLinesBit)) return 200;
  return Bit(data, FourHundredLinesBit) ? 400 : 350;
}

void VideoBios::Teletype(uint8_t character) {
  int column = CursorColumn(), row = CursorRow();
  // Captures by reference, so a call after the switch gives the cell at the moved cursor.
  const auto cell = [&] { return Memory() + (row * Columns() + column) * 2; };
  switch (character) {
    case '\r': column = 0; break;
    case '\b':
      if (column > 0) --column;
      break;
    case '\a':
      if (OnBell) OnBell();
      break;
    case '\n': ++row; break;
    default:
      machine_.Memory.SetByte(cell(), character);
      if (++column >= Columns()) {
        column = 0;
        ++row;
      }
  }
  // On 80 by 25, a character at column 79 of row 24 leads to column 0, row 25; the row goes back
  // to 24 and the screen moves up by one. The freed row takes the attribute of the cell at the
  // cursor, read before the scroll.
  if (row >= Rows()) {
    row = Rows() - 1;
    Scroll(1, true, machine_.Memory.Byte(cell() + 1), 0, 0, Columns() - 1, Rows() - 1);
  }
  SetCursorPosition(column, row);
}

void VideoBios::SetCursorPosition(int column, int row) {
  machine_.Memory.SetByte(bios_data::CursorPosition, static_cast<uint8_t>(column));
  machine_.Memory.SetByte(bios_data::CursorPosition + 1, static_cast<uint8_t>(row));
}

void VideoBios::SetBlink(bool blink) {
  const uint8_t control = machine_.Memory.Byte(bios_data::ModeControl);
  machine_.Memory.SetByte(bios_data::ModeControl, WithBit(control, BlinkBit, blink));
}

bool VideoBios::Blink() const { return Bit(machine_.Memory.Byte(bios_data::ModeControl), BlinkBit); }

void VideoBios::LoadRomFont(uint8_t function) {
  // Only the low four bits count, so 01h and 11h choose the same font.
  switch (function & 0x0F) {
    case rom_font::Font8x14 & 0x0F: SetRows(14); break;
    case rom_font::Font8x8 & 0x0F: SetRows(8); break;
    case rom_font::Font8x16 & 0x0F: SetRows(16); break;
    default: break;
  }
}

void VideoBios::Scroll(int lines, bool up, uint8_t attribute, int left, int top, int right, int bottom) {
  // Corners beyond the screen are cut back, so a right or bottom of 255 means the edge. A window
  // that starts beyond the edge is left alone.
  right = std::min(right, Columns() - 1);
  bottom = std::min(bottom, Rows() - 1);
  if (left > right || top > bottom) return;
  const int height = bottom - top + 1;
  // More lines than the window has rows clear it, just as 0 does.
  if (lines <= 0 || lines > height) lines = height;
  const size_t width = static_cast<size_t>(right - left + 1) * 2;
  const auto row_at = [&](int row) { return Memory() + (row * Columns() + left) * 2; };
  // Up starts at the top row and down at the bottom one, so that each source row is read before it
  // is overwritten. Up by 1 in rows 0 to 24, rows 0 to 23 take rows 1 to 24, and row 24 is
  // blanked.
  for (int i = 0; i < height; ++i) {
    const int row = up ? top + i : bottom - i;
    const int from = up ? row + lines : row - lines;
    const std::span<uint8_t> target = machine_.Memory.Bytes(row_at(row), width);
    if (i < height - lines) {
      const std::span<const uint8_t> source = machine_.Memory.Bytes(row_at(from), width);
      std::copy(source.begin(), source.end(), target.begin());
    } else {
      for (size_t cell = 0; cell + 1 < target.size(); cell += 2) {
        target[cell] = Blank;
        target[cell + 1] = attribute;
      }
    }
  }
}

void VideoBios::Call(RegisterSet& regs) {
  switch (regs.AH()) {
    // Bit 7 is dropped: 83h sets mode 3 and clears the screen as 03h does.
    case 0x00: SetMode(regs.AL() & 0x7F); break;
    case 0x01: SetCursorShape(regs.CX); break;
    case 0x02: SetCursorPosition(regs.DL(), regs.DH()); break;
    case 0x03:
      regs.CX = CursorShape();
      regs.DX = MakeWord(static_cast<uint8_t>(CursorRow()), static_cast<uint8_t>(CursorColumn()));
      break;
    case 0x0E: Teletype(regs.AL()); break;
    case 0x06:
    case 0x07:
      Scroll(regs.AL(), regs.AH() == 0x06, regs.BH(), regs.CL(), regs.CH(), regs.DL(), regs.DH());
      break;
    case 0x0F:
      // AH gets the columns and AL the mode; BH gives page 0, while BL stays as it was.
      regs.AX = MakeWord(static_cast<uint8_t>(Columns()), Mode());
      regs.BX = MakeWord(0, regs.BL());
      break;
    case 0x10:
      if (regs.AL() == 0x03) SetBlink(regs.BL() != 0);
      break;
    case 0x11: LoadRomFont(regs.AL()); break;
    case 0x12:
      if (regs.BL() == 0x30 && regs.AL() <= 2) {
        constexpr int Lines[] = {200, 350, 400};
        SetScanLines(Lines[regs.AL()]);
        // Tells the caller that the service was carried out; with AL above 2 the registers stay as
        // they came.
        regs.SetAL(0x12);
      }
      break;
    case 0x1A:
      if (regs.AL() == 0x00) {
        regs.SetAL(0x1A);
        regs.BX = DisplayCode;
      }
      break;
    default: break;
  }
}

}  // namespace sonvexa
