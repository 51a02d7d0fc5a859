/*
 * Serves a program's extended memory calls from host memory. The program asks int 2Fh for the
 * entry point, which Multiplex answers, and then calls that entry, where Call picks a service by
 * AH and turns its outcome into registers. The services share one table of slots: a filled slot is
 * an allocated block, and its position gives the handle. Each typed service checks its arguments
 * before it changes a block, so a returned error code means that the blocks are as they were.
 */
#include "platform/dos/xms_driver.h"

#include <algorithm>
#include <cstring>

namespace sonvexa {
namespace {

constexpr uint32_t Kilobyte = 1024;
constexpr uint8_t MultiplexVector = 0x2F;
constexpr uint16_t InstalledCheck = 0x4300;
constexpr uint16_t EntryQuery = 0x4310;
constexpr uint8_t Installed = 0x80;

}  // namespace

// The record is packed into 16 bytes while the struct has padding, so the fields are read one by
// one and not copied as a whole.
XmsMove XmsMove::Read(const RealMemory& memory, FarPtr at) {
  return {.Length = memory.Long(at),
          .SourceHandle = memory.Word(at + 4),
          .SourceOffset = memory.Long(at + 6),
          .DestinationHandle = memory.Word(at + 10),
          .DestinationOffset = memory.Long(at + 12)};
}

// Members are built in the order of their declaration, so int 2Fh is hooked only once the entry
// has an address. Both callbacks hold this, so the driver must stay where it was built.
XmsDriver::XmsDriver(Machine& machine)
    : machine_(machine),
      entry_(machine.Routines, [this](RegisterSet& regs) { Call(regs); }),
      multiplex_(machine, MultiplexVector, [this](RegisterSet& regs) { Multiplex(regs); }) {}

void XmsDriver::Multiplex(RegisterSet& regs) {
  if (regs.AX == InstalledCheck) {
    regs.SetAL(Installed);
  } else if (regs.AX == EntryQuery) {
    regs.ES = entry_.Address().Segment;
    regs.BX = entry_.Address().Offset;
  } else {
    // Other programs share this interrupt, so calls that are not for XMS go on to the handler
    // before.
    machine_.Routines.Call(multiplex_.Previous(), regs);
  }
}

std::vector<uint8_t>* XmsDriver::Block(uint16_t handle) {
  if (handle == 0 || handle > blocks_.size() || !blocks_[handle - 1]) return nullptr;
  return &*blocks_[handle - 1];
}

std::optional<uint16_t> XmsDriver::SizeOf(uint16_t handle) const {
  if (handle == 0 || handle > blocks_.size() || !blocks_[handle - 1]) return std::nullopt;
  return static_cast<uint16_t>(blocks_[handle - 1]->size() / Kilobyte);
}

uint16_t XmsDriver::FreeKilobytes() const {
  uint32_t used = 0;
  // Blocks are sized in whole kilobytes, so the division loses nothing. An empty block adds 0 here
  // but still takes up a handle.
  for (const auto& block : blocks_) used += block ? static_cast<uint32_t>(block->size() / Kilobyte) : 0;
  return static_cast<uint16_t>(TotalKilobytes - used);
}

size_t XmsDriver::FreeHandles() const {
  return std::ranges::count_if(blocks_, [](const auto& slot) { return !slot; });
}

uint8_t XmsDriver::Allocate(uint16_t kilobytes, uint16_t& handle) {
  if (kilobytes > FreeKilobytes()) return xms_error::OutOfMemory;
  const auto free = std::ranges::find_if(blocks_, [](const auto& slot) { return !slot; });
  if (free == blocks_.end()) return xms_error::OutOfHandles;
  free->emplace(size_t{kilobytes} * Kilobyte);
  // Slot 0 becomes handle 1, which keeps 0 free to mean conventional memory in a move.
  handle = static_cast<uint16_t>(free - blocks_.begin() + 1);
  return 0;
}

uint8_t XmsDriver::Free(uint16_t handle) {
  if (Block(handle) == nullptr) return xms_error::InvalidHandle;
  // The slot is emptied, not erased, so the other handles keep their numbers; a later Allocate may
  // give this one out again.
  blocks_[handle - 1].reset();
  return 0;
}

uint8_t XmsDriver::Resize(uint16_t handle, uint16_t kilobytes) {
  std::vector<uint8_t>* block = Block(handle);
  if (block == nullptr) return xms_error::InvalidHandle;
  const uint32_t current = static_cast<uint32_t>(block->size() / Kilobyte);
  // Only the growth must fit: with 50 KB free, a block of 100 KB may become 150 KB but not 151.
  // Shrinking needs no room.
  if (kilobytes > current && kilobytes - current > FreeKilobytes()) return xms_error::OutOfMemory;
  block->resize(size_t{kilobytes} * Kilobyte);
  return 0;
}

uint8_t XmsDriver::Move(const XmsMove& move) {
  if (move.Length % 2 != 0) return xms_error::InvalidLength;
  // A side as bytes: a block's, or conventional memory from a segment:offset.
  const auto side = [&](uint16_t handle, uint32_t offset, uint8_t bad_handle, uint8_t bad_offset,
                        std::span<uint8_t>& bytes) -> uint8_t {
    if (handle == 0) {
      // The offset holds the segment in its high word: 12340010h is 1234:0010, linear 12350h.
      const uint32_t linear = FarPtr{HighWord(offset), LowWord(offset)}.Linear();
      if (linear + move.Length > RealMemory::Size) return bad_offset;
      bytes = machine_.Memory.Bytes(FarPtr::FromLinear(linear), move.Length);
      return 0;
    }
    std::vector<uint8_t>* block = Block(handle);
    if (block == nullptr) return bad_handle;
    // This check comes first so that the subtraction below can't wrap. In a 64 KB block, offset
    // 65534 leaves 2 bytes, so a length of 4 is an invalid length, not an invalid offset.
    if (offset > block->size()) return bad_offset;
    if (move.Length > block->size() - offset) return xms_error::InvalidLength;
    bytes = std::span(*block).subspan(offset, move.Length);
    return 0;
  };
  std::span<uint8_t> source;
  std::span<uint8_t> destination;
  if (const uint8_t error = side(move.SourceHandle, move.SourceOffset, xms_error::InvalidSourceHandle,
                                 xms_error::InvalidSourceOffset, source)) {
    return error;
  }
  if (const uint8_t error =
          side(move.DestinationHandle, move.DestinationOffset, xms_error::InvalidDestinationHandle,
               xms_error::InvalidDestinationOffset, destination)) {
    return error;
  }
  // Both sides may lie in one block and overlap, which memmove allows and memcpy does not.
  if (move.Length > 0) std::memmove(destination.data(), source.data(), move.Length);
  // A long copy lets the interrupts in, as a driver that copies in pieces does.
  machine_.CatchUp();
  return 0;
}

void XmsDriver::Call(RegisterSet& regs) {
  const auto finish = [&](uint8_t error) {
    regs.AX = error == 0 ? 1 : 0;
    if (error != 0) regs.BX = MakeWord(regs.BH(), error);
  };
  switch (regs.AH()) {
    case 0x00:
      regs.AX = Version;
      regs.BX = Revision;
      regs.DX = 0;
      return;
    case 0x08:
      regs.AX = LargestFreeKilobytes();
      regs.DX = FreeKilobytes();
      regs.BX = MakeWord(regs.BH(), 0);
      return;
    case 0x09: {
      uint16_t handle = 0;
      const uint8_t error = Allocate(regs.DX, handle);
      finish(error);
      if (error == 0) regs.DX = handle;
      return;
    }
    case 0x0A: return finish(Free(regs.DX));
    case 0x0B: return finish(Move(XmsMove::Read(machine_.Memory, {regs.DS, regs.SI})));
    case 0x0E: {
      const std::optional<uint16_t> size = SizeOf(regs.DX);
      if (!size) return finish(xms_error::InvalidHandle);
      regs.AX = 1;
      // Blocks have no locks here, so the lock count in BH is 0.
      regs.BX = MakeWord(0, static_cast<uint8_t>(FreeHandles()));
      regs.DX = *size;
      return;
    }
    case 0x0F: return finish(Resize(regs.DX, regs.BX));
    default: return finish(xms_error::NotImplemented);
  }
}

}  // namespace sonvexa
