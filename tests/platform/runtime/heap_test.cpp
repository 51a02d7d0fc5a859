/*
 * Checks a heap that hands out blocks of emulated real-mode memory and keeps its free list inside
 * the freed blocks themselves. GetMem takes the first hole that fits, or else raises the heap
 * pointer; FreeMem needs the block's size again, joins neighbours and lowers the pointer when the
 * top becomes free.
 */
#include "platform/runtime/heap.h"

#include <gmock/gmock.h>

#include "platform/pc/program_end.h"

namespace sonvexa {
namespace {

class HeapTest : public testing::Test {
 protected:
  HeapTest() { heap_.Reset(Origin, End); }

  static constexpr FarPtr Origin{0x2000, 0};
  static constexpr FarPtr End{0x3000, 0};
  // 0x1000 paragraphs of 16 bytes.
  static constexpr uint32_t Whole = 0x10000;

  RealMemory ram_;
  HeapManager heap_{ram_};
};

TEST_F(HeapTest, BlocksComeInEightsAndFreeingAllGivesTheWholeHeapBack) {
  const FarPtr a = heap_.GetMem(10);
  const FarPtr b = heap_.GetMem(100);
  const FarPtr c = heap_.GetMem(1);
  EXPECT_EQ(a, Origin);
  EXPECT_EQ(b.Linear(), Origin.Linear() + 16);
  EXPECT_EQ(c.Linear(), Origin.Linear() + 16 + 104);
  // The sizes round up to 16, 104 and 8, together 128.
  EXPECT_EQ(heap_.MemAvail(), Whole - 128);

  for (const auto& [block, size] : std::vector<std::pair<FarPtr, uint32_t>>{{b, 100}, {a, 10}, {c, 1}}) {
    heap_.FreeMem(block, size);
  }
  // An empty free list is one whose head equals the heap pointer, here both back at the origin.
  EXPECT_EQ(heap_.Pointer, Origin);
  EXPECT_EQ(heap_.FreeList, Origin);
  EXPECT_EQ(heap_.MaxAvail(), Whole);
}

TEST_F(HeapTest, FreedBlocksFormAnOrderedListThatIsReusedFirstFit) {
  std::vector<FarPtr> blocks;
  for (int i = 0; i < 5; ++i) blocks.push_back(heap_.GetMem(64));
  // The higher block is freed first, so the list must sort by address and not by the order of
  // freeing.
  heap_.FreeMem(blocks[3], 64);
  heap_.FreeMem(blocks[1], 64);
  // The list in real memory: each block links to the next and gives its size as a normalised pointer;
  // the last links to the heap pointer.
  EXPECT_EQ(heap_.FreeList, blocks[1]);
  EXPECT_EQ(ram_.Pointer(blocks[1]), blocks[3]);
  // 64 bytes are 4 paragraphs and no remainder; the size follows the four-byte link.
  EXPECT_EQ(ram_.Pointer(blocks[1] + 4), (FarPtr{4, 0}));
  EXPECT_EQ(ram_.Pointer(blocks[3]), heap_.Pointer);
  EXPECT_EQ(heap_.MemAvail(), Whole - 5 * 64 + 2 * 64);
  // The untouched part above the heap pointer is the largest piece; the two holes count in
  // MemAvail alone.
  EXPECT_EQ(heap_.MaxAvail(), Whole - 5 * 64);

  // Freeing the block between joins the three.
  heap_.FreeMem(blocks[2], 64);
  EXPECT_EQ(ram_.Pointer(blocks[1] + 4), (FarPtr{12, 0}));
  // The joined hole has 192 bytes. Taking 104, 64 and 8 from its front puts the blocks at offsets
  // 0, 104 and 168.
  EXPECT_EQ(heap_.GetMem(100), blocks[1]);
  EXPECT_EQ(heap_.GetMem(64).Linear(), blocks[1].Linear() + 104);
  EXPECT_EQ(heap_.GetMem(8).Linear(), blocks[1].Linear() + 168);
}

TEST_F(HeapTest, NoRoomIsError203AndAForeignBlockError204) {
  EXPECT_FALSE(heap_.TryGetMem(HeapManager::MostBlock + 1));
  heap_.GetMem(HeapManager::MostBlock);
  // 17 rounds up to 24, more than the largest block leaves over.
  EXPECT_EQ(heap_.TryGetMem(17), FarPtr{});
  const auto run_error = [](auto call) {
    try {
      call();
    } catch (const ProgramEnd& end) {
      return end.IsRunError ? end.ExitCode : 0;
    }
    return 0;
  };
  EXPECT_EQ(run_error([&] { heap_.GetMem(17); }), 203);
  EXPECT_EQ(run_error([&] { heap_.FreeMem({0x1000, 0}, 8); }), 204);
  // Inside the heap, but not on a boundary of eight.
  EXPECT_EQ(run_error([&] { heap_.FreeMem(Origin + 4, 8); }), 204);
  heap_.FreeMem(Origin, 8);
  // The same range is already on the free list.
  EXPECT_EQ(run_error([&] { heap_.FreeMem(Origin, 8); }), 204);
}

}  // namespace
}  // namespace sonvexa
