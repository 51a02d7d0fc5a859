// What a child of the suite takes over from its parent so that it draws on the same screen at the same
// height, with no flash of the user's shell between them: text video memory, the BIOS's video fields
// (mode, columns, cursor, rows, character height, scan lines) and the keyboard flags with Num Lock. A
// block of bytes of one fixed layout, so that it can lie in memory that both processes map.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "platform/pc/real_memory.h"

namespace sonvexa {

struct ScreenState {
  static constexpr size_t CellBytes = 80 * 50 * 2;                           // the tallest text screen
  static constexpr uint16_t VideoFieldsStart = 0x49, VideoFieldsEnd = 0x67;  // mode to mode control
  static constexpr uint16_t RowFieldsStart = 0x84, RowFieldsEnd = 0x8B;      // rows, character height

  std::array<uint8_t, CellBytes> Cells{};
  std::array<uint8_t, VideoFieldsEnd - VideoFieldsStart> VideoFields{};
  std::array<uint8_t, RowFieldsEnd - RowFieldsStart> RowFields{};
  uint8_t ShiftFlags = 0;

  static ScreenState Capture(const RealMemory& memory);
  void Restore(RealMemory& memory) const;

  // The frame that the fields give, and the cells of a screen of that frame.
  int Columns() const;
  int Rows() const;
  std::span<const uint8_t> ShownCells() const;
};

}  // namespace sonvexa
