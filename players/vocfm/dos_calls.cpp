/*
 * Wraps DOS interrupt 21h in a few file and memory services. Each service fills a register record;
 * Call sends it and reads the carry flag to tell success from failure. The answer stays in out_,
 * which the next call overwrites, so a service must take its result from there first. File names
 * all pass through the one buffer at names_.
 */
#include "players/vocfm/dos_calls.h"

#include <array>
#include <utility>

#include "platform/pc/bits.h"

namespace sonvexa::vocfm {
namespace {

constexpr uint8_t DosVector = 0x21;

namespace function {
// The high byte is the function number for AH. The low byte goes to AL: read-only access for
// opening, the start or the end of the file for seeking.
constexpr uint16_t Create = 0x3C00;
constexpr uint16_t OpenForReading = 0x3D00;
constexpr uint16_t Close = 0x3E00;
constexpr uint16_t Read = 0x3F00;
constexpr uint16_t SeekFromStart = 0x4200;
constexpr uint16_t SeekFromEnd = 0x4202;
constexpr uint16_t Allocate = 0x4800;
constexpr uint16_t FindFirst = 0x4E00;
}  // namespace function

// The registers that DOS takes from a record: all but FLAGS, which only comes back.
using RegisterPair = std::pair<uint16_t RegisterRecord::*, uint16_t RegisterSet::*>;
constexpr std::array<RegisterPair, 9> SharedRegisters{{
    {&RegisterRecord::AX, &RegisterSet::AX},
    {&RegisterRecord::BX, &RegisterSet::BX},
    {&RegisterRecord::CX, &RegisterSet::CX},
    {&RegisterRecord::DX, &RegisterSet::DX},
    {&RegisterRecord::BP, &RegisterSet::BP},
    {&RegisterRecord::SI, &RegisterSet::SI},
    {&RegisterRecord::DI, &RegisterSet::DI},
    {&RegisterRecord::DS, &RegisterSet::DS},
    {&RegisterRecord::ES, &RegisterSet::ES},
}};

}  // namespace

void DosCalls::DosCall(const RegisterRecord& in, RegisterRecord& out) {
  RegisterSet regs;
  for (const auto& [record, set] : SharedRegisters) regs.*set = in.*record;
  machine_.Interrupt(DosVector, regs);
  for (const auto& [record, set] : SharedRegisters) out.*record = regs.*set;
  out.FLAGS = regs.Flags;
}

bool DosCalls::Call(const RegisterRecord& in) {
  in_ = in;
  DosCall(in_, out_);
  return !out_.Carry();
}

// A name may have at most 255 characters, as the closing zero needs a byte too; a longer one is
// refused without calling DOS.
bool DosCalls::CallWithName(RegisterRecord in, std::string_view name) {
  if (name.size() >= NameSize) return false;
  machine_.Memory.SetText(names_, name);
  machine_.Memory.SetByte(names_ + name.size(), 0);
  in.DS = names_.Segment;
  in.DX = names_.Offset;
  return Call(in);
}

uint16_t DosCalls::DosAllocate(uint16_t paragraphs) {
  // After a failure AX holds an error code, so it counts as a segment only when the carry is
  // clear.
  return Call({.AX = function::Allocate, .BX = paragraphs}) ? out_.AX : 0;
}

void DosCalls::DosCloseFile(uint16_t handle) { Call({.AX = function::Close, .BX = handle}); }

uint16_t DosCalls::DosOpenFile(std::string_view name) {
  return CallWithName({.AX = function::OpenForReading}, name) ? out_.AX : 0;
}

uint16_t DosCalls::DosCreateFile(std::string_view name) {
  return CallWithName({.AX = function::Create, .CX = ArchiveAttribute}, name) ? out_.AX : 0;
}

// 40,000 bytes come as 16,384, 16,384 and 7,232. A short read is a failure too, and count ends at
// 0 either way, so only the result tells them apart.
int DosCalls::DosReadHuge(uint16_t handle, uint16_t& offset, uint16_t& segment, uint32_t& count) {
  read_failed_ = 0;
  while (count != 0) {
    // Normalising before each piece keeps it from running past the end of its segment: 2000h:4005h
    // becomes 2400h:0005h.
    segment = NormalizeSegment(segment, offset);
    offset = NormalizeOffset(offset);
    const uint16_t piece = static_cast<uint16_t>(count > ReadPiece ? ReadPiece : count);
    if (!Call({.AX = function::Read, .BX = handle, .CX = piece, .DX = offset, .DS = segment}) ||
        out_.AX < piece) {
      count = 0;
      read_failed_ = 1;
    } else {
      offset = static_cast<uint16_t>(offset + out_.AX);
      count -= out_.AX;
    }
  }
  return read_failed_ == 0 ? 1 : 0;
}

int DosCalls::DosFindFirst(std::string_view name) {
  return CallWithName({.AX = function::FindFirst, .CX = ArchiveAttribute}, name) ? 1 : 0;
}

uint32_t DosCalls::DosFileSize(uint16_t handle) {
  // A seek of 0 bytes from the end returns the length in DX:AX. It is saved before the seek back
  // to the start overwrites out_.
  const uint32_t size = Call({.AX = function::SeekFromEnd, .BX = handle}) ? MakeLong(out_.DX, out_.AX) : 0;
  Call({.AX = function::SeekFromStart, .BX = handle});
  return size;
}

}  // namespace sonvexa::vocfm
