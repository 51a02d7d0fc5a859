/*
 * Wraps DOS and BIOS services for a program: paths, drives, country data and the ways to end.
 * FloppyCount and GetCountry, and ErrorText through it, overwrite the shared DosUtilRegs, so a
 * caller must take what it needs from there before calling them.
 */
#include "toolbox/dos_util.h"

#include <algorithm>
#include <utility>

#include "platform/pc/byte_view.h"
#include "platform/pc/machine.h"
#include "platform/runtime/paths.h"
#include "toolbox/error_text.h"
#include "toolbox/int_call.h"
#include "toolbox/str_util.h"

namespace sonvexa {
namespace {

constexpr char Bell = '\x07';
constexpr int FloppyBits = 6;

constexpr uint16_t GetVersionFunction = 0x3000;
constexpr uint16_t GetCountryFunction = 0x3800;
constexpr uint8_t LongCountryCode = 0xFF;
constexpr uint8_t FirstCountryDos = 3;

}  // namespace

std::string AddBackslash(std::string_view path) {
  path = path.substr(0, MostDosPathLength);
  if (path.empty() || path.back() == '\\') return std::string(path);
  return Cut(std::string(path) + '\\', MostDosPathLength);
}

std::string ExtractDir(std::string_view path) { return Split(path).Dir; }
std::string ExtractName(std::string_view path) { return Split(path).Name; }
std::string ExtractExt(std::string_view path) { return Split(path).Ext; }

// For C:\MODS\SONG.TAR.MOD this gives SONG.TAR, since the extension ends at the second dot.
std::string ExtractNameExt(std::string_view path) {
  const SplitPath split = Split(path);
  return split.Name + split.Ext;
}

DosUtil::DosUtil(Runtime& runtime) : runtime_(runtime) {
  Machine& machine = runtime_.Machine;
  const FarPtr bios_break = machine.Vector(BiosBreakVector);
  const FarPtr dos_break = machine.Vector(DosBreakVector);
  // The vectors are captured by value, as they were at construction, but the machine by reference,
  // so it must outlive the exit chain.
  runtime_.Exits.Add([&machine, bios_break, dos_break] {
    machine.SetVector(BiosBreakVector, bios_break);
    machine.SetVector(DosBreakVector, dos_break);
  });
  // Comes after the Add, so that the saved depth includes the procedure above and RestoreExitProc
  // keeps it.
  SaveExitProc();
}

void DosUtil::Fatal(std::string_view msg, uint8_t code) {
  std::string text = std::string(msg) + '\n';
  if (code != 0) text += Bell;
  runtime_.Dos.Write(Dos::StdOut, AsBytes(text));
  // Emptied before Halt, so the Ctrl-Break vectors are not put back on this way out either.
  runtime_.Exits.Clear();
  Halt(code);
}

void DosUtil::ChangeDir(std::string_view path) {
  path = path.substr(0, MostDosPathLength);
  Dos& dos = runtime_.Dos;
  // Remembered because the drive changes first: if the directory then fails, the old drive is
  // selected again.
  const int drive = dos.CurrentDrive();
  if (HasDrive(path) && dos.SetCurrentDrive(UpperChar(path[0]) - 'A') != DosError::None) return;
  // A bare "D:" only selects the drive and leaves its current directory alone.
  if (path.size() == 2 && HasDrive(path)) return;
  if (dos.ChangeDirectory(path) != DosError::None) dos.SetCurrentDrive(drive);
}

std::string DosUtil::GetCurrentDir() {
  const Dos& dos = runtime_.Dos;
  const DosResult<std::string> dir = dos.CurrentDirectory(dos.CurrentDrive());
  return Cut(std::string{DriveLetter(dos.CurrentDrive()), ':'} + (dir.Value.empty() ? "\\" : dir.Value),
             MostDosPathLength);
}

bool DosUtil::IsDirectory(std::string_view path) {
  const DosResult<uint8_t> attributes = runtime_.Dos.Attributes(path.substr(0, MostDosPathLength));
  return attributes.Ok() && IsDirAttr(attributes.Value);
}

uint8_t DosUtil::FloppyCount() {
  DosUtilRegs = {};
  CallInterrupt(runtime_.Machine, EquipmentVector, DosUtilRegs);
  // Bits 6 and 7 hold the number of drives less one: 0041h has 1 there and gives 2.
  return static_cast<uint8_t>(Bits(DosUtilRegs.AX, FloppyBits, 2) + 1);
}

std::string DosUtil::ErrorText(uint8_t code) {
  CountryRecord country;
  // If GetCountry gives up early, the code stays 0 and the text is English.
  GetCountry(0, country);
  const bool italian = country.Code == ItalyCountryCode && !ForceEnglish;
  return std::string(ErrorMessage(code, italian ? MessageLanguage::Italian : MessageLanguage::English));
}

void DosUtil::GetCountry(uint16_t code, CountryRecord& info) {
  DosUtilRegs = {.AX = GetVersionFunction};
  CallDos(runtime_.Machine, DosUtilRegs);
  if (DosUtilRegs.AL() < FirstCountryDos) return;

  // DOS writes the block into real memory, so it goes through a block of the heap.
  HeapManager& heap = runtime_.Heap;
  RealMemory& memory = runtime_.Machine.Memory;
  const FarPtr block = heap.TryGetMem(CountryBlockSize);
  if (!block) return;
  // Filled with the caller's bytes first, so that copying back after a call that wrote nothing
  // changes nothing.
  memory.SetText(block, AsText(info.Block));
  DosUtilRegs = {.AX = GetCountryFunction, .DX = block.Offset, .DS = block.Segment};
  // Code 39 goes in AL as it is; 351 does not fit, so AL gets FFh and BX carries it. Code 0 leaves
  // AL at 0, the current country.
  if (code >= 1 && code <= UINT8_MAX) {
    DosUtilRegs.SetAL(static_cast<uint8_t>(code));
    DosUtilRegs.BX = code;
  } else if (code > UINT8_MAX) {
    DosUtilRegs.SetAL(LongCountryCode);
    DosUtilRegs.BX = code;
  }
  CallDos(runtime_.Machine, DosUtilRegs);
  const std::span<const uint8_t> answer = std::as_const(memory).Bytes(block, CountryBlockSize);
  std::copy(answer.begin(), answer.end(), info.Block.begin());
  heap.FreeMem(block, CountryBlockSize);

  // DOS reports the country in BX, which is how a request with code 0 learns the actual one.
  info.Code = DosUtilRegs.BX;
  if (const std::optional<std::string_view> name = CountryName(info.Code)) {
    info.Name = Cut(*name, MostCountryNameLength);
  }
}

void DosUtil::SaveExitProc() { base_exit_depth_ = runtime_.Exits.Depth(); }

void DosUtil::RestoreExitProc() { runtime_.Exits.DropAfter(base_exit_depth_); }

void DosUtil::QuitProgram() {
  RestoreExitProc();
  Halt(0);
}

}  // namespace sonvexa
