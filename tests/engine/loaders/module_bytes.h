// Builds module files byte by byte for the loader tests and the fuzzer's seeds.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

namespace sonvexa::test {

class ModuleBytes {
 public:
  // Writes from `offset` on; the file grows as needed.
  ModuleBytes& At(size_t offset) {
    at_ = offset;
    return *this;
  }
  size_t Here() const { return at_; }
  size_t Size() const { return bytes_.size(); }

  ModuleBytes& Byte(uint8_t value) {
    if (bytes_.size() <= at_) bytes_.resize(at_ + 1);
    bytes_[at_++] = value;
    return *this;
  }
  ModuleBytes& Bytes(std::initializer_list<uint8_t> values) {
    for (const uint8_t value : values) Byte(value);
    return *this;
  }
  ModuleBytes& Fill(size_t count, uint8_t value) {
    for (size_t i = 0; i < count; ++i) Byte(value);
    return *this;
  }
  ModuleBytes& Text(std::string_view text) {
    for (const char c : text) Byte(static_cast<uint8_t>(c));
    return *this;
  }
  ModuleBytes& Word(uint16_t value) { return Byte(value & 0xFF).Byte(value >> 8); }
  ModuleBytes& Long(uint32_t value) { return Word(value & 0xFFFF).Word(value >> 16); }
  ModuleBytes& BigWord(uint16_t value) { return Byte(value >> 8).Byte(value & 0xFF); }
  ModuleBytes& BigLong(uint32_t value) { return BigWord(value >> 16).BigWord(value & 0xFFFF); }

  // The file, at least `size` bytes long (the loaders read a 2,048-byte header first).
  std::vector<uint8_t> File(size_t size = 2'048) const {
    std::vector<uint8_t> file = bytes_;
    if (file.size() < size) file.resize(size);
    return file;
  }

 private:
  std::vector<uint8_t> bytes_;
  size_t at_ = 0;
};

}  // namespace sonvexa::test
