/*
 * Copies the text screen and the BIOS fields that describe it out of real memory into one fixed
 * block, and back. `Capture` and `Restore` both find the segment of the cells through the video
 * mode byte. `Columns`, `Rows` and `ShownCells` work on the captured bytes alone.
 */
#include "platform/pc/screen_state.h"

#include <algorithm>

#include "platform/pc/bios_data.h"

namespace sonvexa {
namespace {

// Where the cells lie for a BIOS video mode byte: the monochrome mode 7 has its own segment.
FarPtr CellsFor(uint8_t mode) { return {mode == 7 ? uint16_t{0xB000} : uint16_t{0xB800}, 0}; }

template <size_t Size>
void CopyOut(const RealMemory& memory, FarPtr from, std::array<uint8_t, Size>& to) {
  const std::span<const uint8_t> bytes = memory.Bytes(from, Size);
  std::copy(bytes.begin(), bytes.end(), to.begin());
}

template <size_t Size>
void CopyIn(RealMemory& memory, const std::array<uint8_t, Size>& from, FarPtr to) {
  const std::span<uint8_t> bytes = memory.Bytes(to, Size);
  std::copy_n(from.begin(), bytes.size(), bytes.begin());
}

}  // namespace

ScreenState ScreenState::Capture(const RealMemory& memory) {
  ScreenState state;
  CopyOut(memory, CellsFor(memory.Byte(bios_data::VideoMode)), state.Cells);
  CopyOut(memory, {bios_data::Segment, VideoFieldsStart}, state.VideoFields);
  CopyOut(memory, {bios_data::Segment, RowFieldsStart}, state.RowFields);
  state.ShiftFlags = memory.Byte(bios_data::ShiftFlags);
  return state;
}

int ScreenState::Columns() const {
  // The word lies low byte first: 50h, 00h gives 80.
  const size_t at = bios_data::ScreenWidth.Offset - VideoFieldsStart;
  return VideoFields[at] | VideoFields[at + 1] << 8;
}

int ScreenState::Rows() const { return RowFields[bios_data::LastRow.Offset - RowFieldsStart] + 1; }

std::span<const uint8_t> ScreenState::ShownCells() const {
  // 80 by 25 gives 80 * 25 * 2 = 4000 of the 8000 bytes; the minimum keeps a larger frame from
  // running past the array.
  return std::span(Cells).first(std::min(Cells.size(), static_cast<size_t>(Columns()) * Rows() * 2));
}

void ScreenState::Restore(RealMemory& memory) const {
  // The fields go first, because they bring the mode byte from which the copy of the cells takes
  // its segment.
  CopyIn(memory, VideoFields, {bios_data::Segment, VideoFieldsStart});
  CopyIn(memory, RowFields, {bios_data::Segment, RowFieldsStart});
  CopyIn(memory, Cells, CellsFor(memory.Byte(bios_data::VideoMode)));
  memory.SetByte(bios_data::ShiftFlags, ShiftFlags);
}

}  // namespace sonvexa
