/*
 * Tests the memory layers on an emulated real-mode PC, from far pointer arithmetic up to arrays
 * and a standard memory resource. One heap manager serves several HeapArea objects in turn, and a
 * HeapGroup tries its members in order of insertion. MemoryUnit joins the main heap, upper memory
 * and DOS blocks, and DynArrays and HeapResource build on it. Many tests note the free bytes first
 * and compare them after release, so a leaked or wrongly rounded block shows up as a difference.
 */
#include <gmock/gmock.h>

#include <cstring>
#include <map>
#include <memory_resource>

#include "platform/pc/program_end.h"
#include "tests/support/dos_on_temp_dir.h"
#include "toolbox/dyn_array.h"
#include "toolbox/far_ptr_math.h"
#include "toolbox/heap_resource.h"
#include "toolbox/int_call.h"
#include "toolbox/memory_unit.h"

namespace sonvexa {
namespace {

class MemoryTest : public testing::Test, protected test::DosOnTempDir {
 protected:
  sonvexa::Host host_ = Host.Interfaces();
  Runtime run_{host_, Pc, System, {.ProgramPath = "C:\\SUITE\\SXPCLASS.OVL"}};
  HeapManager& heap_ = run_.Heap;
  Machine& machine_ = Pc;
  // Both bounds are copied when the fixture is built, before a test can resize the heap, and they
  // must stay declared after heap_, from which they are initialised.
  const FarPtr HeapStart = heap_.Origin;
  const FarPtr HeapTop = heap_.End;
};

TEST(FarPtrMathTest, PointersAreNormalised) {
  // The result keeps its offset below 16: 1234:000F is linear 0x1234F, one more is 0x12350, and
  // that is written 1235:0000.
  EXPECT_EQ(PtrAdd({0x1234, 0x000F}, 1), (FarPtr{0x1235, 0}));
  EXPECT_EQ(PtrAdd({0x1234, 0x000F}, -16), (FarPtr{0x1233, 0x000F}));
  EXPECT_EQ(LinearToPtr(0xFFFFF), (FarPtr{0xFFFF, 0x000F}));
  // The linear address is not wrapped at 1 MB: 0xFFFF0 + 0x10 gives 0x100000.
  EXPECT_EQ(PtrToLinear({0xFFFF, 0x0010}), 0x100000U);
}

TEST_F(MemoryTest, AreaOverABlockRoundsInwardToParagraphs) {
  // The area is handed to its own constructor as the main heap. This only binds a reference, which
  // the language allows before the object is complete.
  HeapArea main(heap_, machine_.Memory, main);
  // The block covers linear 0x10005 up to 0x10069. Its start is rounded up to 0x10010 and its end
  // down to 0x10060, which leaves 80 of the 100 bytes.
  const HeapArea area(heap_, machine_.Memory, main, {0x1000, 0x0005}, 100);
  EXPECT_EQ(area.HeapOrg, (FarPtr{0x1001, 0}));
  EXPECT_EQ(area.HeapEnd, (FarPtr{0x1006, 0}));
  EXPECT_EQ(area.HeapEnd.Linear() - area.HeapOrg.Linear(), 80U);
  const HeapArea empty(heap_, machine_.Memory, main, {0x1000, 0}, 0);
  EXPECT_FALSE(empty.HeapOrg);
  // A block too small for a paragraph of its own gives an empty area, and nothing past it is touched.
  machine_.Memory.SetByte({0x3001, 0}, 0x77);
  // The start rounds up to 3001:0000, past the end of the five bytes. The end is then set equal to
  // the start, and the marker byte at that address must survive.
  const HeapArea tiny(heap_, machine_.Memory, main, {0x3000, 0x0005}, 5);
  EXPECT_EQ(tiny.HeapEnd, tiny.HeapOrg);
  EXPECT_EQ(machine_.Memory.Byte({0x3001, 0}), 0x77);
}

TEST_F(MemoryTest, AreasBorrowTheManagerAndGiveTheMainHeapBack) {
  HeapArea main(heap_, machine_.Memory, main);
  main.Store();
  HeapArea upper(heap_, machine_.Memory, main, {0xC800, 0}, 40'000);
  HeapGroup all(heap_, machine_.Memory, main);
  // The upper area goes in first, so it is tried first; the main heap takes what does not fit
  // there.
  all.Insert(upper);
  all.Insert(main);

  EXPECT_EQ(all.MaxAvail(), main.MaxAvail());
  FarPtr big = all.GetMem(50'000);  // too large for the upper area
  EXPECT_TRUE(main.Contains(big));
  FarPtr small = all.GetMem(100);
  EXPECT_TRUE(upper.Contains(small));
  EXPECT_EQ(heap_.Pointer, main.HeapPtr);  // the manager holds the main heap again

  FarPtr none;
  // A null pointer is accepted and nothing is released.
  all.FreeMem(none, 10);
  EXPECT_FALSE(none);
  all.FreeMem(small, 100);
  EXPECT_FALSE(small);
  // The 100 bytes had been rounded up to 104, and the same rounding on release brings back the
  // full 40,000.
  EXPECT_EQ(upper.MemAvail(), 40'000U);
  FarPtr outside{0x0100, 0};
  // A pointer that lies in no member is still set to null, and no area changes.
  all.FreeMem(outside, 8);
  EXPECT_FALSE(outside);
  EXPECT_EQ(all.Size(), upper.Size() + main.Size());

  // Even an empty string takes a block: its length byte is rounded up to 8 bytes, which is the
  // gain seen after DisposeStr.
  FarPtr copy = main.NewStr("");
  const uint32_t before = main.MemAvail();
  main.DisposeStr(copy);
  EXPECT_EQ(main.MemAvail(), before + 8);
  FarPtr text = upper.NewStr("SONG");
  EXPECT_EQ(machine_.Memory.Text(text, 5), "\x04SONG");
}

TEST_F(MemoryTest, GroupDestroysOnlyTheMembersItOwns) {
  HeapArea main(heap_, machine_.Memory, main);
  int destroyed = 0;
  struct Counted final : HeapArea {
    Counted(HeapManager& m, RealMemory& r, HeapArea& main, int& count)
        : HeapArea(m, r, main), count_(count) {}
    ~Counted() override { ++count_; }
    int& count_;
  };
  {
    HeapGroup group(heap_, machine_.Memory, main);
    group.Insert(main);
    for (int i = 0; i < 4; ++i)
      group.Insert(std::make_unique<Counted>(heap_, machine_.Memory, main, destroyed));
    auto kept = std::make_unique<Counted>(heap_, machine_.Memory, main, destroyed);
    // The reference has to be taken before the move, which leaves kept empty, and it dangles once
    // Delete has destroyed the area.
    HeapArea& kept_area = *kept;
    group.Insert(std::move(kept));
    EXPECT_TRUE(group.Delete(kept_area));
    EXPECT_EQ(destroyed, 1);
    // The main area was inserted by reference, not handed over, so Delete answers false for it.
    EXPECT_FALSE(group.Delete(main));
  }
  // One area was destroyed by Delete and the remaining four by the group's destructor at the end
  // of the block.
  EXPECT_EQ(destroyed, 5);
}

TEST_F(MemoryTest, UpperHeapsTakeEveryBlockDosHas) {
  MemoryUnit memory(run_);
  // The group is initialised before heaps are added to it, and the main heap stands behind it in
  // AllHeaps.
  memory.InitUpperHeapGroup();
  memory.AddUpperHeaps();
  // The program has all of conventional memory, so the upper memory blocks are what is left.
  ASSERT_EQ(memory.UpperHeapGroup.MemberCount(), 1U);
  EXPECT_GE(memory.UpperHeapGroup.Size(), 64'000U);
  // The upper memory link is off again afterwards, and DOS has no free block left to hand out.
  EXPECT_FALSE(System.Memory.UpperLinked());
  EXPECT_EQ(System.Memory.Largest(), 0);

  // Allocation goes to the upper heap first, then to the main heap.
  FarPtr first = memory.AllHeaps.GetMem(60'000);
  FarPtr second = memory.AllHeaps.GetMem(60'000);
  EXPECT_TRUE(memory.UpperHeapGroup.Contains(first));
  EXPECT_GE(first.Segment, UpperMemorySegment);
  EXPECT_TRUE(memory.MainHeap.Contains(second));
  memory.AllHeaps.FreeMem(first, 60'000);
  EXPECT_FALSE(first);
  EXPECT_EQ(memory.AllHeaps.MaxAvail(), memory.MainHeap.MaxAvail());
}

TEST_F(MemoryTest, DosBlocksFallBackToTheLargestThenToNothing) {
  MemoryUnit memory(run_);
  memory.ResizeHeap(0);  // gives the memory above the heap back to DOS
  const uint16_t largest = System.Memory.Largest();
  ASSERT_GT(largest, 100);
  FarPtr p;
  // Sizes are rounded down to whole paragraphs: 100 bytes become 6 paragraphs, which is 96 bytes.
  EXPECT_EQ(memory.Dos.AllocDosBlock(p, 100), 96U);
  EXPECT_EQ(System.Memory.SizeOf(p.Segment), 6);
  FarPtr rest;
  // 1,000,000 bytes exceed conventional memory, so the call settles for the largest free block and
  // returns that block's size.
  EXPECT_EQ(memory.Dos.AllocDosBlock(rest, 1'000'000), uint32_t{System.Memory.SizeOf(rest.Segment)} * 16);
  FarPtr none{0x1234, 0};
  // With no block left the size is 0, and the old pointer value is cleared, so the caller cannot
  // go on using it.
  EXPECT_EQ(memory.Dos.AllocDosBlock(none, 1'000'000), 0U);
  EXPECT_FALSE(none);

  // SetUmbLink returns the previous state, so the second call answers 1 and leaves the link off as
  // it was at first.
  EXPECT_EQ(memory.Dos.SetUmbLink(1), 0);
  EXPECT_EQ(memory.Dos.SetUmbLink(0), 1);
  FarPtr upper;
  EXPECT_GT(memory.Dos.AllocDosBlockUmb(upper, 1'000'000), 0U);
  EXPECT_GE(upper.Segment, UpperMemorySegment);
  EXPECT_FALSE(System.Memory.UpperLinked());
  memory.Dos.FreeDosBlockUmb(upper);
  EXPECT_FALSE(upper);
  memory.Dos.FreeDosBlock(p);
  memory.Dos.FreeDosBlock(rest);
  // Once both blocks are back, the free memory is in one piece again with its earlier size.
  EXPECT_EQ(System.Memory.Largest(), largest);
}

TEST_F(MemoryTest, HeapSizeStaysBetweenTheUsedPartAndTheStartUpEnd) {
  MemoryUnit memory(run_);
  memory.MainHeap.GetMem(1000);
  // A request below the used part is raised to it, so the 1000 allocated bytes stay inside the
  // heap.
  memory.ResizeHeap(0);
  EXPECT_EQ(heap_.End, heap_.Pointer);
  EXPECT_EQ(memory.MainHeap.Size(), 1000U);
  // The program's block now ends with the paragraph that holds the heap's last byte.
  ASSERT_EQ(heap_.End.Offset, 1000 % 16);
  EXPECT_EQ(System.Memory.SizeOf(run_.PrefixSegment), heap_.End.Segment + 1 - run_.PrefixSegment);
  // A request that is too large is cut to the end the heap had at start-up.
  memory.ResizeHeap(0xFFFFFFFF);
  EXPECT_EQ(heap_.End, HeapTop);
  EXPECT_EQ(memory.MainHeap.HeapEnd, HeapTop);
}

TEST_F(MemoryTest, HugeBlocksLieInOnePieceAndGoBackWhole) {
  MemoryUnit memory(run_);
  // Leaves a hole of 104 bytes below a used block of 8. The huge block must skip the hole and
  // start 112 bytes into the heap.
  FarPtr hole = memory.MainHeap.GetMem(100);
  memory.MainHeap.GetMem(8);
  memory.MainHeap.FreeMem(hole, 100);
  const uint32_t free = memory.MainHeap.MemAvail();

  FarPtr block = memory.HugeGetMem(200'000);
  EXPECT_EQ(block.Linear(), HeapStart.Linear() + 104 + 8);
  EXPECT_EQ(memory.MainHeap.MemAvail(), free - 200'000);
  memory.HugeFillChar(block, 200'000, 0x5A);
  EXPECT_EQ(machine_.Memory.Byte(PtrAdd(block, 199'999)), 0x5A);
  // Source and target overlap in all but one byte and the length passes 64 KB. The last byte
  // written lies at 1 + 69,999 = 70,000.
  memory.HugeMove(block, PtrAdd(block, 1), 70'000);
  EXPECT_EQ(machine_.Memory.Byte(PtrAdd(block, 70'000)), 0x5A);
  memory.HugeFreeMem(block, 200'000);
  // The block is released in chunks of 65,520 bytes, and the pointer moves along with them. After
  // three full chunks (196,560 bytes) it stays at the last one, which holds 3,440 bytes, and is
  // not set to null.
  EXPECT_EQ(block, PtrAdd(FarPtr::FromLinear(HeapStart.Linear() + 112), 3 * 65'520));
  EXPECT_EQ(memory.MainHeap.MemAvail(), free);
  EXPECT_FALSE(memory.HugeGetMem(0));

  // A size that cannot be met ends the program instead of returning null.
  EXPECT_THROW(memory.HugeGetMem(HeapTop.Linear()), ProgramEnd);
  EXPECT_THROW(memory.HugeGetMem(70'000'000), ProgramEnd);
}

class DynArrayTest : public MemoryTest {
 protected:
  MemoryUnit memory_{run_};
  DynArrays arrays_{memory_};
};

TEST_F(DynArrayTest, ElementsLieRowByRowAfterTheHeader) {
  const uint32_t free = memory_.MainHeap.MemAvail();
  DynArray list;
  arrays_.ArrayCreate(list, 700, 1, 12);
  EXPECT_FALSE(arrays_.ArrayError);
  // The array takes a 6-byte header and 700 elements of 12 bytes.
  EXPECT_EQ(free - memory_.MainHeap.MemAvail(), 8'408U);  // 8,406 bytes in eights
  EXPECT_EQ(arrays_.ArrayDataSize(list), 8'400U);
  arrays_.ArrayPutStr(list, 700, 1, "LAST");
  // Element 700 starts at 6 + 699 * 12 = 8,394.
  EXPECT_EQ(machine_.Memory.Text(PtrAdd(list, 8'394), 4), "LAST");

  DynArray table;
  arrays_.ArrayCreate(table, 3, 2, 4);
  arrays_.ArrayPut(table, 2, 1, 0x11223344);
  arrays_.ArrayPut(table, 3, 2, 7);
  // Row 2, column 1 comes after one row of two elements: 6 + 2 * 4 = 14. Row 3, column 2 comes
  // after five elements: 6 + 5 * 4 = 26.
  EXPECT_EQ(machine_.Memory.Long(PtrAdd(table, 14)), 0x11223344U);
  EXPECT_EQ(machine_.Memory.Long(PtrAdd(table, 26)), 7U);
  EXPECT_EQ(arrays_.ArrayGet(table, 2, 1), 0x11223344U);

  DynArray bytes;
  arrays_.ArrayCreate(bytes, 2, 1, 1);
  // 258 is 0x102, and a one-byte element keeps only the low byte, 2. The next element must stay 0.
  arrays_.ArrayPut(bytes, 1, 1, 258);
  EXPECT_EQ(arrays_.ArrayGet(bytes, 1, 1), 2U);
  EXPECT_EQ(arrays_.ArrayGet(bytes, 2, 1), 0U);

  arrays_.ArrayFree(list);
  arrays_.ArrayFree(table);
  arrays_.ArrayFree(bytes);
  EXPECT_EQ(memory_.MainHeap.MemAvail(), free);
}

TEST_F(DynArrayTest, TextsArePaddedCutAndTrimmed) {
  DynArray a;
  arrays_.ArrayCreate(a, 2, 1, 5);
  arrays_.ArrayPutStr(a, 1, 1, "ABC");
  EXPECT_EQ(machine_.Memory.Text(PtrAdd(a, 6), 5), "ABC  ");
  EXPECT_EQ(arrays_.ArrayGetStr(a, 1, 1), "ABC");
  arrays_.ArrayPutStr(a, 2, 1, "TOOLONG");
  EXPECT_EQ(arrays_.ArrayGetStr(a, 2, 1), "TOOLO");
  EXPECT_EQ(arrays_.ArrayGetStr(a, 1, 1), "ABC");
}

TEST_F(DynArrayTest, CreateWithoutRoomLeavesTheReference) {
  DynArray a{0x1234, 5};
  // The data alone would need 1,200,000 bytes. On failure the caller's reference keeps its old
  // value, so ArrayError is the sign to check.
  arrays_.ArrayCreate(a, 60'000, 10, 2);
  EXPECT_TRUE(arrays_.ArrayError);
  EXPECT_EQ(a, (FarPtr{0x1234, 5}));
}

TEST_F(DynArrayTest, LargeArraysSpanChunksAndCopyWhole) {
  DynArray a;
  arrays_.ArrayCreate(a, 60'000, 1, 2);
  ASSERT_FALSE(arrays_.ArrayError);
  // The last row written here is 59,821, and one more step gives 60,818, which still fits 16 bits,
  // so the counter ends the loop without wrapping.
  for (uint16_t row = 1; row <= 60'000; row += 997) arrays_.ArrayPut(a, row, 1, row);
  arrays_.ArrayPut(a, 60'000, 1, 0xBEEF);
  arrays_.ArrayResize(a, 60'001, 1, 0);
  EXPECT_EQ(arrays_.ArrayRows(a), 60'001);
  for (uint16_t row = 1; row <= 60'000; row += 997) EXPECT_EQ(arrays_.ArrayGet(a, row, 1), row);
  EXPECT_EQ(arrays_.ArrayGet(a, 60'000, 1), 0xBEEFU);
  EXPECT_EQ(arrays_.ArrayGet(a, 60'001, 1), 0U);
}

TEST_F(DynArrayTest, ResizeKeepsRowsAsBytes) {
  for (const uint8_t mode : {0, 1}) {
    EmsDriver ems(machine_);
    DynArray a;
    arrays_.ArrayCreate(a, 3, 1, 4);
    for (uint16_t row = 1; row <= 3; ++row) arrays_.ArrayPut(a, row, 1, row * 11);
    arrays_.ArrayResize(a, 5, 1, mode);
    EXPECT_THAT((std::vector{arrays_.ArrayGet(a, 1, 1), arrays_.ArrayGet(a, 3, 1), arrays_.ArrayGet(a, 4, 1),
                             arrays_.ArrayGet(a, 5, 1)}),
                testing::ElementsAre(11, 33, 0, 0))
        << int{mode};
    arrays_.ArrayResize(a, 2, 1, mode);
    EXPECT_EQ(arrays_.ArrayRows(a), 2);
    EXPECT_EQ(arrays_.ArrayGet(a, 2, 1), 22U);
    // Mode 7 also changes the size but does not keep the contents, so row 1 reads 0 and no longer
    // 11.
    arrays_.ArrayResize(a, 4, 1, 7);
    EXPECT_EQ(arrays_.ArrayRows(a), 4);
    EXPECT_EQ(arrays_.ArrayGet(a, 1, 1), 0U);
    arrays_.ArrayFree(a);
    // No mode may leave expanded memory pages allocated.
    EXPECT_EQ(ems.FreePages(), EmsDriver::TotalPages);
  }
}

TEST_F(DynArrayTest, ResizeWithoutRoomLeavesAValidArray) {
  DynArray a;
  arrays_.ArrayCreate(a, 1, 1, 8);
  const uint32_t room = memory_.MainHeap.MaxAvail();
  DynArray filler;
  // Leaves fewer than 16 bytes of the largest free block, while the resized array would need 6 + 4
  // * 8 = 38.
  arrays_.ArrayCreate(filler, static_cast<uint16_t>((room - 6) / 16), 1, 16);
  arrays_.ArrayResize(a, 4, 1, 0);
  EXPECT_TRUE(arrays_.ArrayError);
  EXPECT_EQ(arrays_.ArrayRows(a), 1);
  arrays_.ArrayFree(a);
  arrays_.ArrayFree(filler);
}

TEST_F(DynArrayTest, EmsArraysCountPagesAndReadTheirHeader) {
  EmsDriver ems(machine_);
  EXPECT_TRUE(memory_.EmsCheck());
  uint16_t taken = 0;
  ASSERT_EQ(ems.Allocate(EmsDriver::TotalPages - 2, taken), 0);
  EXPECT_EQ(memory_.EmsFreeBytes(), 32'768U);
  uint16_t handle = 0;
  arrays_.EmsArrayCreate(handle, 16'378, 1, 1);
  EXPECT_FALSE(arrays_.EmsArrayError);
  // Header and data fill 16,384 bytes, exactly one EMS page, yet two pages are taken: the count is
  // size / 16,384 + 1. One byte less fits in a single page, as the last check shows.
  EXPECT_EQ(ems.PagesOf(handle), 2);
  EXPECT_EQ(arrays_.EmsArrayRows(handle), 16'378);
  EXPECT_EQ(arrays_.EmsArrayDataSize(handle), 16'378U);
  uint16_t second = 0;
  arrays_.EmsArrayCreate(second, 16'377, 1, 1);
  EXPECT_TRUE(arrays_.EmsArrayError);
  EXPECT_EQ(second, 0);
  arrays_.EmsArrayFree(handle);
  arrays_.EmsArrayCreate(second, 16'377, 1, 1);
  EXPECT_EQ(ems.PagesOf(second), 1);
}

TEST_F(DynArrayTest, AnEmsArrayThatGetsNoHandleLeavesTheOthersAlone) {
  EmsDriver ems(machine_);
  uint16_t first = 0;
  arrays_.EmsArrayCreate(first, 10, 1, 1);
  ASSERT_FALSE(arrays_.EmsArrayError);
  std::vector<uint16_t> taken;
  // Takes one page at a time until the driver refuses, which uses up the handles while pages
  // remain.
  for (uint16_t handle = 0; ems.Allocate(1, handle) == 0;) taken.push_back(handle);
  ASSERT_GT(ems.FreePages(), 1);  // pages enough, but no handle left

  uint16_t second = 0x55;
  arrays_.EmsArrayCreate(second, 20, 1, 1);
  EXPECT_TRUE(arrays_.EmsArrayError);
  EXPECT_EQ(second, 0x55);
  // The first array's header must still read 10 rows, so the failed creation wrote nothing through
  // another handle.
  EXPECT_EQ(arrays_.EmsArrayRows(first), 10);
  for (const uint16_t handle : taken) ems.Release(handle);
}

TEST_F(MemoryTest, ResourceTakesTheHeapsFirstThenTheHostUpToItsLimit) {
  MemoryUnit memory(run_);
  memory.InitUpperHeapGroup();
  HeapResource resource(memory.AllHeaps, machine_.Memory, 1 << 20);
  void* small = resource.allocate(1000, alignof(int64_t));
  EXPECT_TRUE(memory.MainHeap.Contains(machine_.Memory.AddressOf(small)));
  // No single heap block can hold 300,000 bytes, so the request goes to the host, and AddressOf
  // finds no real-mode address for it.
  void* sample = resource.allocate(300'000);  // one contiguous block
  EXPECT_FALSE(machine_.Memory.AddressOf(sample));
  EXPECT_EQ(resource.InUse(), 301'000U);
  EXPECT_EQ(resource.HostInUse(), 300'000U);
  // 301,000 bytes in use plus 800,000 would pass the limit of 1,048,576.
  EXPECT_THROW(static_cast<void>(resource.allocate(800'000)), std::bad_alloc);
  resource.deallocate(sample, 300'000);
  resource.deallocate(small, 1000, alignof(int64_t));
  EXPECT_EQ(resource.InUse(), 0U);
  EXPECT_EQ(memory.MainHeap.MemAvail(), HeapTop.Linear() - HeapStart.Linear());

  // The vector is declared after the resource, so it gives back its memory before the resource is
  // destroyed.
  std::pmr::vector<int16_t> frames(&resource);
  frames.resize(20'000);
  EXPECT_TRUE(memory.MainHeap.Contains(machine_.Memory.AddressOf(frames.data())));
}

}  // namespace
}  // namespace sonvexa
