/*
 * Takes, shrinks and returns a sample's one block; `bytes_` is the part in use, while `capacity_`
 * keeps the size allocated, which deallocation must be given.
 */
#include "engine/module/sample_data.h"

#include <algorithm>
#include <new>

namespace sonvexa {

SampleData::SampleData(std::pmr::memory_resource* memory, size_t size) : memory_(memory) {
  if (size == 0) return;
  auto* block = static_cast<int8_t*>(memory->allocate(size, 1));
  std::fill_n(block, size, int8_t{0});
  bytes_ = {block, size};
  capacity_ = size;
}

void SampleData::Shrink(size_t size) {
  if (size >= bytes_.size()) return;
  if (size == 0) {
    Release();
    return;
  }
  // Old and new block exist together until the assignment, so shrinking briefly needs room for
  // both.
  try {
    SampleData smaller(memory_, size);
    std::copy_n(bytes_.data(), size, smaller.data());
    *this = std::move(smaller);
  } catch (const std::bad_alloc&) {
    bytes_ = bytes_.first(size);
  }
}

void SampleData::Release() {
  if (capacity_ != 0) memory_->deallocate(bytes_.data(), capacity_, 1);
  bytes_ = {};
  capacity_ = 0;
}

}  // namespace sonvexa
