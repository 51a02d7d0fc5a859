/*
 * Checks the DOS memory manager through its calls and through the control blocks it leaves in
 * emulated memory. The tests allocate, resize and free blocks, then compare segments and sizes,
 * all in paragraphs of 16 bytes, with sums that count one paragraph for each block's header. Chain
 * reads those headers on its own, so that a wrong one shows even where the manager's own answers
 * agree.
 */
#include "platform/dos/dos_memory.h"

#include <gmock/gmock.h>

namespace sonvexa {
namespace {

class DosMemoryTest : public testing::Test {
 protected:
  // The chain as (segment of the block, owner, size, type), from the first block to the last.
  struct Block {
    uint16_t Segment, Owner, Size;
    char Type;
    bool operator==(const Block&) const = default;
  };
  // A header is one paragraph: type at 0, owner at 1, size at 3. The next one lies size + 1
  // paragraphs on, and the walk ends at the first type other than M.
  std::vector<Block> Chain() const {
    std::vector<Block> chain;
    for (uint16_t at = DosMemory::FirstBlock;;) {
      const char type = static_cast<char>(ram_.Byte({at, 0}));
      chain.push_back({static_cast<uint16_t>(at + 1), ram_.Word({at, 1}), ram_.Word({at, 3}), type});
      if (type != 'M') break;
      at = at + ram_.Word({at, 3}) + 1;
    }
    return chain;
  }

  // Declared before memory_, which is built over it: members are made in this order.
  RealMemory ram_;
  DosMemory memory_{ram_};
};

TEST_F(DosMemoryTest, AllocatesFirstFitAndReusesFreedHoles) {
  memory_.CurrentPsp = 0x1234;
  const uint16_t a = memory_.Allocate(0x100).Value;
  const uint16_t b = memory_.Allocate(0x10).Value;
  EXPECT_EQ(a, DosMemory::FirstBlock + 1);
  EXPECT_EQ(b, a + 0x101);
  EXPECT_EQ(memory_.Free(a), DosError::None);
  EXPECT_EQ(memory_.Allocate(0x80).Value, a);
  EXPECT_EQ(memory_.OwnerOf(a), 0x1234);
  EXPECT_EQ(memory_.Free(a + 1), DosError::InvalidBlock);

  uint16_t largest = 0;
  EXPECT_EQ(memory_.Allocate(0xA000, &largest).Error, DosError::InsufficientMemory);
  // Free memory begins after b, whose 10h paragraphs end at b + 10h; its own header takes one
  // more. The hole behind a has only 100h - 80h - 1 = 7Fh.
  EXPECT_EQ(largest, DosMemory::ConventionalEnd - (b + 0x10) - 1);
  EXPECT_EQ(memory_.Largest(), largest);

  // Last fit takes the top of the highest block that fits.
  EXPECT_EQ(memory_.SetStrategy(static_cast<uint8_t>(FitStrategy::Last)), DosError::None);
  EXPECT_EQ(memory_.Allocate(0x20).Value, DosMemory::ConventionalEnd - 0x20);
}

TEST_F(DosMemoryTest, UpperMemoryJoinsTheChainOnlyWhileLinked) {
  const uint16_t psp =
      memory_.StartProgram(std::vector<std::string>{"PATH=C:\\"}, "C:\\SUITE\\LAUNCHER", "/25");
  EXPECT_EQ(memory_.Largest(), 0);
  EXPECT_FALSE(memory_.UpperLinked());
  EXPECT_EQ(Chain().back().Type, 'Z');
  EXPECT_LT(Chain().back().Segment, DosMemory::ConventionalEnd);

  memory_.SetUpperLink(true);
  EXPECT_TRUE(memory_.UpperLinked());
  const DosResult<uint16_t> upper = memory_.Allocate(0x1000);
  ASSERT_TRUE(upper.Ok());
  EXPECT_EQ(upper.Value, UpperMemorySegment + 1);
  EXPECT_EQ(memory_.OwnerOf(upper.Value), psp);
  const std::vector<Block> chain = Chain();
  // The rest of upper memory is one free block, owner 0. Its header follows the 1000h paragraphs
  // and its memory runs up to the EMS frame.
  EXPECT_EQ(chain.back(), (Block{static_cast<uint16_t>(upper.Value + 0x1001), 0,
                                 static_cast<uint16_t>(EmsFrameSegment - upper.Value - 0x1001), 'Z'}));

  memory_.SetUpperLink(false);
  EXPECT_EQ(memory_.Allocate(1).Error, DosError::InsufficientMemory);
  // Freed with the link off, as DOS does for a block it knows.
  EXPECT_EQ(memory_.Free(upper.Value), DosError::None);
}

TEST_F(DosMemoryTest, TheProgramsBlockHoldsItsPrefixAndItsEnvironment) {
  const uint16_t psp = memory_.StartProgram(std::vector<std::string>{"TMP=C:\\TEMP", "X=1"},
                                            "C:\\SUITE\\SXPCLASS.OVL", "D:\\SONG.MOD");
  const uint16_t environment = ram_.Word({psp, psp::EnvironmentOffset});
  // The strings take 12 and 4 bytes with their zeros, one more zero ends the list, and a word of 1
  // stands at 17, so the program's path begins at 19.
  EXPECT_EQ(ram_.Text({environment, 0}, 18), std::string("TMP=C:\\TEMP\0X=1\0\0\x01", 18));
  EXPECT_EQ(ram_.Asciiz({environment, 19}, 80), "C:\\SUITE\\SXPCLASS.OVL");
  EXPECT_EQ(memory_.OwnerOf(environment), psp);
  EXPECT_EQ(ram_.Byte({psp, 0x80}), 11);
  EXPECT_EQ(ram_.Text({psp, 0x81}, 12), "D:\\SONG.MOD\r");
  EXPECT_EQ(ram_.Word({psp, psp::MemoryTopOffset}), DosMemory::ConventionalEnd);
  EXPECT_EQ(ram_.Text({static_cast<uint16_t>(psp - 1), 8}, 8), std::string("SXPCLASS", 8));
}

TEST_F(DosMemoryTest, ResizeGrowsIntoTheFreeBlockAboveAndNoFurther) {
  memory_.CurrentPsp = 0x1234;
  const uint16_t a = memory_.Allocate(0x100).Value;
  const uint16_t b = memory_.Allocate(0x100).Value;
  memory_.Allocate(0x100);
  EXPECT_EQ(memory_.Resize(a, 0x40), DosError::None);
  EXPECT_EQ(memory_.SizeOf(a), 0x40);
  uint16_t most = 0;
  // Shrinking to 40h left a hole of BFh and its header; 40h + 1 + BFh gives back 100h and no more,
  // as b comes next.
  EXPECT_EQ(memory_.Resize(a, 0x101, &most), DosError::InsufficientMemory);
  EXPECT_EQ(most, 0x100);
  EXPECT_EQ(memory_.Resize(a, 0x100), DosError::None);
  EXPECT_EQ(Chain()[1].Segment, b);

  // Freeing the middle block lets the first grow over it.
  EXPECT_EQ(memory_.Free(b), DosError::None);
  // The header between the two blocks is gained as well: 100h + 1 + 100h = 201h.
  EXPECT_EQ(memory_.Resize(a, 0x201), DosError::None);
  EXPECT_EQ(Chain()[1].Segment, a + 0x202);
}

}  // namespace
}  // namespace sonvexa
