// An XMS 3.0 driver: extended memory blocks, kept in host memory, that programs reach through the
// entry point which int 2Fh function 4310h gives (4300h answers 80h: installed). There is no high
// memory area.
//
// Entry functions, AH:
//   00h  version: AX 0300h, BX revision, DX 0 (no HMA)
//   08h  free memory: AX largest block, DX all free, in KB
//   09h  allocate DX KB: DX handle
//   0Ah  free handle DX
//   0Bh  move, DS:SI -> 32-bit length, source handle and offset, destination handle and offset; a
//        handle of 0 stands for conventional memory with a segment:offset as its offset
//   0Eh  handle DX: BH lock count, BL free handles, DX size in KB
//   0Fh  resize handle DX to BX KB
// Success is AX 1; failure AX 0 with the error code in BL.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/pc/machine.h"

namespace sonvexa {

namespace xms_error {
constexpr uint8_t NotImplemented = 0x80;
constexpr uint8_t OutOfMemory = 0xA0;
constexpr uint8_t OutOfHandles = 0xA1;
constexpr uint8_t InvalidHandle = 0xA2;
constexpr uint8_t InvalidSourceHandle = 0xA3;
constexpr uint8_t InvalidSourceOffset = 0xA4;
constexpr uint8_t InvalidDestinationHandle = 0xA5;
constexpr uint8_t InvalidDestinationOffset = 0xA6;
constexpr uint8_t InvalidLength = 0xA7;
}  // namespace xms_error

// The record of function 0Bh.
struct XmsMove {
  uint32_t Length = 0;
  uint16_t SourceHandle = 0;
  uint32_t SourceOffset = 0;
  uint16_t DestinationHandle = 0;
  uint32_t DestinationOffset = 0;

  static XmsMove Read(const RealMemory& memory, FarPtr at);
};

class XmsDriver {
 public:
  static constexpr uint16_t TotalKilobytes = 15 * 1024;
  static constexpr size_t HandleCount = 32;
  static constexpr uint16_t Version = 0x0300;
  static constexpr uint16_t Revision = 0x0100;

  explicit XmsDriver(Machine& machine);

  FarPtr Entry() const { return entry_.Address(); }

  // The typed services behind the entry; 0 or an XMS error code.
  uint8_t Allocate(uint16_t kilobytes, uint16_t& handle);
  uint8_t Free(uint16_t handle);
  uint8_t Resize(uint16_t handle, uint16_t kilobytes);
  uint8_t Move(const XmsMove& move);
  uint16_t FreeKilobytes() const;
  uint16_t LargestFreeKilobytes() const { return FreeKilobytes(); }
  size_t FreeHandles() const;
  // Size of a block in KB; nullopt for a handle that is not allocated.
  std::optional<uint16_t> SizeOf(uint16_t handle) const;

 private:
  void Call(RegisterSet& regs);
  void Multiplex(RegisterSet& regs);
  std::vector<uint8_t>* Block(uint16_t handle);

  Machine& machine_;
  // Handle n is element n - 1.
  std::vector<std::optional<std::vector<uint8_t>>> blocks_ =
      std::vector<std::optional<std::vector<uint8_t>>>(HandleCount);
  Routine entry_;
  InterruptHook multiplex_;
};

}  // namespace sonvexa
