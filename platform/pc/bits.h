// Bits, nibbles, bytes and words, by name.
#pragma once

#include <cstdint>

namespace sonvexa {

// `bit` must lie in 0 to 31, since a shift by the full width is undefined.
constexpr bool Bit(uint32_t value, int bit) { return (value >> bit & 1) != 0; }

// `count` bits, the lowest of which is `first`.
constexpr uint32_t Bits(uint32_t value, int first, int count) { return value >> first & ((1U << count) - 1); }

template <typename T>
constexpr T WithBit(T value, int bit, bool on) {
  // The mask is 32 bits wide, so the cast drops what T cannot hold: clearing bit 3 of byte FFh
  // gives F7h.
  return static_cast<T>(on ? value | 1U << bit : value & ~(1U << bit));
}

constexpr uint8_t LowNibble(uint8_t byte) { return byte & 0x0F; }
constexpr uint8_t HighNibble(uint8_t byte) { return byte >> 4; }
// Narrowing drops the high nibble of `high`: MakeByte(0x12, 0x34) is 24h.
constexpr uint8_t MakeByte(uint8_t high, uint8_t low) { return high << 4 | LowNibble(low); }

constexpr uint8_t LowByte(uint16_t word) { return word & 0xFF; }
constexpr uint8_t HighByte(uint16_t word) { return word >> 8; }
constexpr uint16_t MakeWord(uint8_t high, uint8_t low) { return high << 8 | low; }

constexpr uint16_t LowWord(uint32_t value) { return value & 0xFFFF; }
constexpr uint16_t HighWord(uint32_t value) { return value >> 16; }
// `high` is widened first, as a promoted int could overflow in the shift.
constexpr uint32_t MakeLong(uint16_t high, uint16_t low) { return uint32_t{high} << 16 | low; }

}  // namespace sonvexa
