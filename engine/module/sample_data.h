// The sound data of one sample: one block of signed bytes taken from the module's memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <span>
#include <utility>

namespace sonvexa {

class SampleData {
 public:
  SampleData() = default;
  // Takes `size` zeroed bytes; throws std::bad_alloc when the memory has no room.
  SampleData(std::pmr::memory_resource* memory, size_t size);
  ~SampleData() { Release(); }
  SampleData(SampleData&& other) noexcept
      : memory_(other.memory_),
        bytes_(std::exchange(other.bytes_, {})),
        capacity_(std::exchange(other.capacity_, 0)) {}
  SampleData& operator=(SampleData&& other) noexcept {
    if (this != &other) {
      Release();
      memory_ = other.memory_;
      bytes_ = std::exchange(other.bytes_, {});
      capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
  }
  SampleData(const SampleData&) = delete;
  SampleData& operator=(const SampleData&) = delete;

  size_t size() const { return bytes_.size(); }
  bool empty() const { return bytes_.empty(); }
  int8_t* data() { return bytes_.data(); }
  const int8_t* data() const { return bytes_.data(); }
  int8_t& operator[](size_t i) { return bytes_[i]; }
  int8_t operator[](size_t i) const { return bytes_[i]; }
  std::span<int8_t> Bytes() { return bytes_; }
  std::span<const int8_t> Bytes() const { return bytes_; }

  // Keeps the first `size` bytes and gives the rest back (by moving them to a smaller block); when there
  // is no room for that, the block stays as large as it was and only the size shrinks.
  void Shrink(size_t size);

 private:
  void Release();

  std::pmr::memory_resource* memory_ = nullptr;
  std::span<int8_t> bytes_;
  size_t capacity_ = 0;
};

}  // namespace sonvexa
