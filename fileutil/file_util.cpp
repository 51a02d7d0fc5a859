/*
 * Offers file queries, deletion, copying and handle calls on top of the DOS layer. The queries
 * answer failure with an empty text, false or 0, while the file operations report through an error
 * byte in which 0 means success. CopyFiles and DeleteFiles walk a mask and stop at the first file
 * that fails, leaving earlier ones done. DosCreate and DosErase instead share the DosName and
 * DosRegs members, which each call overwrites, so results must be read before the next one.
 */
#include "fileutil/file_util.h"

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/pc/byte_view.h"
#include "platform/runtime/paths.h"
#include "toolbox/str_util.h"

namespace sonvexa {
namespace {

constexpr uint8_t AnyAttribute = 0x3F;
constexpr uint8_t OrdinaryFiles = 0x20;
constexpr uint8_t AllFiles = 0x27;  // hidden and system too
constexpr uint8_t PlainAttribute = 0x20;
constexpr size_t CopyBlock = 5120;

uint8_t LowByte(DosError error) { return static_cast<uint8_t>(Code(error)); }

// Errors without a wording of their own appear as their decimal code.
std::string ReportText(DosError error) {
  switch (error) {
    case DosError::FileNotFound: return "file not found";
    case DosError::PathNotFound: return "dir not found";
    case DosError::TooManyOpenFiles: return "too many open files";
    case DosError::AccessDenied: return "access denied";
    default: return IntToStr(Code(error));
  }
}

}  // namespace

std::string CharStr(uint8_t count, char ch) { return std::string(count, ch); }

std::string ZeroPadNumber(int32_t value, uint8_t width) { return IntToStrZ(value, width); }

FileUtil::FileUtil(Runtime& runtime, DosUtil& dos_util) : dos_util_(dos_util), dos_(runtime.Dos) {
  // This handle stays open for the life of the object; the destructor closes it unless it is
  // FailedHandle.
  const DosResult<uint16_t> nul = dos_.Open("NUL", OpenAccess::Read);
  if (nul.Ok()) NulHandle = nul.Value;
}

FileUtil::~FileUtil() {
  if (NulHandle != FailedHandle) dos_.Close(NulHandle);
}

bool FileUtil::FileExists(std::string_view name) {
  name = name.substr(0, MostDosPathLength);
  SearchRecord record;
  if (dos_.FindFirst(name, 0, record) == DosError::None) return true;
  // A name with a drive or a leading backslash already says where to look; other names get a
  // second try with the current directory spelled out.
  if (HasDrive(name) || name.starts_with('\\')) return false;
  return dos_.FindFirst(AddBackslash(dos_util_.GetCurrentDir()) + std::string(name), 0, record) ==
         DosError::None;
}

std::string FileUtil::FileTimeText(std::string_view name) {
  SearchRecord record;
  if (dos_.FindFirst(name, AnyAttribute, record) != DosError::None) return {};
  return ZeroPadNumber(record.Time.Hour(), 2) + ":" + ZeroPadNumber(record.Time.Minute(), 2) + ":" +
         ZeroPadNumber(record.Time.Second(), 2);
}

std::string FileUtil::FileDateText(std::string_view name) {
  SearchRecord record;
  if (dos_.FindFirst(name, AnyAttribute, record) != DosError::None) return {};
  return ZeroPadNumber(record.Time.Day(), 2) + "/" + ZeroPadNumber(record.Time.Month(), 2) + "/" +
         IntToStr(record.Time.Year());
}

std::string FileUtil::FileSizeText(std::string_view name) {
  SearchRecord record;
  if (dos_.FindFirst(name, AnyAttribute, record) != DosError::None) return {};
  // Unsigned: a host file may be larger than 2 GB.
  return IsDirAttr(record.Attr) ? "<DIR>" : std::to_string(record.Size);
}

uint32_t FileUtil::FileSizeOf(std::string_view name) {
  SearchRecord record;
  // A missing file and an empty one both give 0.
  return dos_.FindFirst(name, 0, record) == DosError::None ? record.Size : 0;
}

void FileUtil::RenameFile(std::string_view old_name, std::string_view new_name, uint8_t& error) {
  error = LowByte(dos_.Rename(old_name.substr(0, MostDosPathLength), new_name.substr(0, MostDosPathLength)));
}

void FileUtil::DeleteFiles(std::string_view mask, uint8_t& error, uint8_t mode) {
  // An unknown mode deletes nothing and leaves error as the caller had it.
  if (mode != delete_mode::Ordinary && mode != delete_mode::All) return;
  mask = mask.substr(0, MostDosPathLength);
  SearchRecord record;
  error = LowByte(dos_.FindFirst(mask, mode == delete_mode::All ? AllFiles : OrdinaryFiles, record));
  if (error != 0) return;
  // Search records hold bare names, so the mask's directory has to be put back in front of each.
  const std::string dir = AddBackslash(ExtractDir(mask));
  do {
    const std::string name = dir + record.Name;
    // DOS refuses to erase a read-only file, so its attributes are replaced first.
    if (mode == delete_mode::All) dos_.SetAttributes(name, PlainAttribute);
    error = LowByte(dos_.Erase(name));
    // Running out of matches is the normal end and leaves error at 0; only a failed erase is
    // reported.
    if (error != 0) return;
  } while (dos_.FindNext(record) == DosError::None);
}

// Compares the host files and not the spelling, so two different paths to one file match. If
// either path can't be resolved, or the comparison fails, as it can for a destination not yet
// created, the answer is false.
bool FileUtil::SameFile(std::string_view a, std::string_view b) {
  const DosResult<std::string> first = dos_.ToHostPath(a);
  const DosResult<std::string> second = dos_.ToHostPath(b);
  if (!first.Ok() || !second.Ok()) return false;
  std::error_code ignored;
  return std::filesystem::equivalent(first.Value, second.Value, ignored);
}

void FileUtil::CopyFile(std::string_view source, std::string_view destination, uint8_t& error, uint8_t move) {
  source = source.substr(0, MostDosPathLength);
  destination = destination.substr(0, MostDosPathLength);
  const DosResult<uint8_t> attributes = dos_.Attributes(source);
  // The source is opened before anything is done to the destination, so a missing source leaves an
  // existing destination untouched.
  const DosResult<uint16_t> from = dos_.Open(source, OpenAccess::Read);
  if (!from.Ok()) {
    error = LowByte(from.Error);
    return;
  }
  // Creating the destination would empty the source before a byte of it is read.
  if (SameFile(source, destination)) {
    dos_.Close(from.Value);
    error = LowByte(DosError::AccessDenied);
    return;
  }
  dos_.SetAttributes(destination, attributes.Value);
  const DosResult<uint16_t> to = dos_.Create(destination);
  if (!to.Ok()) {
    dos_.Close(from.Value);
    error = LowByte(to.Error);
    return;
  }

  error = 0;
  // Becomes true only when a read returns no bytes, the end of the source. A file of 12000 bytes
  // takes reads of 5120, 5120 and 1760, then the empty one. A move erases the source only if this
  // still holds after closing.
  bool whole = false;
  std::vector<uint8_t> block(CopyBlock);
  while (error == 0) {
    const DosResult<size_t> read = dos_.Read(from.Value, block);
    if (!read.Ok()) {
      error = LowByte(read.Error);
      break;
    }
    if (read.Value == 0) {
      whole = true;
      break;
    }
    const DosResult<size_t> written = dos_.Write(to.Value, std::span(block).first(read.Value));
    if (!written.Ok()) {
      error = LowByte(written.Error);
    } else if (written.Value < read.Value) {
      error = static_cast<uint8_t>(io_result::DiskWriteError);
    }
  }
  dos_.Close(from.Value);
  // A close can fail too; that counts as a failed copy and keeps the source, but an earlier error
  // is not replaced.
  const DosError closed = dos_.Close(to.Value);
  if (error == 0 && closed != DosError::None) {
    error = LowByte(closed);
    whole = false;
  }
  if (move == 1 && whole) dos_.Erase(source);
}

void FileUtil::CopyFiles(std::string_view mask, std::string_view destination, uint8_t& error, uint8_t move) {
  mask = mask.substr(0, MostDosPathLength);
  error = 0;
  SearchRecord record;
  const DosError found = dos_.FindFirst(mask, AllFiles, record);
  if (found != DosError::None) {
    error = LowByte(found);
    return;
  }
  const bool onto_one_name = !ExtractName(destination).empty();
  // Moving several files onto one name would overwrite each with the next while erasing the
  // sources, so it is refused before anything is copied.
  if (onto_one_name && move == 1) {
    // Searching on with a copy leaves the first match in record for the loop below.
    SearchRecord second = record;
    if (dos_.FindNext(second) == DosError::None) {
      error = LowByte(DosError::AccessDenied);
      return;
    }
  }
  const std::string source_dir = AddBackslash(ExtractDir(mask));
  const std::string target_dir = AddBackslash(ExtractDir(destination));
  do {
    // Not cut: a directory as deep as DOS allows and a full name make 79 characters, and a shorter name
    // would be another file.
    const std::string target = onto_one_name ? std::string(destination) : target_dir + record.Name;
    CopyFile(source_dir + record.Name, target, error, move);
  } while (error == 0 && dos_.FindNext(record) == DosError::None);
}

// Cuts the name, then strips trailing blanks and control characters; the unsigned comparison keeps
// characters above 127. A name with nothing left becomes "Nul", the null device.
void FileUtil::SetDosName(std::string_view name) {
  name = name.substr(0, MostDosNameLength);
  while (!name.empty() && static_cast<uint8_t>(name.back()) <= ' ') name.remove_suffix(1);
  DosName = name.empty() ? "Nul" : std::string(name);
}

// Does nothing on success. On failure it prints a line naming DosName, so SetDosName must run
// first, then replaces AX with FailedHandle and sets carry.
void FileUtil::CheckedDosCall(DosError error) {
  if (error == DosError::None) return;
  const std::string line = " DOS error [" + ReportText(error) + "] on file [" + DosName + "] \n";
  dos_.Write(Dos::StdOut, AsBytes(line));
  DosRegs.AX = FailedHandle;
  DosRegs.SetCarry(true);
}

uint16_t FileUtil::DosCreate(std::string_view name) {
  SetDosName(name);
  DosRegs = {.AX = 0x3C00};
  const DosResult<uint16_t> handle = dos_.Create(DosName);
  DosRegs.AX = handle.Ok() ? handle.Value : Code(handle.Error);
  // Has to follow the assignment to AX: on failure it overwrites the error code there, so the
  // caller gets FailedHandle.
  CheckedDosCall(handle.Error);
  return DosRegs.AX;
}

// Unlike DosCreate it prints nothing: the error code, or the code for no error, stays in AX and
// carry tells whether it failed.
void FileUtil::DosErase(std::string_view name) {
  SetDosName(name);
  DosRegs = {.AX = 0x4100};
  const DosError error = dos_.Erase(DosName);
  DosRegs.AX = Code(error);
  DosRegs.SetCarry(error != DosError::None);
}

void FileUtil::DosCloseHandle(uint16_t handle) { dos_.Close(handle); }

// The DOS layer takes the two handles in the opposite order: source first, then the handle to
// redirect.
void FileUtil::DosForceDupHandle(uint16_t handle, uint16_t source) { dos_.ForceDuplicate(source, handle); }

uint16_t FileUtil::DosDupHandle(uint16_t handle) {
  const DosResult<uint16_t> copy = dos_.Duplicate(handle);
  // On failure the error code is returned in place of a handle; nothing is printed and DosRegs is
  // not changed.
  return copy.Ok() ? copy.Value : Code(copy.Error);
}

}  // namespace sonvexa
