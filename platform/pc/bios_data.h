// The fields of the BIOS data area that programs read for themselves.
#pragma once

#include "platform/pc/far_ptr.h"

namespace sonvexa::bios_data {

constexpr uint16_t Segment = 0x40;

constexpr FarPtr Equipment{Segment, 0x10};      // word; bits 6-7: diskette drives less one
constexpr FarPtr ShiftFlags{Segment, 0x17};     // byte; bit 5: Num Lock
constexpr FarPtr KeyBufferHead{Segment, 0x1A};  // word
constexpr FarPtr KeyBufferTail{Segment, 0x1C};  // word
constexpr FarPtr VideoMode{Segment, 0x49};      // byte
constexpr FarPtr ScreenWidth{Segment, 0x4A};    // word
constexpr FarPtr TickCount{Segment, 0x6C};      // long; 18.2 a second

}  // namespace sonvexa::bios_data
