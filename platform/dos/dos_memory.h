// DOS's memory blocks: the memory-control-block chain in conventional memory, and the upper memory
// blocks that the upper-memory link joins to it.
//
// Each block has a control block one paragraph below it:
//   00h  byte   'M', or 'Z' for the last block of the chain
//   01h  word   owner: the PSP of its program, 0 when free, 8 for DOS itself
//   03h  word   size in paragraphs, without the control block
//   08h  8 bytes program name
//
// The chain runs from FirstDosSegment to 9FFFh, where a block of DOS's own covers video memory and ROM
// up to the upper memory blocks at C800h. The upper-memory link makes that block a middle block, so
// that the chain goes on into upper memory; without it the block below it is the last one.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/dos/dos_error.h"
#include "platform/pc/real_memory.h"

namespace sonvexa {

namespace mcb {
constexpr uint8_t MiddleBlock = 'M';
constexpr uint8_t LastBlock = 'Z';
constexpr uint16_t TypeOffset = 0, OwnerOffset = 1, SizeOffset = 3, NameOffset = 8;
constexpr uint16_t FreeOwner = 0;
constexpr uint16_t DosOwner = 8;
constexpr uint16_t UpperEndSegment = EmsFrameSegment;
}  // namespace mcb

// Allocation strategy (function 5800h): the low bits choose the block, the high bits the memory.
enum class FitStrategy : uint8_t { First = 0, Best = 1, Last = 2 };
namespace strategy {
constexpr uint8_t UpperFirst = 0x80;
constexpr uint8_t UpperOnly = 0x40;
}  // namespace strategy

// The program prefix: 256 bytes in front of a program, and the fields of it that programs read.
namespace psp {
constexpr uint16_t Paragraphs = 16;
constexpr uint16_t MemoryTopOffset = 0x02;    // word: the first segment above the program's block
constexpr uint16_t EnvironmentOffset = 0x2C;  // word: segment of the environment block
constexpr uint16_t TailOffset = 0x80;         // count byte, at most 126 characters, CR
constexpr size_t MostTailLength = 126;
}  // namespace psp

class DosMemory {
 public:
  explicit DosMemory(RealMemory& memory);

  // The program that owns the blocks allocated from now on; DOS itself while there is none.
  uint16_t CurrentPsp = 0;

  // A block of `paragraphs`; when there is none, InsufficientMemory and the largest there is.
  DosResult<uint16_t> Allocate(uint16_t paragraphs, uint16_t* largest = nullptr);
  DosError Free(uint16_t segment);
  // Grows or shrinks a block in place; when it cannot grow, InsufficientMemory and the most it can have.
  DosError Resize(uint16_t segment, uint16_t paragraphs, uint16_t* largest = nullptr);
  // The largest block that Allocate could give now.
  uint16_t Largest();

  uint8_t Strategy() const { return strategy_; }
  DosError SetStrategy(uint8_t strategy);
  bool UpperLinked() const;
  DosError SetUpperLink(bool linked);

  // The first control block of the chain, for a program that walks it.
  static constexpr uint16_t FirstBlock = FirstDosSegment;
  // The control block of DOS's own between conventional and upper memory.
  static constexpr uint16_t ConventionalEnd = ConventionalEndSegment - 1;

  // The size and owner of the block at `segment`; for tests and for the memory line.
  uint16_t SizeOf(uint16_t segment) const { return Size(segment - 1); }
  uint16_t OwnerOf(uint16_t segment) const { return Owner(segment - 1); }
  void SetName(uint16_t segment, std::string_view name);
  // Lays out a program that starts: its environment block (the "NAME=value" texts, an empty one, a word
  // 1 and its own full name) and its own block with the program prefix, over all the memory there is.
  // Returns the PSP, which then owns what is allocated.
  uint16_t StartProgram(std::span<const std::string> environment, std::string_view program_path,
                        std::string_view command_tail);

  // Gives back every block of a program.
  void FreeAllOf(uint16_t psp);

 private:
  uint8_t Type(uint16_t control) const { return memory_.Byte({control, mcb::TypeOffset}); }
  uint16_t Owner(uint16_t control) const { return memory_.Word({control, mcb::OwnerOffset}); }
  uint16_t Size(uint16_t control) const { return memory_.Word({control, mcb::SizeOffset}); }
  static uint16_t Next(uint16_t control, uint16_t size) { return control + size + 1; }
  bool IsBlock(uint16_t control) const;
  void Write(uint16_t control, uint8_t type, uint16_t owner, uint16_t size);
  // Joins free blocks that follow each other, as DOS does while it walks the chain.
  void MergeFree(uint16_t control);
  // The control block before the one of DOS's own at 9FFFh.
  uint16_t LastConventional() const;

  RealMemory& memory_;
  uint8_t strategy_ = 0;
};

}  // namespace sonvexa
