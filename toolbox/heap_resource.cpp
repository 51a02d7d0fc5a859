#include "toolbox/heap_resource.h"

#include <new>

#include "platform/runtime/heap.h"

namespace sonvexa {

void* HeapResource::do_allocate(size_t bytes, size_t alignment) {
  if (bytes > Available()) throw std::bad_alloc();
  if (bytes > 0 && bytes <= HeapManager::MostBlock && alignment <= HeapManager::Granule) {
    if (const FarPtr block = heaps_.GetMem(static_cast<uint16_t>(bytes))) {
      heap_in_use_ += bytes;
      return memory_.Bytes(block, bytes).data();
    }
  }
  void* p = ::operator new (bytes, std::align_val_t{alignment});
  host_in_use_ += bytes;
  return p;
}

void HeapResource::do_deallocate(void* p, size_t bytes, size_t alignment) {
  FarPtr block = memory_.AddressOf(p);
  if (block && heaps_.Contains(block)) {
    heaps_.FreeMem(block, static_cast<uint16_t>(bytes));
    heap_in_use_ -= bytes;
    return;
  }
  ::operator delete (p, std::align_val_t{alignment});
  host_in_use_ -= bytes;
}

}  // namespace sonvexa
