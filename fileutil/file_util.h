// Small file services for the players and the launcher: number texts, a file's time, date and size as
// texts, rename, delete, copy and move by mask, a create call that reports its own failure on the
// console, an erase call, the NUL device, and the handle calls that send a child's output there. Every
// failure comes back as a code: 0, a DOS error code, or the run time's own 100 to 162.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/pc/register_set.h"
#include "platform/runtime/runtime.h"
#include "toolbox/dos_util.h"

namespace sonvexa {

// The longest name that DOS takes: a directory as deep as it goes and a full 8.3 name.
constexpr size_t MostDosNameLength = MostDosPathLength;
constexpr uint16_t FailedHandle = 0xFFFF;

std::string CharStr(uint8_t count, char ch);
// Zeros on the left up to `width`; a longer number stays whole.
std::string ZeroPadNumber(int32_t value, uint8_t width);

namespace delete_mode {
constexpr uint8_t Ordinary = 1;  // ordinary and read-only files; a read-only one stops the deletion
constexpr uint8_t All = 2;       // hidden and system files too, read-only ones included
}  // namespace delete_mode

class FileUtil {
 public:
  // Opens the NUL device.
  FileUtil(Runtime& runtime, DosUtil& dos_util);
  ~FileUtil();
  FileUtil(const FileUtil&) = delete;
  FileUtil& operator=(const FileUtil&) = delete;

  bool FileExists(std::string_view name);
  // Of the first entry that matches `name` with any attribute; empty when none does.
  std::string FileTimeText(std::string_view name);  // 09:05:00
  std::string FileDateText(std::string_view name);  // 07/03/1994
  std::string FileSizeText(std::string_view name);  // "<DIR>" for a directory
  // The size of the first ordinary or read-only file found for `name`; 0 when there is none.
  uint32_t FileSizeOf(std::string_view name);

  void RenameFile(std::string_view old_name, std::string_view new_name, uint8_t& error);
  // A mask that matches nothing gives the search's error. Any other mode deletes nothing.
  void DeleteFiles(std::string_view mask, uint8_t& error, uint8_t mode);
  void DeleteOrdinaryFiles(std::string_view mask, uint8_t& error) {
    DeleteFiles(mask, error, delete_mode::Ordinary);
  }
  // A copy onto the source itself, under any name, gives error 5 and leaves the file alone; a write
  // that takes less than it was given (a full disk) gives 101. A move erases the source only after a
  // whole copy.
  void CopyFile(std::string_view source, std::string_view destination, uint8_t& error, uint8_t move);
  // Every file that the mask matches, into a directory under its own name or onto the one file that
  // `destination` names. Moving several files onto one name gives error 5 before anything is touched.
  void CopyFiles(std::string_view mask, std::string_view destination, uint8_t& error, uint8_t move);

  // The name that the create and erase calls hand to DOS: cut to 79, without trailing blanks and
  // control characters, "Nul" when nothing is left.
  void SetDosName(std::string_view name);
  // Creates or empties a file and returns its handle; on failure writes " DOS error [...] on file
  // [...] " on the console and returns FFFFh.
  uint16_t DosCreate(std::string_view name);
  // Says nothing, also when there is nothing to erase.
  void DosErase(std::string_view name);

  void DosCloseHandle(uint16_t handle);
  // `handle` afterwards stands for the file of `source`.
  void DosForceDupHandle(uint16_t handle, uint16_t source);
  // The new handle, or DOS's error code in its place.
  uint16_t DosDupHandle(uint16_t handle);

  // The register record of the DOS calls, as they leave it: AX holds a created handle or FFFFh.
  RegisterSet DosRegs;
  std::string DosName;
  uint16_t NulHandle = FailedHandle;

 private:
  // Writes the report of a failed call on `DosName`, and marks the record failed.
  void CheckedDosCall(DosError error);
  bool SameFile(std::string_view a, std::string_view b);

  DosUtil& dos_util_;
  Dos& dos_;
};

}  // namespace sonvexa
