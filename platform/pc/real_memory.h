// The first megabyte. Single values wrap around its end, as addresses do on an 8086; a range stops there.
//
//   00000h  interrupt vectors, BIOS data area
//   00500h  resident drivers, then DOS memory blocks
//   A0000h  video memory
//   C8000h  upper memory blocks
//   E0000h  EMS page frame
//   F0000h  ROM: the addresses of native routines
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc/bits.h"
#include "platform/pc/far_ptr.h"

namespace sonvexa {

// Segments of the drivers that programs recognise by a text in front of their entry point.
constexpr uint16_t EmsDriverSegment = 0x0060;
constexpr uint16_t FmDriverSegment = 0x0070;

constexpr uint16_t FirstDosSegment = 0x0100;
constexpr uint16_t ConventionalEndSegment = 0xA000;
constexpr uint16_t UpperMemorySegment = 0xC800;
constexpr uint16_t EmsFrameSegment = 0xE000;
constexpr uint16_t RomSegment = 0xF000;

class RealMemory {
 public:
  static constexpr uint32_t Size = 0x100000;

  uint8_t Byte(FarPtr at) const { return bytes_[at.Linear() % Size]; }
  uint16_t Word(FarPtr at) const { return MakeWord(Byte(at + 1), Byte(at)); }
  uint32_t Long(FarPtr at) const { return MakeLong(Word(at + 2), Word(at)); }
  FarPtr Pointer(FarPtr at) const { return {Word(at + 2), Word(at)}; }

  void SetByte(FarPtr at, uint8_t value) { bytes_[at.Linear() % Size] = value; }
  void SetWord(FarPtr at, uint16_t value);
  void SetLong(FarPtr at, uint32_t value);
  void SetPointer(FarPtr at, FarPtr value) { SetLong(at, MakeLong(value.Segment, value.Offset)); }

  std::span<uint8_t> Bytes(FarPtr at, size_t size);
  std::span<const uint8_t> Bytes(FarPtr at, size_t size) const;

  std::string Text(FarPtr at, size_t size) const;
  std::string Asciiz(FarPtr at, size_t max_size) const;
  void SetText(FarPtr at, std::string_view text);

  // The address of a byte that `Bytes` handed out; nil for a byte of the host's own memory.
  FarPtr AddressOf(const void* byte) const;

 private:
  std::vector<uint8_t> bytes_ = std::vector<uint8_t>(Size);
};

}  // namespace sonvexa
