// The VGA's BIOS video services (int 10h) in text mode: mode, cursor, blink or bright backgrounds, the
// ROM fonts that give 28, 43 and 50 rows, and the display-combination test. The screen itself is text
// video memory at B800h (B000h in the monochrome mode 7), which programs write directly.
//
// The BIOS data area holds the state, as on a PC: mode, columns, rows less one, character height, page
// size, cursor position and shape, and the mode-control byte with the blink bit.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/pc/bios_data.h"
#include "platform/pc/machine.h"

namespace sonvexa {

constexpr uint8_t VideoVector = 0x10;
constexpr uint16_t VideoStatusPort = 0x3DA;  // bit 0: display off (a retrace), bit 3: vertical retrace

namespace video_mode {
constexpr uint8_t Text40 = 0x01;
constexpr uint8_t Text80 = 0x03;
constexpr uint8_t Monochrome = 0x07;
}  // namespace video_mode

namespace cursor_shape {
constexpr uint16_t Underline = 0x0607;
constexpr uint16_t Block = 0x0012;
constexpr uint16_t Hidden = 0x1312;  // start line after end line
}  // namespace cursor_shape

// Functions of int 10h AH=11h that load a ROM font into block 0 and set the rows to fit it.
namespace rom_font {
constexpr uint8_t Font8x14 = 0x11;
constexpr uint8_t Font8x8 = 0x12;
constexpr uint8_t Font8x16 = 0x14;
}  // namespace rom_font

class VideoBios {
 public:
  // Starts in mode 3 with a cleared screen, as after the power-on self test.
  explicit VideoBios(Machine& machine);

  void SetMode(uint8_t mode);
  uint8_t Mode() const { return machine_.Memory.Byte(bios_data::VideoMode); }
  bool IsText() const;

  int Columns() const { return machine_.Memory.Word(bios_data::ScreenWidth); }
  int Rows() const { return machine_.Memory.Byte(bios_data::LastRow) + 1; }
  // The start of text video memory for the current mode.
  FarPtr Memory() const;

  void SetCursorShape(uint16_t shape) { machine_.Memory.SetWord(bios_data::CursorShape, shape); }
  uint16_t CursorShape() const { return machine_.Memory.Word(bios_data::CursorShape); }
  // Column and row from 0.
  void SetCursorPosition(int column, int row);
  int CursorColumn() const { return machine_.Memory.Byte(bios_data::CursorPosition); }
  int CursorRow() const { return machine_.Memory.Byte(bios_data::CursorPosition + 1); }

  // Blinking characters, or bright backgrounds, for attribute bit 7.
  void SetBlink(bool blink);
  bool Blink() const;

  void LoadRomFont(uint8_t function);
  // 200, 350 or 400 scan lines for the next mode set; 350 and the 8x8 font give 43 rows. Kept in the
  // BIOS data area, as the VGA's BIOS keeps it.
  void SetScanLines(int lines);
  int ScanLines() const;

  // Writes a character as a teletype does (int 10h AH=0Eh): at the cursor with the attribute that the
  // cell has, then on; CR, LF and backspace move the cursor, and a line feed on the last row scrolls
  // the screen up. The bell calls `OnBell`.
  void Teletype(uint8_t character);
  std::function<void()> OnBell;

  // The display-combination code of int 10h AX=1A00h: 8 is a VGA with a colour display.
  static constexpr uint8_t DisplayCode = 0x08;

  // Moves the cells of a window up (or down) by `lines`, filling the freed rows with blanks in `attribute`;
  // 0 lines clears the window. Corners are columns and rows from 0, both included.
  void Scroll(int lines, bool up, uint8_t attribute, int left, int top, int right, int bottom);

 private:
  // The status register: every read finds the beam in the other state, so that a wait for a retrace
  // ends after a read or two.
  class StatusRegister final : public PortDevice {
   public:
    uint8_t Read(uint16_t /*port*/) override {
      retrace_ = !retrace_;
      return retrace_ ? 0x09 : 0x00;
    }

   private:
    bool retrace_ = false;
  };

  void Call(RegisterSet& regs);
  void SetRows(int character_height);

  Machine& machine_;
  StatusRegister status_;
  InterruptHook hook_;
};

}  // namespace sonvexa
