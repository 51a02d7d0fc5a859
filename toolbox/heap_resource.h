// The memory that the sound engine allocates from: the heap areas first, in the real memory where
// their figures are counted, and host memory beyond them, up to a limit for all of it. A block larger
// than a heap block, or aligned more strictly than 8 bytes, comes from the host: containers ask for
// their element's alignment, but a bare `allocate(n)` asks for 16.
#pragma once

#include <cstddef>
#include <memory_resource>

#include "platform/pc/real_memory.h"
#include "toolbox/heap_area.h"

namespace sonvexa {

class HeapResource final : public std::pmr::memory_resource {
 public:
  static constexpr size_t DefaultLimit = size_t{64} << 20;

  // Usually `AllHeaps`. Allocation past the limit throws std::bad_alloc, as a memory resource must.
  HeapResource(HeapArea& heaps, RealMemory& memory, size_t limit = DefaultLimit)
      : heaps_(heaps), memory_(memory), limit_(limit) {}
  ~HeapResource() override = default;
  HeapResource(const HeapResource&) = delete;
  HeapResource& operator=(const HeapResource&) = delete;

  size_t Limit() const { return limit_; }
  // Bytes handed out and not yet given back, from the heaps and from the host.
  size_t InUse() const { return heap_in_use_ + host_in_use_; }
  size_t HostInUse() const { return host_in_use_; }
  // What may still be had: as much as the limit leaves.
  size_t Available() const { return limit_ - InUse(); }

 private:
  void* do_allocate(size_t bytes, size_t alignment) override;
  void do_deallocate(void* p, size_t bytes, size_t alignment) override;
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

  HeapArea& heaps_;
  RealMemory& memory_;
  size_t limit_;
  size_t heap_in_use_ = 0;
  size_t host_in_use_ = 0;
};

}  // namespace sonvexa
