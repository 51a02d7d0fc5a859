/*
 * Allocates, frees and resizes DOS memory in paragraphs; the Umb pair wraps the plain calls in a
 * switch of the upper-memory link and then restores its earlier state.
 */
#include "toolbox/dos_blocks.h"

namespace sonvexa {

uint32_t DosBlocks::AllocDosBlock(FarPtr& p, uint32_t bytes) {
  uint16_t largest = 0;
  // The division rounds down, so 1000 bytes ask for 62 paragraphs and yield 992; callers must use
  // the returned size.
  DosResult<uint16_t> block = dos_.Allocate(static_cast<uint16_t>(bytes / ParagraphSize), &largest);
  uint16_t paragraphs = static_cast<uint16_t>(bytes / ParagraphSize);
  if (!block.Ok()) {
    paragraphs = largest;
    block = largest == 0 ? DosResult<uint16_t>(DosError::InsufficientMemory) : dos_.Allocate(largest);
  }
  if (!block.Ok()) paragraphs = 0;
  p = paragraphs == 0 ? FarPtr{} : FarPtr{block.Value, 0};
  return uint32_t{paragraphs} * ParagraphSize;
}

void DosBlocks::FreeDosBlock(FarPtr& p) {
  dos_.Free(p.Segment);
  p = {};
}

uint8_t DosBlocks::SetUmbLink(uint8_t on) {
  const bool previous = dos_.UpperLinked();
  dos_.SetUpperLink(on != 0);
  return previous ? 1 : 0;
}

uint32_t DosBlocks::AllocDosBlockUmb(FarPtr& p, uint32_t bytes) {
  const uint8_t previous = SetUmbLink(1);
  const uint32_t obtained = AllocDosBlock(p, bytes);
  SetUmbLink(previous);
  return obtained;
}

void DosBlocks::FreeDosBlockUmb(FarPtr& p) {
  const uint8_t previous = SetUmbLink(1);
  FreeDosBlock(p);
  SetUmbLink(previous);
}

void DosBlocks::SetMemTop(uint16_t prefix_segment, FarPtr p) {
  // The offset is rounded up to whole paragraphs: prefix 1000h and p at 2000h:0011h give 1002h
  // paragraphs.
  dos_.Resize(prefix_segment, static_cast<uint16_t>((p.Offset + ParagraphSize - 1) / ParagraphSize +
                                                    p.Segment - prefix_segment));
}

}  // namespace sonvexa
