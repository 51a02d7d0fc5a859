// Address arithmetic on segment:offset pointers, for blocks that are longer than a segment.
#pragma once

#include <cstdint>

#include "platform/pc/far_ptr.h"

namespace sonvexa {

// Segment = linear / 16, offset = linear % 16.
constexpr FarPtr LinearToPtr(uint32_t linear) { return FarPtr::FromLinear(linear); }
constexpr uint32_t PtrToLinear(FarPtr p) { return p.Linear(); }
// `p` moved by `delta` bytes, normalised.
constexpr FarPtr PtrAdd(FarPtr p, int32_t delta) {
  return LinearToPtr(static_cast<uint32_t>(static_cast<int64_t>(PtrToLinear(p)) + delta));
}

}  // namespace sonvexa
