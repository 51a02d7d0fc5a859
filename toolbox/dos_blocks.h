// DOS memory blocks for the memory manager, with and without the upper-memory link.
#pragma once

#include <cstdint>

#include "platform/dos/dos.h"
#include "platform/pc/far_ptr.h"

namespace sonvexa {

class DosBlocks {
 public:
  explicit DosBlocks(DosMemory& dos) : dos_(dos) {}

  // Asks for bytes / 16 paragraphs, then for the largest block DOS has, then gives up: `p` is the
  // block (nil for none) and the result the bytes obtained.
  uint32_t AllocDosBlock(FarPtr& p, uint32_t bytes);
  // Sets `p` to nil; DOS's answer is not looked at.
  void FreeDosBlock(FarPtr& p);
  // Switches the upper-memory link and returns its previous state, 0 or 1.
  uint8_t SetUmbLink(uint8_t on);
  uint32_t AllocDosBlockUmb(FarPtr& p, uint32_t bytes);
  void FreeDosBlockUmb(FarPtr& p);
  // Resizes the program's block, which starts at `prefix_segment`, to end with the paragraph of `p`.
  // A resize that DOS refuses leaves the block as it was.
  void SetMemTop(uint16_t prefix_segment, FarPtr p);

 private:
  DosMemory& dos_;
};

}  // namespace sonvexa
