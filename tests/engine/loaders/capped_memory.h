// A memory resource that gives at most a fixed number of bytes, as the player's does, so that tests and
// the fuzzer see "Out Of Memory" where a player would.
#pragma once

#include <cstddef>
#include <memory_resource>
#include <new>

namespace sonvexa::test {

class CappedMemory final : public std::pmr::memory_resource {
 public:
  explicit CappedMemory(size_t limit) : limit_(limit) {}

  size_t InUse() const { return in_use_; }
  size_t Peak() const { return peak_; }
  size_t Allocations() const { return allocations_; }

 private:
  void* do_allocate(size_t bytes, size_t alignment) override {
    if (bytes > limit_ - in_use_) throw std::bad_alloc();
    void* block = std::pmr::new_delete_resource()->allocate(bytes, alignment);
    in_use_ += bytes;
    ++allocations_;
    peak_ = std::max(peak_, in_use_);
    return block;
  }
  void do_deallocate(void* block, size_t bytes, size_t alignment) override {
    std::pmr::new_delete_resource()->deallocate(block, bytes, alignment);
    in_use_ -= bytes;
  }
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

  size_t limit_;
  size_t in_use_ = 0;
  size_t peak_ = 0;
  size_t allocations_ = 0;
};

}  // namespace sonvexa::test
