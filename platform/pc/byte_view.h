// A bounds-checked view of bytes from outside: whatever lies past its end reads as zero.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/pc/bits.h"

namespace sonvexa {

inline std::string_view AsText(std::span<const uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

inline std::span<const uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

class ByteView {
 public:
  ByteView() = default;
  explicit ByteView(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  size_t Size() const { return bytes_.size(); }
  std::span<const uint8_t> Bytes() const { return bytes_; }

  // As much of the range as the view holds.
  ByteView Slice(size_t offset, size_t size = SIZE_MAX) const {
    offset = std::min(offset, Size());
    return ByteView(bytes_.subspan(offset, std::min(size, Size() - offset)));
  }

  uint8_t Byte(size_t offset) const { return offset < Size() ? bytes_[offset] : 0; }
  uint16_t Word(size_t offset) const { return MakeWord(Byte(offset + 1), Byte(offset)); }
  uint32_t Long(size_t offset) const { return MakeLong(Word(offset + 2), Word(offset)); }
  uint16_t BigWord(size_t offset) const { return MakeWord(Byte(offset), Byte(offset + 1)); }
  uint32_t BigLong(size_t offset) const { return MakeLong(BigWord(offset), BigWord(offset + 2)); }

  std::string_view Text(size_t offset, size_t size) const { return AsText(Slice(offset, size).bytes_); }
  bool Holds(size_t offset, std::string_view text) const { return Text(offset, text.size()) == text; }

  // A field of `size` bytes that a zero byte may end early.
  std::string_view Asciiz(size_t offset, size_t size) const {
    const std::string_view text = Text(offset, size);
    return text.substr(0, text.find('\0'));
  }

 private:
  std::span<const uint8_t> bytes_;
};

}  // namespace sonvexa
