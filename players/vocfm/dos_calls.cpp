#include "players/vocfm/dos_calls.h"

#include "platform/pc/bits.h"

namespace sonvexa::vocfm {
namespace {

constexpr uint8_t DosVector = 0x21;

namespace function {
constexpr uint16_t Create = 0x3C00;
constexpr uint16_t OpenForReading = 0x3D00;
constexpr uint16_t Close = 0x3E00;
constexpr uint16_t Read = 0x3F00;
constexpr uint16_t SeekFromStart = 0x4200;
constexpr uint16_t SeekFromEnd = 0x4202;
constexpr uint16_t Allocate = 0x4800;
constexpr uint16_t FindFirst = 0x4E00;
}  // namespace function

}  // namespace

void DosCalls::DosCall(const RegisterRecord& in, RegisterRecord& out) {
  RegisterSet regs{.AX = in.AX,
                   .BX = in.BX,
                   .CX = in.CX,
                   .DX = in.DX,
                   .BP = in.BP,
                   .SI = in.SI,
                   .DI = in.DI,
                   .DS = in.DS,
                   .ES = in.ES};
  machine_.Interrupt(DosVector, regs);
  out = {.AX = regs.AX,
         .BX = regs.BX,
         .CX = regs.CX,
         .DX = regs.DX,
         .BP = regs.BP,
         .SI = regs.SI,
         .DI = regs.DI,
         .FLAGS = regs.Flags,
         .DS = regs.DS,
         .ES = regs.ES};
}

bool DosCalls::PassName(std::string_view name) {
  if (name.size() >= NameSize) return false;
  machine_.Memory.SetText(names_, name);
  machine_.Memory.SetByte(names_ + name.size(), 0);
  in_.DS = names_.Segment;
  in_.DX = names_.Offset;
  return true;
}

uint16_t DosCalls::DosAllocate(uint16_t paragraphs) {
  in_ = {.AX = function::Allocate, .BX = paragraphs};
  DosCall(in_, out_);
  return out_.Carry() ? 0 : out_.AX;
}

void DosCalls::DosCloseFile(uint16_t handle) {
  in_ = {.AX = function::Close, .BX = handle};
  DosCall(in_, out_);
}

uint16_t DosCalls::DosOpenFile(std::string_view name) {
  in_ = {.AX = function::OpenForReading};
  if (!PassName(name)) return 0;
  DosCall(in_, out_);
  return out_.Carry() ? 0 : out_.AX;
}

uint16_t DosCalls::DosCreateFile(std::string_view name) {
  in_ = {.AX = function::Create, .CX = ArchiveAttribute};
  if (!PassName(name)) return 0;
  DosCall(in_, out_);
  return out_.Carry() ? 0 : out_.AX;
}

int DosCalls::DosReadHuge(uint16_t handle, uint16_t& offset, uint16_t& segment, uint32_t& count) {
  read_failed_ = 0;
  while (count != 0) {
    segment = NormalizeSegment(segment, offset);
    offset = NormalizeOffset(offset);
    const uint16_t piece = static_cast<uint16_t>(count > ReadPiece ? ReadPiece : count);
    in_ = {.AX = function::Read, .BX = handle, .CX = piece, .DX = offset, .DS = segment};
    DosCall(in_, out_);
    if (out_.Carry() || out_.AX < piece) {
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
  in_ = {.AX = function::FindFirst, .CX = ArchiveAttribute};
  if (!PassName(name)) return 0;
  DosCall(in_, out_);
  return out_.Carry() ? 0 : 1;
}

uint32_t DosCalls::DosFileSize(uint16_t handle) {
  in_ = {.AX = function::SeekFromEnd, .BX = handle};
  DosCall(in_, out_);
  const uint32_t size = out_.Carry() ? 0 : MakeLong(out_.DX, out_.AX);
  in_ = {.AX = function::SeekFromStart, .BX = handle};
  DosCall(in_, out_);
  return size;
}

}  // namespace sonvexa::vocfm
