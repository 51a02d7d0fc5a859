// A stroked font as a .CHR file holds it: letter shapes as moves and lines of a pen, in small signed
// units with y upwards from the baseline.
//
// The file's first 128 bytes are a header that is not read. The font data after it:
//   byte 1      number of characters (the low byte of a word)
//   byte 4      code of the first character
//   bytes 5-6   offset of the stroke data
//   byte 8      height of capitals above the baseline, unsigned
//   byte 10     depth of descenders, signed: negative below the baseline
//   from 16     the offset table, a word a character: its first stroke's byte offset in the stroke data
//   then        the width table, a byte a character: the advance in font units
//   strokes     2 bytes each: bit 7 of each byte is an opcode bit, bits 0-6 are x and y in 7-bit two's
//               complement. (1, 0) move, (1, 1) draw, (0, 0) end of the character, (0, 1) skipped.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/pc/byte_view.h"

namespace sonvexa {

constexpr size_t ChrHeaderSize = 128;

enum class StrokeOp : uint8_t { End, Skip, Move, Draw };

struct Stroke {
  StrokeOp Op = StrokeOp::End;
  int16_t X = 0;
  int16_t Y = 0;
};

// Bits 0 to 6 of b as a number from -64 to 63.
constexpr int16_t SignExtend7(uint8_t b) { return static_cast<int16_t>((b & 0x3F) - (b & 0x40)); }

// x from the low byte of a stroke word, y from the high one.
constexpr void DecodeStrokePoint(uint16_t w, int16_t& x, int16_t& y) {
  x = SignExtend7(static_cast<uint8_t>(w & 0xFF));
  y = SignExtend7(static_cast<uint8_t>(w >> 8));
}

class StrokeFont;

// The index of the first stroke of ch, with its width; -1 and width 0 for a character outside the font.
int16_t FindStrokeChar(const StrokeFont& font, uint8_t ch, uint8_t& width);

class StrokeFont {
 public:
  // Nothing loaded.
  StrokeFont() = default;

  // The font in `data` (the file from byte 128 on), or none when the data is cut short or points
  // outside itself, or its capitals have no height. What a valid font holds is then safe to read:
  // every character's strokes end inside the data.
  static std::optional<StrokeFont> FromData(std::vector<uint8_t> data);

  bool Loaded() const { return !data_.empty(); }
  size_t Size() const { return data_.size(); }
  uint8_t Count() const { return Font().Byte(CountAt); }
  uint8_t First() const { return Font().Byte(FirstAt); }
  uint8_t CapitalHeight() const { return Font().Byte(CapitalHeightAt); }
  int8_t DescenderDepth() const { return static_cast<int8_t>(Font().Byte(DescenderAt)); }

  // The offset table's entry for character i, and its width.
  uint16_t Offset(size_t i) const { return Font().Word(OffsetsAt + 2 * i); }
  uint8_t Width(size_t i) const { return Font().Byte(WidthsAt() + i); }
  // The stroke with that index in the stroke data; past the end of the data, an end.
  Stroke StrokeAt(size_t index) const;

 private:
  static constexpr size_t CountAt = 1;
  static constexpr size_t FirstAt = 4;
  static constexpr size_t StrokesAt = 5;
  static constexpr size_t CapitalHeightAt = 8;
  static constexpr size_t DescenderAt = 10;
  static constexpr size_t OffsetsAt = 16;
  static constexpr size_t StrokeSize = 2;

  explicit StrokeFont(std::vector<uint8_t> data) : data_(std::move(data)) {}

  ByteView Font() const { return ByteView(data_); }
  size_t WidthsAt() const { return OffsetsAt + 2 * size_t{Count()}; }
  // The stroke data, from its offset to the end of the font data.
  ByteView Strokes() const { return Font().Slice(Font().Word(StrokesAt)); }
  bool Valid() const;

  std::vector<uint8_t> data_;
};

}  // namespace sonvexa
