// Memory that a program shares with the children it chooses: an anonymous file that both map. A child
// finds it at a fixed descriptor; the parent puts it there only for the children it hands it to, so that
// no other program sees it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace sonvexa::host {

class SharedMemory {
 public:
  // Where a child that was handed the memory finds it.
  static constexpr int ChildDescriptor = 3;

  // New memory of `size` zero bytes; none when the host cannot give it.
  static SharedMemory Create(size_t size);
  // The memory at `ChildDescriptor` when the parent handed on memory of exactly `size` bytes; none when
  // the descriptor holds anything else, which is then left as it is.
  static SharedMemory Inherit(size_t size);

  SharedMemory() = default;
  ~SharedMemory();
  SharedMemory(SharedMemory&& other) noexcept;
  SharedMemory& operator=(SharedMemory&& other) noexcept;
  SharedMemory(const SharedMemory&) = delete;
  SharedMemory& operator=(const SharedMemory&) = delete;

  bool Valid() const { return bytes_ != nullptr; }
  std::span<uint8_t> Bytes() const { return {bytes_, size_}; }
  // The descriptor to hand to a child, which is closed in every other child; -1 when there is none.
  int Descriptor() const { return fd_; }

 private:
  SharedMemory(int fd, uint8_t* bytes, size_t size) : fd_(fd), bytes_(bytes), size_(size) {}
  void Release();

  int fd_ = -1;
  uint8_t* bytes_ = nullptr;
  size_t size_ = 0;
};

}  // namespace sonvexa::host
