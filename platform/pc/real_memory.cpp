/*
 * Writes of several bytes, ranges and text over the one array that stands for the memory. Words
 * and longs come down to `SetByte`, which wraps every address by itself, while text goes through
 * `Bytes`.
 */
#include "platform/pc/real_memory.h"

#include <algorithm>

#include "platform/pc/byte_view.h"

namespace sonvexa {

void RealMemory::SetWord(FarPtr at, uint16_t value) {
  SetByte(at, LowByte(value));
  SetByte(at + 1, HighByte(value));
}

void RealMemory::SetLong(FarPtr at, uint32_t value) {
  SetWord(at, LowWord(value));
  SetWord(at + 2, HighWord(value));
}

std::span<uint8_t> RealMemory::Bytes(FarPtr at, size_t size) {
  const size_t start = at.Linear() % Size;
  // 32 bytes asked for at linear FFFF0h give a span of 16, so callers must go by the span's size.
  return std::span(bytes_).subspan(start, std::min(size, Size - start));
}

std::span<const uint8_t> RealMemory::Bytes(FarPtr at, size_t size) const {
  return ByteView(bytes_).Slice(at.Linear() % Size, size).Bytes();
}

std::string RealMemory::Text(FarPtr at, size_t size) const { return std::string(AsText(Bytes(at, size))); }

std::string RealMemory::Asciiz(FarPtr at, size_t max_size) const {
  return std::string(ByteView(Bytes(at, max_size)).Asciiz(0, max_size));
}

void RealMemory::SetText(FarPtr at, std::string_view text) {
  const std::span<uint8_t> target = Bytes(at, text.size());
  // Copies no more than the range holds and adds no closing zero.
  std::copy_n(text.begin(), target.size(), target.begin());
}

FarPtr RealMemory::AddressOf(const void* byte) const {
  // The subtraction is unsigned: an address below the array becomes a huge offset, so one
  // comparison rejects both sides.
  const uintptr_t offset = reinterpret_cast<uintptr_t>(byte) - reinterpret_cast<uintptr_t>(bytes_.data());
  return offset < Size ? FarPtr::FromLinear(offset) : FarPtr{};
}

}  // namespace sonvexa
