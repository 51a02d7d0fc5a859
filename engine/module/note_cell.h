// One row of one channel as the engine stores it, whatever the file's format was.
#pragma once

#include <cstdint>

namespace sonvexa {

struct NoteCell {
  uint8_t Instrument = 0;  // sample number, 1-based; 0 = none given
  uint16_t Period = 0;     // Amiga period; 0 = no note
  uint8_t Volume = 0;      // 0 = none given, else volume + 1 (1..65)
  uint8_t Effect = 0;      // internal effect code (effect_code.h); 0 = none
  uint8_t Param = 0;       // its parameter, already converted by the loader

  bool HasNotePart() const { return Instrument != 0 || Period != 0 || Volume != 0; }
  bool HasEffectPart() const { return Effect != 0; }
  friend bool operator==(const NoteCell&, const NoteCell&) = default;
};

}  // namespace sonvexa
