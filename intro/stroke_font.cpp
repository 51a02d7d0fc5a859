/*
 * Checks a font once as it is loaded and decodes its strokes on demand. FromData hands out only
 * fonts that pass Valid, so StrokeAt can follow the tables' offsets without checking them.
 */
#include "intro/stroke_font.h"

#include <utility>

namespace sonvexa {

std::optional<StrokeFont> StrokeFont::FromData(std::vector<uint8_t> data) {
  StrokeFont font(std::move(data));
  if (!font.Valid()) return std::nullopt;
  return font;
}

bool StrokeFont::Valid() const {
  // The fixed part is tested first because Count reads from it. Three characters put the widths at
  // 16 + 6 = 22, so 25 bytes are needed.
  if (Size() < OffsetsAt || Size() < WidthsAt() + Count() || CapitalHeight() == 0) return false;
  if (Font().Word(StrokesAt) > Size()) return false;
  // Each character's strokes must come to their end before the data does.
  const size_t stroke_count = Strokes().Size() / StrokeSize;
  for (size_t i = 0; i < Count(); ++i) {
    size_t index = Offset(i) / StrokeSize;
    while (index < stroke_count && StrokeAt(index).Op != StrokeOp::End) ++index;
    if (index >= stroke_count) return false;
  }
  return true;
}

Stroke StrokeFont::StrokeAt(size_t index) const {
  const uint16_t w = Strokes().Word(index * StrokeSize);
  Stroke stroke;
  DecodeStrokePoint(w, stroke.X, stroke.Y);
  const bool first = (w & 0x0080) != 0;
  const bool second = (w & 0x8000) != 0;
  // The word 0x8A85 has both bits set and draws to x = 5, y = 10.
  stroke.Op = first ? (second ? StrokeOp::Draw : StrokeOp::Move) : (second ? StrokeOp::Skip : StrokeOp::End);
  return stroke;
}

int16_t FindStrokeChar(const StrokeFont& font, uint8_t ch, uint8_t& width) {
  if (ch < font.First() || ch - font.First() >= font.Count()) {
    width = 0;
    return -1;
  }
  const size_t i = ch - font.First();
  width = font.Width(i);
  // Half of a 16-bit offset is at most 32767, so it never turns negative and passes for -1.
  return static_cast<int16_t>(font.Offset(i) / 2);
}

}  // namespace sonvexa
