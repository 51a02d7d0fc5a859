// One channel of one pattern: 256 rows of cells, kept as two row ranges (the note parts and the effect
// parts), each without its empty rows at either end.
#pragma once

#include <array>
#include <cstdint>
#include <memory_resource>
#include <span>
#include <vector>

#include "engine/module/note_cell.h"

namespace sonvexa {

inline constexpr int TrackRows = 256;

class TrackObject {
 public:
  explicit TrackObject(std::pmr::memory_resource* memory) : notes_(memory), effects_(memory) {}

  // Replaces the contents with rows 1..256, row 1 first.
  void StoreRows(std::span<const NoteCell, TrackRows> cells);
  // The cell of a 1-based row; rows outside the stored ranges (and outside 1..256) read as empty.
  NoteCell ReadCell(int row) const;
  void FreeData();

  // The stored ranges: first row (0-based) and count.
  int NoteFirst() const { return note_first_; }
  int NoteCount() const { return static_cast<int>(notes_.size()); }
  int EffectFirst() const { return effect_first_; }
  int EffectCount() const { return static_cast<int>(effects_.size()); }

 private:
  struct NotePart {
    uint8_t Instrument;
    uint16_t Period;
    uint8_t Volume;
  };
  struct EffectPart {
    uint8_t Effect;
    uint8_t Param;
  };

  uint8_t note_first_ = 0;
  uint8_t effect_first_ = 0;
  std::pmr::vector<NotePart> notes_;
  std::pmr::vector<EffectPart> effects_;
};

}  // namespace sonvexa
