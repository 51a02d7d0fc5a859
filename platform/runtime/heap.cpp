/*
 * Hands out and takes back blocks of real memory, keeping its records inside the freed blocks
 * themselves. TryGetMem takes the first free block that is large enough and otherwise raises
 * Pointer; FreeMem puts a block back in address order, joins it with free neighbours and lowers
 * Pointer when the joined block reaches it. Walks of the list stop at Pointer, so a change of
 * Pointer must also change the link that leads to it.
 */
#include "platform/runtime/heap.h"

#include <algorithm>
#include <vector>

#include "platform/pc/program_end.h"

namespace sonvexa {
namespace {

uint32_t RoundUp(uint32_t size) {
  return (size + HeapManager::Granule - 1) / HeapManager::Granule * HeapManager::Granule;
}

uint32_t Linear(FarPtr at) { return at.Linear(); }

}  // namespace

void HeapManager::Reset(FarPtr origin, FarPtr end) {
  Origin = Pointer = FreeList = origin;
  End = end;
}

HeapManager::FreeBlock HeapManager::ReadBlock(FarPtr at) const {
  // The link takes bytes 0 to 3 and the size bytes 4 to 7, so the smallest block of 8 bytes just
  // holds both. A size of 40 is stored as segment 2, offset 8.
  const FarPtr size = memory_.Pointer(at + 4);
  return {.At = at, .Size = size.Segment * ParagraphSize + size.Offset, .Next = memory_.Pointer(at)};
}

void HeapManager::WriteBlock(FarPtr at, uint32_t size, FarPtr next) {
  memory_.SetPointer(at, next);
  memory_.SetPointer(at + 4, FarPtr::FromLinear(size));
}

FarPtr HeapManager::TryGetMem(uint32_t size) {
  if (size == 0 || size > MostBlock) return {};
  size = RoundUp(size);
  // First fit in the free list, which links its blocks in address order up to Pointer.
  FarPtr previous{};
  for (FarPtr at = FreeList; Linear(at) < Linear(Pointer);) {
    const FreeBlock block = ReadBlock(at);
    if (block.Size >= size) {
      FarPtr next = block.Next;
      // Both sizes are multiples of 8, so what is left over has room for its own link and size.
      // Taking 24 bytes from a block of 40 leaves a free block of 16 at the higher address.
      if (block.Size > size) {
        next = at + size;
        WriteBlock(next, block.Size - size, block.Next);
      }
      if (previous) {
        WriteBlock(previous, ReadBlock(previous).Size, next);
      } else {
        FreeList = next;
      }
      return FarPtr::FromLinear(Linear(at));
    }
    previous = at;
    at = block.Next;
  }
  // The first test keeps the unsigned subtraction from wrapping.
  if (Linear(End) < Linear(Pointer) || Linear(End) - Linear(Pointer) < size) return {};
  const FarPtr block = FarPtr::FromLinear(Linear(Pointer));
  const FarPtr new_pointer = Pointer + size;
  // The blocks that linked to Pointer link to the new one.
  if (previous) {
    WriteBlock(previous, ReadBlock(previous).Size, new_pointer);
  } else {
    FreeList = new_pointer;
  }
  Pointer = new_pointer;
  return block;
}

FarPtr HeapManager::GetMem(uint32_t size) {
  const FarPtr block = TryGetMem(size);
  // A request for 0 bytes gives nil without an error; one above MostBlock ends the program however
  // much is free.
  if (!block && size != 0) RunError(RunErrorCode::HeapOverflow);
  return block;
}

void HeapManager::FreeMem(FarPtr block, uint32_t size) {
  if (size == 0) return;
  size = RoundUp(size);
  const uint32_t start = Linear(block);
  if (start < Linear(Origin) || start + size > Linear(Pointer) || (start - Linear(Origin)) % Granule != 0) {
    RunError(RunErrorCode::InvalidPointer);
  }
  // Where the block goes in the list, and whether it overlaps a block that is free already.
  FarPtr previous{};
  FarPtr next = FreeList;
  while (Linear(next) < start && Linear(next) < Linear(Pointer)) {
    previous = next;
    next = ReadBlock(next).Next;
  }
  if (previous && Linear(previous) + ReadBlock(previous).Size > start) RunError(RunErrorCode::InvalidPointer);
  if (Linear(next) < Linear(Pointer) && start + size > Linear(next)) RunError(RunErrorCode::InvalidPointer);

  // An example in offsets from Origin: 0 to 15 and 24 to 39 are free, Pointer is at 48, and 5
  // bytes at 16 are freed. The size becomes 8; joined with the block after it that makes 24 bytes,
  // and with the one before it 40 bytes at offset 0. The result ends at 40, below Pointer, so it
  // goes into the list.
  FarPtr at = FarPtr::FromLinear(start);
  uint32_t joined = size;
  FarPtr after = next;
  if (Linear(next) < Linear(Pointer) && start + size == Linear(next)) {
    const FreeBlock following = ReadBlock(next);
    joined += following.Size;
    after = following.Next;
  }
  if (previous && Linear(previous) + ReadBlock(previous).Size == start) {
    at = previous;
    joined += ReadBlock(previous).Size;
    // `previous` now stands for the joined block; find the one before it.
    FarPtr before{};
    for (FarPtr walk = FreeList; !(walk == previous);) {
      before = walk;
      walk = ReadBlock(walk).Next;
    }
    previous = before;
  }
  if (Linear(at) + joined == Linear(Pointer)) {
    // The top of the used part: the heap shrinks.
    Pointer = FarPtr::FromLinear(Linear(at));
    if (previous) {
      WriteBlock(previous, ReadBlock(previous).Size, Pointer);
    } else {
      FreeList = Pointer;
    }
    return;
  }
  WriteBlock(at, joined, after);
  if (previous) {
    WriteBlock(previous, ReadBlock(previous).Size, at);
  } else {
    FreeList = at;
  }
}

uint32_t HeapManager::MemAvail() const {
  uint32_t total = Linear(End) > Linear(Pointer) ? Linear(End) - Linear(Pointer) : 0;
  for (FarPtr at = FreeList; Linear(at) < Linear(Pointer); at = ReadBlock(at).Next)
    total += ReadBlock(at).Size;
  return total;
}

uint32_t HeapManager::MaxAvail() const {
  uint32_t most = Linear(End) > Linear(Pointer) ? Linear(End) - Linear(Pointer) : 0;
  for (FarPtr at = FreeList; Linear(at) < Linear(Pointer); at = ReadBlock(at).Next) {
    most = std::max(most, ReadBlock(at).Size);
  }
  return most;
}

}  // namespace sonvexa
