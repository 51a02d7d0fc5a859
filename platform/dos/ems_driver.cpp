/*
 * Answers int 67h through a routine hooked at construction and keeps expanded memory in host
 * vectors, one per handle. The page frame in real memory is a copy of the mapped pages, not a
 * window onto them: SaveFrame carries its bytes back and LoadFrame brings them out again, and
 * remapping, resizing and moving are ordered around these two. Call turns registers into the typed
 * services and puts their status into AH.
 */
#include "platform/dos/ems_driver.h"

#include <algorithm>
#include <cstring>

namespace sonvexa {
namespace {

// The eight characters of the name at 0Ah end at 11h, so the entry begins right behind them.
constexpr uint16_t EntryOffset = 0x12;
constexpr uint16_t NameOffset = 0x0A;
constexpr std::string_view DriverName = "EMMXXXX0";
constexpr uint8_t Version40 = 0x40;
constexpr uint16_t Unmap = 0xFFFF;
constexpr uint32_t MostRegion = 0x100000;

}  // namespace

EmsRegion EmsRegion::Read(const RealMemory& memory, FarPtr at) {
  // The record is packed: the length takes bytes 0 to 3, the source 4 to 10 and the destination 11
  // to 17. It is read field by field because the struct in memory has padding that the record
  // lacks.
  const auto side = [&](FarPtr from) {
    return Side{.Type = memory.Byte(from),
                .Handle = memory.Word(from + 1),
                .Offset = memory.Word(from + 3),
                .SegmentOrPage = memory.Word(from + 5)};
  };
  return {.Length = memory.Long(at), .Source = side(at + 4), .Destination = side(at + 11)};
}

// The old vector is read in the initializer list, before the body points int 67h at the entry, so
// that the destructor can put it back.
EmsDriver::EmsDriver(Machine& machine)
    : machine_(machine),
      entry_(machine.Routines, {EmsDriverSegment, EntryOffset}, [this](RegisterSet& regs) { Call(regs); }),
      previous_(machine.Vector(Vector)) {
  // An engaged element marks a handle as in use, even with an empty vector. Allocate searches from
  // element 1 and so does not hand this one out.
  handles_[0].emplace();
  machine_.Memory.SetText({EmsDriverSegment, NameOffset}, DriverName);
  machine_.SetVector(Vector, entry_.Address());
}

EmsDriver::~EmsDriver() { machine_.SetVector(Vector, previous_); }

std::vector<uint8_t>* EmsDriver::Pages(uint16_t handle) {
  if (handle >= handles_.size() || !handles_[handle]) return nullptr;
  return &*handles_[handle];
}

std::optional<uint16_t> EmsDriver::PagesOf(uint16_t handle) const {
  if (handle >= handles_.size() || !handles_[handle]) return std::nullopt;
  return static_cast<uint16_t>(handles_[handle]->size() / PageSize);
}

uint16_t EmsDriver::FreePages() const {
  size_t used = 0;
  for (const auto& pages : handles_) used += pages ? pages->size() / PageSize : 0;
  return static_cast<uint16_t>(TotalPages - used);
}

// A page is 16384 / 16 = 400h paragraphs, so with the frame at E000h physical page 3 starts at
// segment EC00h.
FarPtr EmsDriver::FramePage(int physical) const {
  return {static_cast<uint16_t>(EmsFrameSegment + physical * PageSize / ParagraphSize), 0};
}

void EmsDriver::SaveFrame() {
  for (int physical = 0; physical < FramePages; ++physical) {
    const Mapping& mapping = frame_[physical];
    if (mapping.Handle == 0) continue;
    const std::span<const uint8_t> frame =
        static_cast<const RealMemory&>(machine_.Memory).Bytes(FramePage(physical), PageSize);
    // The result of Pages is not tested here or in LoadFrame: a mapping must name a living handle
    // and a page inside it. Map checks this on entry, and Release and Resize clear the mappings
    // that would break it.
    std::ranges::copy(frame, Pages(mapping.Handle)->begin() + mapping.Page * PageSize);
  }
}

void EmsDriver::LoadFrame() {
  for (int physical = 0; physical < FramePages; ++physical) {
    const Mapping& mapping = frame_[physical];
    if (mapping.Handle == 0) continue;
    const auto page = Pages(mapping.Handle)->begin() + mapping.Page * PageSize;
    std::copy_n(page, PageSize, machine_.Memory.Bytes(FramePage(physical), PageSize).begin());
  }
}

// The handle is written only on success. The request is measured against the total before the free
// pages: 300 pages give MoreThanThereAre whatever is free, while 200 with 100 free give
// MoreThanAreFree.
uint8_t EmsDriver::Allocate(uint16_t pages, uint16_t& handle) {
  if (pages == 0) return ems_status::ZeroPages;
  if (pages > TotalPages) return ems_status::MoreThanThereAre;
  if (pages > FreePages()) return ems_status::MoreThanAreFree;
  const auto free =
      std::find_if(handles_.begin() + 1, handles_.end(), [](const auto& storage) { return !storage; });
  if (free == handles_.end()) return ems_status::OutOfHandles;
  free->emplace(size_t{pages} * PageSize);
  handle = static_cast<uint16_t>(free - handles_.begin());
  return 0;
}

uint8_t EmsDriver::Release(uint16_t handle) {
  if (handle == 0 || Pages(handle) == nullptr) return ems_status::InvalidHandle;
  // The frame is not saved first, since the pages go away with the handle. Clearing the mappings
  // before the storage keeps SaveFrame from reaching for a handle that is gone.
  for (Mapping& mapping : frame_) {
    if (mapping.Handle == handle) mapping = {};
  }
  handles_[handle].reset();
  return 0;
}

uint8_t EmsDriver::Resize(uint16_t handle, uint16_t pages) {
  std::vector<uint8_t>* storage = Pages(handle);
  if (storage == nullptr) return ems_status::InvalidHandle;
  const uint16_t current = static_cast<uint16_t>(storage->size() / PageSize);
  if (pages > TotalPages) return ems_status::MoreThanThereAre;
  // Only growth needs free pages: going from 10 to 14 asks for 4.
  if (pages > current && pages - current > FreePages()) return ems_status::MoreThanAreFree;
  // Saving has to come before the vector shrinks, while each mapping still points inside it.
  // Mappings past the new end are dropped afterwards.
  SaveFrame();
  storage->resize(size_t{pages} * PageSize);
  for (Mapping& mapping : frame_) {
    if (mapping.Handle == handle && mapping.Page >= pages) mapping = {};
  }
  return 0;
}

uint8_t EmsDriver::Map(uint8_t physical_page, uint16_t logical_page, uint16_t handle) {
  if (Pages(handle) == nullptr) return ems_status::InvalidHandle;
  if (physical_page >= FramePages) return ems_status::PhysicalPageOutOfRange;
  // FFFFh skips the range test, but the handle must be valid even for unmapping.
  if (logical_page != Unmap && logical_page >= *PagesOf(handle)) return ems_status::LogicalPageOutOfRange;
  // The old table is still needed to bring the frame's bytes home; saved after the change, they
  // would land in the newly mapped page. An unmapped slot is not loaded and keeps its last bytes.
  SaveFrame();
  frame_[physical_page] = logical_page == Unmap ? Mapping{} : Mapping{handle, logical_page};
  LoadFrame();
  return 0;
}

// Hands out a view of the memory itself, which MoveRegion then reads or writes. The 32-bit sums
// cannot overflow because MoveRegion has limited the length to 1 MB before.
uint8_t EmsDriver::RegionBytes(const EmsRegion::Side& side, uint32_t length, std::span<uint8_t>& bytes) {
  if (side.Type == 0) {
    const uint32_t linear = FarPtr{side.SegmentOrPage, side.Offset}.Linear();
    if (linear + length > RealMemory::Size) return ems_status::RegionPastMegabyte;
    bytes = machine_.Memory.Bytes(FarPtr::FromLinear(linear), length);
    return 0;
  }
  if (side.Type != 1) return ems_status::InvalidMemoryType;
  std::vector<uint8_t>* pages = Pages(side.Handle);
  if (pages == nullptr) return ems_status::InvalidHandle;
  if (side.Offset >= PageSize) return ems_status::OffsetOutOfRange;
  // A region may run across page ends up to the end of the handle: logical page 2 with offset 100h
  // starts at 2 * 16384 + 256 = 33024.
  const uint32_t start = side.SegmentOrPage * PageSize + side.Offset;
  if (side.SegmentOrPage >= pages->size() / PageSize) return ems_status::LogicalPageOutOfRange;
  if (start + length > pages->size()) return ems_status::RegionPastHandle;
  bytes = std::span(*pages).subspan(start, length);
  return 0;
}

uint8_t EmsDriver::MoveRegion(const EmsRegion& region, bool exchange) {
  if (region.Length > MostRegion) return ems_status::RegionTooLong;
  // A region may lie in mapped pages whose newest bytes are still in the frame, so they go back
  // before anything is copied.
  SaveFrame();
  std::span<uint8_t> source;
  std::span<uint8_t> destination;
  if (const uint8_t status = RegionBytes(region.Source, region.Length, source)) return status;
  if (const uint8_t status = RegionBytes(region.Destination, region.Length, destination)) return status;
  if (exchange) {
    std::vector<uint8_t> kept(source.begin(), source.end());
    std::memmove(source.data(), destination.data(), region.Length);
    std::ranges::copy(kept, destination.begin());
  } else if (region.Length > 0) {
    // memmove, since the two sides may overlap, for example within one handle.
    std::memmove(destination.data(), source.data(), region.Length);
  }
  // What went into the frame belongs to its pages; what went into pages shows in the frame.
  const auto touches_frame = [&](const EmsRegion::Side& side) {
    if (side.Type != 0) return false;
    const uint32_t linear = FarPtr{side.SegmentOrPage, side.Offset}.Linear();
    const uint32_t frame = FramePage(0).Linear();
    // Both ranges are half open, so a region that ends just before the frame's first byte does not
    // touch it.
    return linear < frame + FramePages * PageSize && linear + region.Length > frame;
  };
  // Saving after a write to pages alone would put the frame's old bytes over the new ones; not
  // saving after a write to the frame would let LoadFrame undo it.
  if (touches_frame(region.Destination) || (exchange && touches_frame(region.Source))) SaveFrame();
  LoadFrame();
  machine_.CatchUp();
  return 0;
}

void EmsDriver::Call(RegisterSet& regs) {
  const auto status = [&](uint8_t code) { regs.SetAH(code); };
  switch (regs.AH()) {
    case 0x40: return status(0);
    case 0x41: regs.BX = EmsFrameSegment; return status(0);
    case 0x42:
      regs.BX = FreePages();
      regs.DX = TotalPages;
      return status(0);
    case 0x43: {
      uint16_t handle = 0;
      const uint8_t code = Allocate(regs.BX, handle);
      if (code == 0) regs.DX = handle;
      return status(code);
    }
    case 0x44: return status(Map(regs.AL(), regs.BX, regs.DX));
    case 0x45: return status(Release(regs.DX));
    case 0x46: regs.SetAL(Version40); return status(0);
    case 0x4B:
      // The system's handle 0 counts as in use, so a new driver answers 1.
      regs.BX = static_cast<uint16_t>(
          HandleCount - std::ranges::count_if(handles_, [](const auto& storage) { return !storage; }));
      return status(0);
    case 0x4C: {
      const std::optional<uint16_t> pages = PagesOf(regs.DX);
      if (!pages) return status(ems_status::InvalidHandle);
      regs.BX = *pages;
      return status(0);
    }
    case 0x51: {
      const uint8_t code = Resize(regs.DX, regs.BX);
      // BX tells the size that the handle has now, so a refused resize reports the old count; for
      // an unknown handle BX stays as it was.
      if (const std::optional<uint16_t> pages = PagesOf(regs.DX)) regs.BX = *pages;
      return status(code);
    }
    case 0x57:
      if (regs.AL() > 1) return status(ems_status::InvalidSubfunction);
      return status(MoveRegion(EmsRegion::Read(machine_.Memory, {regs.DS, regs.SI}), regs.AL() == 1));
    default: return status(ems_status::UndefinedFunction);
  }
}

}  // namespace sonvexa
