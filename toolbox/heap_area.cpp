#include "toolbox/heap_area.h"

#include <algorithm>
#include <type_traits>

#include "toolbox/dos_blocks.h"
#include "toolbox/far_ptr_math.h"

namespace sonvexa {
namespace {

// The first bytes of a fresh area are cleared, where a freed block would keep its list entry.
constexpr uint32_t ClearedStart = 8;
constexpr uint32_t UpperHeapRequest = 1'000'000;

}  // namespace

HeapArea::HeapArea(HeapManager& manager, RealMemory& memory, HeapArea& main)
    : manager_(manager), memory_(memory), main_(main) {}

HeapArea::HeapArea(HeapManager& manager, RealMemory& memory, HeapArea& main, FarPtr block, int32_t size)
    : manager_(manager), memory_(memory), main_(main) {
  InitBlock(block, size);
}

void HeapArea::InitBlock(FarPtr block, int32_t size) {
  if (size <= 0) return;
  HeapEnd = {PtrAdd(block, size).Segment, 0};
  const FarPtr start = PtrAdd(block, 0);
  HeapOrg = HeapPtr = FreeList =
      start.Offset == 0 ? start : FarPtr{static_cast<uint16_t>(start.Segment + 1), 0};
  if (HeapEnd.Linear() < HeapOrg.Linear()) HeapEnd = HeapOrg;
  const uint32_t cleared = std::min(ClearedStart, HeapEnd.Linear() - HeapOrg.Linear());
  std::ranges::fill(memory_.Bytes(HeapOrg, cleared), 0);
}

HeapArea::~HeapArea() { HeapOrg = HeapPtr = HeapEnd = FreeList = {}; }

template <typename Work>
auto HeapArea::Selected(Work work) {
  Select();
  if constexpr (std::is_void_v<decltype(work())>) {
    work();
    Deselect();
  } else {
    const auto result = work();
    Deselect();
    return result;
  }
}

FarPtr HeapArea::GetMem(uint16_t size) {
  return Selected([&] { return manager_.MaxAvail() < size ? FarPtr{} : manager_.TryGetMem(size); });
}

void HeapArea::FreeMem(FarPtr& p, uint16_t size) {
  if (!p || !Contains(p)) return;
  Selected([&] { manager_.FreeMem(p, size); });
  p = {};
}

uint32_t HeapArea::MemAvail() {
  return Selected([&] { return manager_.MemAvail(); });
}

uint32_t HeapArea::MaxAvail() {
  return Selected([&] { return manager_.MaxAvail(); });
}

uint32_t HeapArea::Size() {
  return Selected([&] { return HeapEnd.Linear() - HeapOrg.Linear(); });
}

void HeapArea::Load() {
  manager_.Origin = HeapOrg;
  manager_.Pointer = HeapPtr;
  manager_.End = HeapEnd;
  manager_.FreeList = FreeList;
}

void HeapArea::Store() {
  HeapOrg = manager_.Origin;
  HeapPtr = manager_.Pointer;
  HeapEnd = manager_.End;
  FreeList = manager_.FreeList;
}

void HeapArea::Select() {
  if (IsMain()) return;
  main_.Store();
  Load();
}

void HeapArea::Deselect() {
  Store();
  if (!IsMain()) main_.Load();
}

bool HeapArea::Contains(FarPtr p) const {
  return HeapOrg.Linear() <= p.Linear() && p.Linear() < HeapPtr.Linear();
}

FarPtr HeapArea::NewStr(std::string_view s) {
  s = s.substr(0, UINT8_MAX);
  const FarPtr copy = GetMem(static_cast<uint16_t>(s.size() + 1));
  if (copy) {
    memory_.SetByte(copy, static_cast<uint8_t>(s.size()));
    memory_.SetText(PtrAdd(copy, 1), s);
  }
  return copy;
}

void HeapArea::DisposeStr(FarPtr& p) {
  if (!p) return;
  FreeMem(p, static_cast<uint16_t>(memory_.Byte(p) + 1));
}

UpperHeap::UpperHeap(HeapManager& manager, RealMemory& memory, HeapArea& main, DosBlocks& dos)
    : HeapArea(manager, memory, main), dos_(dos) {
  FarPtr block;
  const uint32_t bytes = dos_.AllocDosBlockUmb(block, UpperHeapRequest);
  if (block) InitBlock(block, static_cast<int32_t>(bytes));
}

UpperHeap::~UpperHeap() {
  if (HeapOrg) dos_.FreeDosBlockUmb(HeapOrg);
}

HeapGroup::HeapGroup(HeapManager& manager, RealMemory& memory, HeapArea& main)
    : HeapArea(manager, memory, main) {}

HeapGroup::~HeapGroup() {
  while (!members_.empty()) members_.pop_back();
}

FarPtr HeapGroup::GetMem(uint16_t size) {
  for (const Member& member : members_) {
    if (const FarPtr p = member.Area->GetMem(size)) return p;
  }
  return {};
}

void HeapGroup::FreeMem(FarPtr& p, uint16_t size) {
  if (!p) return;
  const auto holder = std::ranges::find_if(members_, [p](const Member& m) { return m.Area->Contains(p); });
  if (holder != members_.end()) holder->Area->FreeMem(p, size);
  p = {};
}

uint32_t HeapGroup::MemAvail() {
  uint32_t total = 0;
  for (const Member& member : members_) total += member.Area->MemAvail();
  return total;
}

uint32_t HeapGroup::MaxAvail() {
  uint32_t most = 0;
  for (const Member& member : members_) most = std::max(most, member.Area->MaxAvail());
  return most;
}

uint32_t HeapGroup::Size() {
  uint32_t total = 0;
  for (const Member& member : members_) total += member.Area->Size();
  return total;
}

bool HeapGroup::Contains(FarPtr p) const {
  return std::ranges::any_of(members_, [p](const Member& m) { return m.Area->Contains(p); });
}

void HeapGroup::Insert(HeapArea& heap) { members_.push_back({&heap, nullptr}); }

void HeapGroup::Insert(std::unique_ptr<HeapArea> heap) {
  HeapArea* area = heap.get();
  members_.push_back({area, std::move(heap)});
}

std::unique_ptr<HeapArea> HeapGroup::Delete(HeapArea& heap) {
  const auto found = std::ranges::find(members_, &heap, &Member::Area);
  if (found == members_.end()) return nullptr;
  std::unique_ptr<HeapArea> owned = std::move(found->Owned);
  members_.erase(found);
  return owned;
}

}  // namespace sonvexa
