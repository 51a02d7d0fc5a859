#include "toolbox/memory_unit.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/pc/program_end.h"
#include "toolbox/far_ptr_math.h"
#include "toolbox/int_call.h"

namespace sonvexa {
namespace {

// EMS functions, in AH.
constexpr uint16_t EmsGetPageFrame = 0x4100;
constexpr uint16_t EmsGetFreePages = 0x4200;
constexpr uint16_t EmsAllocatePages = 0x4300;
constexpr uint16_t EmsMapHandlePage = 0x4400;
constexpr uint16_t EmsReleaseHandle = 0x4500;
constexpr uint16_t EmsMoveMemory = 0x5700;
constexpr uint16_t QemmInterface = 0x3F00;
constexpr uint16_t QemmSignatureCx = 0x5145;  // "QE"
constexpr uint16_t QemmSignatureDx = 0x4D4D;  // "MM"

// A driver that handles int 67h has this name at offset 10 of its segment.
constexpr std::string_view EmsDriverName = "EMMXXXX0";
constexpr uint16_t EmsDriverNameOffset = 10;

constexpr uint16_t XmsInstalledCheck = 0x4300;
constexpr uint16_t XmsGetEntryPoint = 0x4310;
constexpr uint8_t XmsInstalled = 0x80;

// The EMS move descriptor:
//   0 length (4)   4 source type   5 source handle (2)   7 source offset (2)   9 source segment or page (2)
//   11 target type   12 target handle (2)   14 target offset (2)   16 target segment or page (2)
constexpr uint16_t EmsMoveDescriptorSize = 18;
// The status that a move gets when there is no room for its descriptor.
constexpr uint8_t EmsSoftwareFailure = 0x80;

void WriteRegion(RealMemory& memory, FarPtr at, const EmsSide& region) {
  memory.SetByte(at, region.Type);
  memory.SetWord(at + 1, region.Handle);
  memory.SetWord(at + 3, region.Offset);
  memory.SetWord(at + 5, region.SegmentOrPage);
}

}  // namespace

MemoryUnit::MemoryUnit(Runtime& runtime)
    : Dos(runtime.Dos.Memory),
      MainHeap(runtime.Heap, runtime.Machine.Memory, MainHeap),
      UpperHeapGroup(runtime.Heap, runtime.Machine.Memory, MainHeap),
      AllHeaps(runtime.Heap, runtime.Machine.Memory, MainHeap),
      machine_(runtime.Machine),
      heap_(runtime.Heap),
      prefix_segment_(runtime.PrefixSegment) {
  XmsCheck();
  if (XmsPresent) {
    XmsGetEntry();
    XmsGetVersion();
  }
  if (EmsCheck()) QemmCheck();
  InitialHeapEnd = heap_.End;
  MainHeap.Store();
}

uint32_t MemoryUnit::HugeMaxAvail(uint32_t size) {
  if (size <= HugeChunk) return heap_.MaxAvail();
  const uint32_t top = heap_.Pointer.Linear();
  const uint32_t end = heap_.End.Linear();
  return end > top ? end - top : 0;
}

FarPtr MemoryUnit::HugeGetMem(uint32_t size) {
  if (size == 0) return {};
  if (size <= HugeChunk) {
    const FarPtr block = heap_.GetMem(size);
    MainHeap.Store();
    return block;
  }
  if (HugeMaxAvail(size) < size) RunError(RunErrorCode::HeapOverflow);
  // The chunks must follow one another, so the freed blocks below are hidden from the manager while it
  // takes them from the top; then the last freed block links to the new top again.
  const FarPtr free_list = heap_.FreeList;
  FarPtr last_freed;
  for (FarPtr at = free_list; at.Linear() < heap_.Pointer.Linear(); at = machine_.Memory.Pointer(at))
    last_freed = at;
  heap_.FreeList = heap_.Pointer;
  const FarPtr block = heap_.Pointer;
  for (uint32_t left = size; left > 0; left -= std::min(left, HugeChunk))
    heap_.GetMem(std::min(left, HugeChunk));
  if (last_freed) {
    heap_.FreeList = free_list;
    machine_.Memory.SetPointer(last_freed, heap_.Pointer);
  }
  MainHeap.Store();
  return block;
}

void MemoryUnit::HugeFreeMem(FarPtr& p, uint32_t size) {
  for (uint32_t chunk = 0; chunk < size / HugeChunk; ++chunk) {
    heap_.FreeMem(p, HugeChunk);
    p = PtrAdd(p, HugeChunk);
  }
  if (size % HugeChunk != 0) heap_.FreeMem(p, size % HugeChunk);
  MainHeap.Store();
}

void MemoryUnit::HugeFillChar(FarPtr p, uint32_t size, uint8_t value) {
  std::ranges::fill(machine_.Memory.Bytes(p, size), value);
}

void MemoryUnit::HugeMove(FarPtr src, FarPtr dst, uint32_t size) {
  const std::span<const uint8_t> from = std::as_const(machine_.Memory).Bytes(src, size);
  const std::span<uint8_t> to = machine_.Memory.Bytes(dst, size);
  std::memmove(to.data(), from.data(), std::min(from.size(), to.size()));
}

void MemoryUnit::CallEms(uint16_t ax) {
  MemRegs.AX = ax;
  CallInterrupt(machine_, EmsVector, MemRegs);
}

bool MemoryUnit::EmsCheck() const {
  const FarPtr handler = machine_.Vector(EmsVector);
  return machine_.Memory.Text({handler.Segment, EmsDriverNameOffset}, EmsDriverName.size()) == EmsDriverName;
}

uint16_t MemoryUnit::EmsFreePages() {
  CallEms(EmsGetFreePages);
  return MemRegs.AH() == 0 ? MemRegs.BX : 0;
}

uint32_t MemoryUnit::EmsFreeBytes() { return uint32_t{EmsFreePages()} * EmsPageSize; }

uint16_t MemoryUnit::EmsAllocate(uint16_t pages) {
  MemRegs.BX = pages;
  CallEms(EmsAllocatePages);
  return MemRegs.AH() == 0 ? MemRegs.DX : 0;
}

void MemoryUnit::EmsMapPage(uint16_t handle, uint16_t logical_page, uint8_t physical_page) {
  MemRegs.BX = logical_page;
  MemRegs.DX = handle;
  CallEms(EmsMapHandlePage | physical_page);
}

uint8_t MemoryUnit::EmsMoveRegion(uint32_t length, const EmsSide& source, const EmsSide& target,
                                  EmsMoveKind kind) {
  FarPtr descriptor = MainHeap.GetMem(EmsMoveDescriptorSize);
  if (!descriptor) return EmsSoftwareFailure;
  RealMemory& memory = machine_.Memory;
  memory.SetLong(descriptor, length);
  WriteRegion(memory, descriptor + 4, source);
  WriteRegion(memory, descriptor + 11, target);
  MemRegs.DS = descriptor.Segment;
  MemRegs.SI = descriptor.Offset;
  CallEms(EmsMoveMemory | static_cast<uint8_t>(kind));
  MainHeap.FreeMem(descriptor, EmsMoveDescriptorSize);
  return MemRegs.AH();
}

uint16_t MemoryUnit::EmsPageFrame() {
  CallEms(EmsGetPageFrame);
  return MemRegs.AH() == 0 ? MemRegs.BX : 0;
}

void MemoryUnit::EmsRelease(uint16_t handle) {
  MemRegs.DX = handle;
  CallEms(EmsReleaseHandle);
}

void MemoryUnit::QemmCheck() {
  RegisterSet regs{.AX = QemmInterface, .CX = QemmSignatureCx, .DX = QemmSignatureDx};
  CallInterrupt(machine_, EmsVector, regs);
  QemmPresent = regs.AH() == 0;
  QemmEntry = QemmPresent ? FarPtr{regs.ES, regs.DI} : FarPtr{};
}

void MemoryUnit::XmsCheck() {
  RegisterSet regs{.AX = XmsInstalledCheck};
  CallInterrupt(machine_, MultiplexVector, regs);
  XmsPresent = regs.AL() == XmsInstalled;
}

void MemoryUnit::XmsGetEntry() {
  RegisterSet regs{.AX = XmsGetEntryPoint};
  CallInterrupt(machine_, MultiplexVector, regs);
  XmsEntry = {regs.ES, regs.BX};
}

void MemoryUnit::XmsGetVersion() {
  RegisterSet regs;
  machine_.Routines.Call(XmsEntry, regs);
  XmsVersion = regs.AX;
  XmsRevision = regs.BX;
  HmaExists = regs.DL();
}

void MemoryUnit::SetHeapSize(uint32_t bytes) {
  const uint32_t origin = heap_.Origin.Linear();
  const uint32_t used = heap_.Pointer.Linear() - origin;
  const uint32_t most = InitialHeapEnd.Linear() - origin;
  bytes = std::clamp(bytes, used, std::max(used, most));
  heap_.End = PtrAdd(heap_.Origin, static_cast<int32_t>(bytes));
  MainHeap.Store();
}

void MemoryUnit::ResizeHeap(uint32_t bytes) {
  SetHeapSize(bytes);
  Dos.SetMemTop(prefix_segment_, heap_.End);
}

void MemoryUnit::InitUpperHeapGroup() {
  if (AllHeaps.MemberCount() != 0) return;
  AllHeaps.Insert(UpperHeapGroup);
  AllHeaps.Insert(MainHeap);
}

void MemoryUnit::AddUpperHeaps() {
  for (;;) {
    auto heap = std::make_unique<UpperHeap>(heap_, machine_.Memory, MainHeap, Dos);
    if (heap->Size() == 0) return;
    UpperHeapGroup.Insert(std::move(heap));
  }
}

}  // namespace sonvexa
