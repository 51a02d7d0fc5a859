/*
 * Keeps the DOS memory chain in the PC's own memory: the control blocks are the state, and beside
 * them there are just the strategy byte and the current program. Allocation walks the chain, joins
 * free neighbours, picks a block by strategy and splits it; freeing merely clears an owner and
 * leaves the joining for later. Splits and joins hand the old type to the uppermost piece, so the
 * end of the chain and the upper-memory link survive them.
 */
#include "platform/dos/dos_memory.h"

#include <algorithm>
#include <vector>

#include "platform/pc/bits.h"

namespace sonvexa {

DosMemory::DosMemory(RealMemory& memory) : memory_(memory) {
  // Each size is the distance to the next control block less one, so the blocks meet without gaps.
  // The first block is typed as last, so upper memory begins unlinked.
  Write(FirstBlock, mcb::LastBlock, mcb::FreeOwner, ConventionalEnd - FirstBlock - 1);
  Write(ConventionalEnd, mcb::MiddleBlock, mcb::DosOwner, UpperMemorySegment - ConventionalEnd - 1);
  memory_.SetText({ConventionalEnd, mcb::NameOffset}, std::string_view("SC\0\0\0\0\0\0", 8));
  Write(UpperMemorySegment, mcb::LastBlock, mcb::FreeOwner, mcb::UpperEndSegment - UpperMemorySegment - 1);
}

void DosMemory::Write(uint16_t control, uint8_t type, uint16_t owner, uint16_t size) {
  memory_.SetByte({control, mcb::TypeOffset}, type);
  memory_.SetWord({control, mcb::OwnerOffset}, owner);
  memory_.SetWord({control, mcb::SizeOffset}, size);
}

// Walks from the start instead of looking at the bytes of `control`, since program data can look
// like a control block. Blocks lie in rising order, so passing `control` proves it is none.
bool DosMemory::IsBlock(uint16_t control) const {
  for (uint16_t at = FirstBlock;;) {
    if (at == control) return true;
    const uint8_t type = Type(at);
    if (at > control || (type != mcb::MiddleBlock && type != mcb::LastBlock)) return false;
    // Past the end of the conventional chain the upper blocks still count, linked or not.
    if (type == mcb::LastBlock) {
      if (at >= UpperMemorySegment) return false;
      at = UpperMemorySegment;
      continue;
    }
    at = Next(at, Size(at));
  }
}

// Goes by the sizes and not the types, so it finds the same block whether upper memory is linked
// or not.
uint16_t DosMemory::LastConventional() const {
  uint16_t at = FirstBlock;
  while (Next(at, Size(at)) < ConventionalEnd) at = Next(at, Size(at));
  return at;
}

bool DosMemory::UpperLinked() const { return Type(LastConventional()) == mcb::MiddleBlock; }

// The link has no flag of its own; it is the type of the last conventional block, where
// UpperLinked reads it back.
DosError DosMemory::SetUpperLink(bool linked) {
  memory_.SetByte({LastConventional(), mcb::TypeOffset}, linked ? mcb::MiddleBlock : mcb::LastBlock);
  return DosError::None;
}

DosError DosMemory::SetStrategy(uint8_t strategy) {
  if (Bits(strategy, 0, 6) > static_cast<uint8_t>(FitStrategy::Last)) return DosError::InvalidFunction;
  strategy_ = strategy;
  return DosError::None;
}

void DosMemory::MergeFree(uint16_t control) {
  while (Type(control) == mcb::MiddleBlock && Owner(control) == mcb::FreeOwner) {
    const uint16_t next = Next(control, Size(control));
    if (Owner(next) != mcb::FreeOwner || next == ConventionalEnd) return;
    // The joined block gains the paragraph of the absorbed control block: free sizes 10 and 20
    // become 31. Taking the neighbour's type ends the loop once the last block is absorbed.
    Write(control, Type(next), mcb::FreeOwner, Size(control) + Size(next) + 1);
  }
}

namespace {

struct FreeBlock {
  uint16_t Control;
  uint16_t Size;
};

}  // namespace

DosResult<uint16_t> DosMemory::Allocate(uint16_t paragraphs, uint16_t* largest) {
  const bool upper_first = (strategy_ & strategy::UpperFirst) != 0 && UpperLinked();
  const bool upper_only = (strategy_ & strategy::UpperOnly) != 0 && UpperLinked();
  std::vector<FreeBlock> low;
  std::vector<FreeBlock> high;
  for (uint16_t at = FirstBlock;; at = Next(at, Size(at))) {
    if (Owner(at) == mcb::FreeOwner) {
      // Joining comes first, so the recorded size is the joined one and the walk steps over the
      // absorbed blocks.
      MergeFree(at);
      (at >= UpperMemorySegment ? high : low).push_back({at, Size(at)});
    }
    if (Type(at) != mcb::MiddleBlock) break;
  }

  // The order matters: first fit takes the earliest candidate, last fit the latest, and best fit
  // keeps the earlier of two equal sizes.
  std::vector<FreeBlock> candidates;
  if (upper_first || upper_only) candidates = high;
  if (!upper_only) candidates.insert(candidates.end(), low.begin(), low.end());
  if (!upper_first && !upper_only) candidates.insert(candidates.end(), high.begin(), high.end());

  const auto fits = [&](const FreeBlock& block) { return block.Size >= paragraphs; };
  std::vector<FreeBlock>::iterator chosen = candidates.end();
  switch (static_cast<FitStrategy>(Bits(strategy_, 0, 6))) {
    case FitStrategy::Best:
      for (auto it = candidates.begin(); it != candidates.end(); ++it) {
        if (fits(*it) && (chosen == candidates.end() || it->Size < chosen->Size)) chosen = it;
      }
      break;
    case FitStrategy::Last:
      for (auto it = candidates.begin(); it != candidates.end(); ++it) {
        if (fits(*it)) chosen = it;
      }
      break;
    case FitStrategy::First: chosen = std::ranges::find_if(candidates, fits); break;
  }
  if (chosen == candidates.end()) {
    // Counts the candidates alone, so with upper-only memory a larger conventional block is not
    // reported.
    if (largest != nullptr) {
      *largest = 0;
      for (const FreeBlock& block : candidates) *largest = std::max(*largest, block.Size);
    }
    return DosError::InsufficientMemory;
  }

  const uint16_t control = chosen->Control;
  // Owner 0 would mark the block as free, so without a program it goes to DOS.
  const uint16_t owner = CurrentPsp != mcb::FreeOwner ? CurrentPsp : mcb::DosOwner;
  const uint8_t type = Type(control);
  const uint16_t size = Size(control);
  if (size == paragraphs) {
    Write(control, type, owner, size);
    return static_cast<uint16_t>(control + 1);
  }
  if (static_cast<FitStrategy>(Bits(strategy_, 0, 6)) == FitStrategy::Last) {
    // The top of the block; the free rest stays below it.
    const uint16_t taken = control + size - paragraphs;
    // With a block at 1000h of 100h paragraphs and 10h wanted, the free rest gets EFh and the new
    // control block lies at 10F0h.
    Write(control, mcb::MiddleBlock, mcb::FreeOwner, size - paragraphs - 1);
    Write(taken, type, owner, paragraphs);
    return static_cast<uint16_t>(taken + 1);
  }
  Write(control, mcb::MiddleBlock, owner, paragraphs);
  // One paragraph goes to the new control block: 10 taken from 30 leave 19, and 29 taken leave a
  // free block of size 0.
  Write(Next(control, paragraphs), type, mcb::FreeOwner, size - paragraphs - 1);
  return static_cast<uint16_t>(control + 1);
}

uint16_t DosMemory::Largest() {
  // No block has all 65,535 paragraphs, so this takes nothing and reports the largest.
  uint16_t largest = 0;
  Allocate(0xFFFF, &largest);
  return largest;
}

DosError DosMemory::Free(uint16_t segment) {
  const uint16_t control = segment - 1;
  if (!IsBlock(control) || Owner(control) == mcb::DosOwner) return DosError::InvalidBlock;
  // Neighbours are not joined here; a later Allocate, or a Resize that grows the block below, does
  // that. A block that is already free is accepted.
  memory_.SetWord({control, mcb::OwnerOffset}, mcb::FreeOwner);
  return DosError::None;
}

void DosMemory::FreeAllOf(uint16_t psp) {
  for (uint16_t at = FirstBlock;; at = Next(at, Size(at))) {
    if (Owner(at) == psp) memory_.SetWord({at, mcb::OwnerOffset}, mcb::FreeOwner);
    if (Type(at) != mcb::MiddleBlock) break;
  }
}

DosError DosMemory::Resize(uint16_t segment, uint16_t paragraphs, uint16_t* largest) {
  const uint16_t control = segment - 1;
  if (!IsBlock(control) || Owner(control) == mcb::FreeOwner) return DosError::InvalidBlock;
  const uint8_t type = Type(control);
  const uint16_t size = Size(control);
  if (paragraphs < size) {
    // Shrinking 100 paragraphs to 40 leaves a free block of 59, which then joins any free one
    // after it.
    Write(control, mcb::MiddleBlock, Owner(control), paragraphs);
    const uint16_t rest = Next(control, paragraphs);
    Write(rest, type, mcb::FreeOwner, size - paragraphs - 1);
    MergeFree(rest);
    return DosError::None;
  }
  uint16_t most = size;
  const uint16_t next = Next(control, size);
  // When linked, the last conventional block is a middle one too, so its type alone does not show
  // that there is room to grow.
  if (type == mcb::MiddleBlock && next != ConventionalEnd && Owner(next) == mcb::FreeOwner) {
    MergeFree(next);
    // The neighbour's control block counts as gain: size 10 before a free 5 can reach 16.
    most = size + 1 + Size(next);
  }
  if (paragraphs > most) {
    if (largest != nullptr) *largest = most;
    return DosError::InsufficientMemory;
  }
  if (paragraphs == size) return DosError::None;
  // Just a growing block gets this far, so `next` is the free block that it takes over.
  const uint8_t next_type = Type(next);
  if (paragraphs == most) {
    Write(control, next_type, Owner(control), most);
  } else {
    Write(control, mcb::MiddleBlock, Owner(control), paragraphs);
    Write(Next(control, paragraphs), next_type, mcb::FreeOwner, most - paragraphs - 1);
  }
  return DosError::None;
}

void DosMemory::SetName(uint16_t segment, std::string_view name) {
  std::string field(name.substr(0, 8));
  field.resize(8, '\0');
  memory_.SetText({static_cast<uint16_t>(segment - 1), mcb::NameOffset}, field);
}

}  // namespace sonvexa

namespace sonvexa {

uint16_t DosMemory::StartProgram(std::span<const std::string> environment, std::string_view program_path,
                                 std::string_view command_tail) {
  std::string block;
  for (const std::string& variable : environment) block.append(variable).push_back('\0');
  block.push_back('\0');
  block.append("\x01\x00", 2).append(program_path).push_back('\0');
  const uint16_t environment_paragraphs =
      static_cast<uint16_t>((block.size() + ParagraphSize - 1) / ParagraphSize);

  // DOS takes the environment first, then gives the program the largest block left, owned by its PSP.
  const DosResult<uint16_t> environment_segment = Allocate(environment_paragraphs);
  const uint16_t size = Largest();
  const DosResult<uint16_t> psp = Allocate(size);
  CurrentPsp = psp.Value;
  memory_.SetWord({environment_segment.Value, 0}, 0);
  memory_.SetText({environment_segment.Value, 0}, block);
  // Both blocks were allocated before this PSP was current, so they get their owner here;
  // FreeAllOf finds them by it.
  memory_.SetWord({static_cast<uint16_t>(environment_segment.Value - 1), mcb::OwnerOffset}, CurrentPsp);
  memory_.SetWord({static_cast<uint16_t>(psp.Value - 1), mcb::OwnerOffset}, CurrentPsp);

  // Without a separator find_last_of gives npos, and adding 1 wraps to 0, which keeps the whole
  // path. "C:\MODS\PLAY.EXE" yields PLAY.
  const std::string_view name = program_path.substr(program_path.find_last_of("\\:") + 1);
  SetName(psp.Value, name.substr(0, name.find('.')));
  memory_.SetWord({psp.Value, 0}, 0x20CD);  // int 20h, where a program that returns to offset 0 ends
  memory_.SetWord({psp.Value, psp::MemoryTopOffset}, static_cast<uint16_t>(psp.Value + size));
  memory_.SetWord({psp.Value, psp::EnvironmentOffset}, environment_segment.Value);
  const std::string_view tail = command_tail.substr(0, psp::MostTailLength);
  // The count leaves out the CR. At 126 characters the CR lands at FFh, the last byte of the
  // prefix.
  memory_.SetByte({psp.Value, psp::TailOffset}, static_cast<uint8_t>(tail.size()));
  memory_.SetText({psp.Value, psp::TailOffset + 1}, tail);
  memory_.SetByte({psp.Value, static_cast<uint16_t>(psp::TailOffset + 1 + tail.size())}, '\r');
  return CurrentPsp;
}

}  // namespace sonvexa
