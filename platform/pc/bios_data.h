// The fields of the BIOS data area that programs read for themselves.
#pragma once

#include "platform/pc/far_ptr.h"

namespace sonvexa::bios_data {

constexpr uint16_t Segment = 0x40;

constexpr FarPtr Equipment{Segment, 0x10};        // word; bits 6-7: diskette drives less one
constexpr FarPtr ShiftFlags{Segment, 0x17};       // byte; bit 5: Num Lock
constexpr FarPtr KeyBufferHead{Segment, 0x1A};    // word: offset of the next key to read
constexpr FarPtr KeyBufferTail{Segment, 0x1C};    // word: offset of the next free place
constexpr FarPtr VideoMode{Segment, 0x49};        // byte
constexpr FarPtr ScreenWidth{Segment, 0x4A};      // word; columns
constexpr FarPtr PageSize{Segment, 0x4C};         // word; bytes of one screen
constexpr FarPtr CursorPosition{Segment, 0x50};   // two bytes for page 0: column, row
constexpr FarPtr CursorShape{Segment, 0x60};      // word: start line * 256 + end line
constexpr FarPtr ActivePage{Segment, 0x62};       // byte
constexpr FarPtr CrtcPort{Segment, 0x63};         // word; 3D4h colour, 3B4h monochrome
constexpr FarPtr ModeControl{Segment, 0x65};      // byte; bit 5: attribute bit 7 blinks
constexpr FarPtr TickCount{Segment, 0x6C};        // long; 18.2 a second
constexpr FarPtr KeyBufferStart{Segment, 0x80};   // word: offset of the key buffer's first place
constexpr FarPtr KeyBufferEnd{Segment, 0x82};     // word: offset just past its last place
constexpr FarPtr LastRow{Segment, 0x84};          // byte; rows less one
constexpr FarPtr CharacterHeight{Segment, 0x85};  // word; scan lines of a character
constexpr FarPtr VgaDisplayData{Segment, 0x89};   // byte; bit 4: 400 scan lines, bit 7: 200, neither: 350

constexpr uint16_t KeyBufferFirst = 0x1E;  // 16 places of one word; 15 keys fit
constexpr uint16_t KeyBufferLast = 0x3E;
constexpr int NumLockBit = 5;

}  // namespace sonvexa::bios_data
