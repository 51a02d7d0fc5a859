// A real-mode segment:offset address.
#pragma once

#include <cstdint>

namespace sonvexa {

constexpr uint32_t ParagraphSize = 16;

struct FarPtr {
  uint16_t Segment = 0;
  uint16_t Offset = 0;

  // The normalised pointer to a linear address: its offset is below 16.
  static constexpr FarPtr FromLinear(uint32_t linear) {
    return {static_cast<uint16_t>(linear / ParagraphSize), static_cast<uint16_t>(linear % ParagraphSize)};
  }

  constexpr uint32_t Linear() const { return Segment * ParagraphSize + Offset; }

  // False for nil, 0000:0000.
  constexpr explicit operator bool() const { return Segment != 0 || Offset != 0; }

  constexpr FarPtr operator+(int64_t bytes) const { return FromLinear(Linear() + bytes); }
  constexpr bool operator==(const FarPtr&) const = default;
};

}  // namespace sonvexa
