// An EMS 4.0 driver on int 67h: pages of 16 KB kept in host memory, four of which at a time are mapped
// into the page frame at E000h. Programs find it by the name "EMMXXXX0" at offset 0Ah of the segment
// that int 67h points into.
//
// Functions, AH; the status comes back in AH, 0 for success:
//   40h  status
//   41h  page frame segment: BX
//   42h  pages: BX unallocated, DX all
//   43h  allocate BX pages: DX handle
//   44h  map logical page BX (FFFFh: none) of handle DX into physical page AL
//   45h  release handle DX
//   46h  version: AL 40h
//   4Bh  handles in use: BX
//   4Ch  pages of handle DX: BX
//   51h  resize handle DX to BX pages
//   57h  AL 0 move, 1 exchange a memory region, DS:SI -> 32-bit length; source type (0 conventional,
//        1 expanded), handle, offset, segment or logical page; the same for the destination
// QEMM's interface query (3Fh) is not answered: there is no QEMM.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/pc/machine.h"

namespace sonvexa {

namespace ems_status {
constexpr uint8_t InvalidHandle = 0x83;
constexpr uint8_t UndefinedFunction = 0x84;
constexpr uint8_t OutOfHandles = 0x85;
constexpr uint8_t MoreThanThereAre = 0x87;
constexpr uint8_t MoreThanAreFree = 0x88;
constexpr uint8_t ZeroPages = 0x89;
constexpr uint8_t LogicalPageOutOfRange = 0x8A;
constexpr uint8_t PhysicalPageOutOfRange = 0x8B;
constexpr uint8_t InvalidSubfunction = 0x8F;
constexpr uint8_t RegionPastHandle = 0x93;
constexpr uint8_t RegionPastMegabyte = 0xA2;
constexpr uint8_t InvalidMemoryType = 0x98;
constexpr uint8_t OffsetOutOfRange = 0x95;
constexpr uint8_t RegionTooLong = 0x96;
}  // namespace ems_status

// The 18-byte record of function 57h.
struct EmsRegion {
  uint32_t Length = 0;
  struct Side {
    uint8_t Type = 0;  // 0 conventional, 1 expanded
    uint16_t Handle = 0;
    uint16_t Offset = 0;
    uint16_t SegmentOrPage = 0;
  } Source, Destination;

  static EmsRegion Read(const RealMemory& memory, FarPtr at);
};

class EmsDriver {
 public:
  static constexpr uint16_t TotalPages = 256;  // 4 MB
  static constexpr uint32_t PageSize = 16384;
  static constexpr int FramePages = 4;
  static constexpr size_t HandleCount = 64;
  static constexpr uint8_t Vector = 0x67;

  explicit EmsDriver(Machine& machine);
  ~EmsDriver();
  EmsDriver(const EmsDriver&) = delete;
  EmsDriver& operator=(const EmsDriver&) = delete;

  // The typed services; 0 or an EMS status.
  uint8_t Allocate(uint16_t pages, uint16_t& handle);
  uint8_t Release(uint16_t handle);
  uint8_t Resize(uint16_t handle, uint16_t pages);
  uint8_t Map(uint8_t physical_page, uint16_t logical_page, uint16_t handle);
  uint8_t MoveRegion(const EmsRegion& region, bool exchange);
  uint16_t FreePages() const;
  std::optional<uint16_t> PagesOf(uint16_t handle) const;

 private:
  struct Mapping {
    uint16_t Handle = 0;  // 0: nothing mapped
    uint16_t Page = 0;
  };

  void Call(RegisterSet& regs);
  std::vector<uint8_t>* Pages(uint16_t handle);
  FarPtr FramePage(int physical) const;
  // The frame holds what programs wrote into mapped pages: it goes back to the pages before they are
  // read, and comes out of them again after they changed.
  void SaveFrame();
  void LoadFrame();
  uint8_t RegionBytes(const EmsRegion::Side& side, uint32_t length, std::span<uint8_t>& bytes);

  Machine& machine_;
  // Handle n is element n; handle 0 stays with the system, as EMS keeps it, with no pages.
  std::vector<std::optional<std::vector<uint8_t>>> handles_ =
      std::vector<std::optional<std::vector<uint8_t>>>(HandleCount);
  std::array<Mapping, FramePages> frame_{};
  Routine entry_;
  FarPtr previous_;
};

}  // namespace sonvexa
