// The player's way to DOS: interrupt 21h with a record of register values, and the few services built
// on it. Each service reports failure as 0, never as a message.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/pc/machine.h"

namespace sonvexa::vocfm {

// Ten words in the order AX, BX, CX, DX, BP, SI, DI, FLAGS, DS, ES.
struct RegisterRecord {
  uint16_t AX = 0, BX = 0, CX = 0, DX = 0, BP = 0, SI = 0, DI = 0, FLAGS = 0, DS = 0, ES = 0;

  bool Carry() const { return (FLAGS & 1) != 0; }
};

// segment + offset / 16, and offset AND 0Fh: the same byte, with an offset below 16.
constexpr uint16_t NormalizeSegment(uint16_t segment, uint16_t offset) {
  return static_cast<uint16_t>(segment + offset / ParagraphSize);
}
constexpr uint16_t NormalizeOffset(uint16_t offset) { return offset & 0x0F; }

class DosCalls {
 public:
  static constexpr uint32_t ReadPiece = 16384;
  static constexpr uint8_t ArchiveAttribute = 0x20;

  // `names` is real memory of at least NameSize bytes in which file names are passed to DOS.
  static constexpr size_t NameSize = 256;
  DosCalls(Machine& machine, FarPtr names) : machine_(machine), names_(names) {}

  // Loads every register but FLAGS from `in`, calls DOS and stores all ten into `out`.
  void DosCall(const RegisterRecord& in, RegisterRecord& out);

  // The segment of a new block of `paragraphs`, or 0.
  uint16_t DosAllocate(uint16_t paragraphs);
  void DosCloseFile(uint16_t handle);
  // A handle, or 0 (no opened file has handle 0).
  uint16_t DosOpenFile(std::string_view name);
  // Creates the file empty with the archive attribute, or cuts an existing one to 0 bytes.
  uint16_t DosCreateFile(std::string_view name);
  // Reads `count` bytes to segment:offset in pieces of at most 16 KB, each to a normalised address;
  // all three arguments follow the read. 1 when every byte came, else 0.
  int DosReadHuge(uint16_t handle, uint16_t& offset, uint16_t& segment, uint32_t& count);
  // 1 when a file matches the name.
  int DosFindFirst(std::string_view name);
  // The file's length, 0 when it cannot be had; the handle is left at the file's start.
  uint32_t DosFileSize(uint16_t handle);

 private:
  // Calls DOS with `in` through the service's own records; false when DOS sets the carry.
  bool Call(const RegisterRecord& in);
  // The same with the name passed zero-terminated in DS:DX; false also when it does not fit.
  bool CallWithName(RegisterRecord in, std::string_view name);

  Machine& machine_;
  FarPtr names_;
  RegisterRecord in_, out_;
  uint16_t read_failed_ = 0;
};

}  // namespace sonvexa::vocfm
