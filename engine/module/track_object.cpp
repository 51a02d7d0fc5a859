/*
 * Packs the 256 rows of a channel into two trimmed lists and rebuilds single cells from them.
 * Storing finds the used range of note parts and of effect parts separately, so each list has its
 * own first row. Reading subtracts that row again and leaves defaults where a list does not reach.
 */
#include "engine/module/track_object.h"

namespace sonvexa {

namespace {

// The first and one past the last row for which `used` holds; first = end = 0 when there is none.
template <typename Used>
std::pair<int, int> UsedRange(std::span<const NoteCell, TrackRows> cells, Used used) {
  int first = 0;
  while (first < TrackRows && !used(cells[first])) ++first;
  if (first == TrackRows) return {0, 0};
  // No lower bound is needed here: row `first` is used, so the walk back stops there at the
  // latest.
  int end = TrackRows;
  while (!used(cells[end - 1])) --end;
  return {first, end};
}

}  // namespace

void TrackObject::StoreRows(std::span<const NoteCell, TrackRows> cells) {
  FreeData();
  const auto [note_first, note_end] = UsedRange(cells, [](const NoteCell& c) { return c.HasNotePart(); });
  const auto [effect_first, effect_end] =
      UsedRange(cells, [](const NoteCell& c) { return c.HasEffectPart(); });

  notes_.reserve(note_end - note_first);
  // Empty rows inside the range are kept, so an entry's position stays row minus first: notes in
  // only rows 5 and 9 store five entries from index 4, and `ReadCell(9)` takes `notes_[4]`.
  for (int row = note_first; row < note_end; ++row) {
    notes_.push_back({cells[row].Instrument, cells[row].Period, cells[row].Volume});
  }
  effects_.reserve(effect_end - effect_first);
  for (int row = effect_first; row < effect_end; ++row) {
    const NoteCell& cell = cells[row];
    // A parameter without an effect code is dropped.
    effects_.push_back(cell.HasEffectPart() ? EffectPart{cell.Effect, cell.Param} : EffectPart{0, 0});
  }
  note_first_ = static_cast<uint8_t>(note_first);
  effect_first_ = static_cast<uint8_t>(effect_first);
}

NoteCell TrackObject::ReadCell(int row) const {
  NoteCell cell;
  const int index = row - 1;
  if (index >= note_first_ && index < note_first_ + NoteCount()) {
    const NotePart& note = notes_[index - note_first_];
    cell.Instrument = note.Instrument;
    cell.Period = note.Period;
    cell.Volume = note.Volume;
  }
  if (index >= effect_first_ && index < effect_first_ + EffectCount()) {
    const EffectPart& effect = effects_[index - effect_first_];
    cell.Effect = effect.Effect;
    cell.Param = effect.Param;
  }
  return cell;
}

void TrackObject::FreeData() {
  notes_.clear();
  notes_.shrink_to_fit();
  effects_.clear();
  effects_.shrink_to_fit();
  note_first_ = 0;
  effect_first_ = 0;
}

}  // namespace sonvexa
