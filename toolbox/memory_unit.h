// Memory beyond the ordinary heap: blocks longer than a segment, expanded memory (EMS), the XMS and
// QEMM drivers, DOS blocks, moving the heap's end, and the heap areas that the engine and the screens
// take their memory from.
#pragma once

#include <array>
#include <cstdint>

#include "platform/dos/ems_driver.h"
#include "platform/pc/far_ptr.h"
#include "platform/pc/machine.h"
#include "platform/pc/register_set.h"
#include "platform/runtime/runtime.h"
#include "toolbox/dos_blocks.h"
#include "toolbox/heap_area.h"

namespace sonvexa {

constexpr uint8_t EmsVector = 0x67;
constexpr uint8_t MultiplexVector = 0x2F;
constexpr uint32_t EmsPageSize = 16384;

// Where a region that EMS moves lies: `Type` 0 conventional memory at SegmentOrPage:Offset, 1 the
// logical page SegmentOrPage of `Handle` from Offset on.
using EmsSide = EmsRegion::Side;
namespace ems_memory {
constexpr uint8_t Conventional = 0;
constexpr uint8_t Expanded = 1;
}  // namespace ems_memory
enum class EmsMoveKind : uint8_t { Move = 0, Exchange = 1 };

class MemoryUnit {
 public:
  // Finds the XMS and QEMM drivers and takes the run time's heap as it is at start-up.
  explicit MemoryUnit(Runtime& runtime);
  MemoryUnit(const MemoryUnit&) = delete;
  MemoryUnit& operator=(const MemoryUnit&) = delete;

  // Blocks longer than a segment, taken from the heap in chunks of 65,520 bytes that lie back to back
  // above the part in use, and given back chunk by chunk. HugeGetMem ends the program with "Heap
  // overflow error" when the heap cannot give the block, so callers ask `HugeMaxAvail` first; a size of
  // 0 gives nil.
  static constexpr uint32_t HugeChunk = 65520;
  FarPtr HugeGetMem(uint32_t size);
  // The largest block HugeGetMem can give: above one chunk, only what lies above the part in use.
  uint32_t HugeMaxAvail(uint32_t size);
  // `p` is left at the last chunk.
  void HugeFreeMem(FarPtr& p, uint32_t size);
  void HugeFillChar(FarPtr p, uint32_t size, uint8_t value);
  // Overlapping blocks are copied safely.
  void HugeMove(FarPtr src, FarPtr dst, uint32_t size);

  // Expanded memory. These do not look for a driver: callers ask `EmsCheck` first. A driver's error
  // status gives 0.
  bool EmsCheck() const;
  uint16_t EmsFreePages();
  uint32_t EmsFreeBytes();
  uint16_t EmsAllocate(uint16_t pages);
  void EmsMapPage(uint16_t handle, uint16_t logical_page, uint8_t physical_page);
  // 0 on success, else the driver's status.
  uint8_t EmsMoveRegion(uint32_t length, const EmsSide& source, const EmsSide& target,
                        EmsMoveKind kind = EmsMoveKind::Move);
  uint16_t EmsPageFrame();
  void EmsRelease(uint16_t handle);

  void QemmCheck();
  void XmsCheck();
  void XmsGetEntry();
  void XmsGetVersion();

  // Moves the heap's end to `bytes` above its origin, never below the part in use nor above its end
  // at start-up; the main heap area follows.
  void SetHeapSize(uint32_t bytes);
  // SetHeapSize, then the program's DOS block ends at the heap's new end.
  void ResizeHeap(uint32_t bytes);

  // Makes the group of upper heaps, and makes `AllHeaps` ask it first and then the main heap.
  void InitUpperHeapGroup();
  // Adds an upper heap for every DOS block left, each as large as DOS gives it.
  void AddUpperHeaps();

  Machine& OwnMachine() { return machine_; }
  HeapManager& Heap() { return heap_; }

  bool XmsPresent = false;
  FarPtr XmsEntry;
  uint16_t XmsVersion = 0;  // BCD, as the driver gives it
  uint16_t XmsRevision = 0;
  uint8_t HmaExists = 0;
  bool QemmPresent = false;
  FarPtr QemmEntry;
  FarPtr InitialHeapEnd;
  RegisterSet MemRegs;  // the record of the EMS calls

  DosBlocks Dos;
  HeapArea MainHeap;
  HeapGroup UpperHeapGroup;
  HeapGroup AllHeaps;

 private:
  void CallEms(uint16_t ax);

  Machine& machine_;
  HeapManager& heap_;
  uint16_t prefix_segment_;
};

}  // namespace sonvexa
