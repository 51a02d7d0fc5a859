// Several separate memory areas used as heaps, alone or as one. A `HeapArea` holds the four pointers of
// a heap and lends them to the heap manager for each operation; an `UpperHeap` is an area over a DOS
// block; a `HeapGroup` asks its members in order.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc/far_ptr.h"
#include "platform/pc/real_memory.h"
#include "platform/runtime/heap.h"

namespace sonvexa {

class DosBlocks;

class HeapArea {
 public:
  // An empty area. `manager` is the run time's heap manager, and `main` the area over the program's own
  // heap, whose state the manager holds between operations; the main area passes its own reference.
  HeapArea(HeapManager& manager, RealMemory& memory, HeapArea& main);
  // An area over a block, rounded inward to whole paragraphs. A size of 0 or less leaves it empty.
  HeapArea(HeapManager& manager, RealMemory& memory, HeapArea& main, FarPtr block, int32_t size);
  virtual ~HeapArea();
  HeapArea(const HeapArea&) = delete;
  HeapArea& operator=(const HeapArea&) = delete;

  // Nil when the area has no free block that large.
  virtual FarPtr GetMem(uint16_t size);
  // Does nothing for nil and for a block outside the part in use; else frees it and sets `p` to nil.
  virtual void FreeMem(FarPtr& p, uint16_t size);
  virtual uint32_t MemAvail();
  virtual uint32_t MaxAvail();
  virtual uint32_t Size();

  // The manager's pointers from the area, and back.
  virtual void Load();
  virtual void Store();
  // Lends the area to the manager, and takes it back. The main area is always lent.
  virtual void Select();
  virtual void Deselect();
  // Whether `p` lies in the part in use.
  virtual bool Contains(FarPtr p) const;

  // A copy of a text with its length byte in front; nil when there is no room.
  FarPtr NewStr(std::string_view s);
  void DisposeStr(FarPtr& p);

  FarPtr HeapOrg;
  FarPtr HeapPtr;
  FarPtr HeapEnd;
  FarPtr FreeList;

 protected:
  void InitBlock(FarPtr block, int32_t size);
  bool IsMain() const { return &main_ == this; }
  HeapManager& manager_;
  RealMemory& memory_;

 private:
  // Runs `work` with the area lent to the manager.
  template <typename Work>
  auto Selected(Work work);

  HeapArea& main_;
};

// An area over the largest DOS block left, up to 1,000,000 bytes, taken with the upper-memory link on.
class UpperHeap final : public HeapArea {
 public:
  UpperHeap(HeapManager& manager, RealMemory& memory, HeapArea& main, DosBlocks& dos);
  ~UpperHeap() override;

 private:
  DosBlocks& dos_;
};

// Areas used as one, in the order they were inserted. Its own four pointers stay nil.
class HeapGroup final : public HeapArea {
 public:
  HeapGroup(HeapManager& manager, RealMemory& memory, HeapArea& main);
  // Destroys the members it owns; the others are only removed.
  ~HeapGroup() override;

  // The first member that has a free block that large gives it.
  FarPtr GetMem(uint16_t size) override;
  // The member that holds `p` frees it; `p` becomes nil whether or not one did.
  void FreeMem(FarPtr& p, uint16_t size) override;
  uint32_t MemAvail() override;  // the sum of the members'
  uint32_t MaxAvail() override;  // the largest of the members'
  uint32_t Size() override;      // the sum of the members'
  void Load() override {}
  void Store() override {}
  void Select() override {}
  void Deselect() override {}
  bool Contains(FarPtr p) const override;

  // A member that lives elsewhere, or one that the group keeps.
  void Insert(HeapArea& heap);
  void Insert(std::unique_ptr<HeapArea> heap);
  // Takes a member out; hands it back when the group kept it.
  std::unique_ptr<HeapArea> Delete(HeapArea& heap);

  size_t MemberCount() const { return members_.size(); }

 private:
  struct Member {
    HeapArea* Area;
    std::unique_ptr<HeapArea> Owned;
  };
  std::vector<Member> members_;
};

}  // namespace sonvexa
