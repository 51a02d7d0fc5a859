// The run time's heap on real memory. Its whole state is four far pointers, which the memory manager
// saves and loads to make other areas its heap for a while:
//
//   Origin    the first byte of the heap
//   Pointer   the first byte above the part in use
//   End       the end of the heap
//   FreeList  the first freed block below Pointer; Pointer itself when there is none
//
// A freed block holds a link to the next one (the last links to Pointer) and its size as a normalised
// pointer, paragraphs in the segment and the rest in the offset. Blocks come in units of 8 bytes, the
// list is in address order and neighbours are joined, so freeing everything gives back one free heap.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/pc/far_ptr.h"
#include "platform/pc/real_memory.h"

namespace sonvexa {

class HeapManager {
 public:
  static constexpr uint32_t Granule = 8;
  static constexpr uint32_t MostBlock = 65'520;

  explicit HeapManager(RealMemory& memory) : memory_(memory) {}

  // An empty heap from `origin` to `end`.
  void Reset(FarPtr origin, FarPtr end);

  // Ends the program with run-time error 203 when there is no room.
  FarPtr GetMem(uint32_t size);
  // Nil when there is no room.
  FarPtr TryGetMem(uint32_t size);
  // Ends the program with run-time error 204 for a block that is not the heap's.
  void FreeMem(FarPtr block, uint32_t size);

  // All the free bytes, and the largest block that GetMem can give.
  uint32_t MemAvail() const;
  uint32_t MaxAvail() const;

  FarPtr Origin, Pointer, End, FreeList;

 private:
  struct FreeBlock {
    FarPtr At;
    uint32_t Size;
    FarPtr Next;
  };
  FreeBlock ReadBlock(FarPtr at) const;
  void WriteBlock(FarPtr at, uint32_t size, FarPtr next);

  RealMemory& memory_;
};

}  // namespace sonvexa
