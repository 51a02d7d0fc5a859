// The DOS side of a program: ending it with a console message, the current directory, taking paths
// apart, attribute and directory tests, the number of diskette drives, error texts in English or
// Italian as the country asks, the country information, and the exit procedure that puts the
// Ctrl-Break vectors back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/pc/far_ptr.h"
#include "platform/pc/register_set.h"
#include "platform/runtime/runtime.h"
#include "toolbox/country.h"

namespace sonvexa {

constexpr size_t MostDosPathLength = 79;
constexpr uint8_t DirectoryAttribute = 0x10;
constexpr uint8_t BiosBreakVector = 0x1B;
constexpr uint8_t DosBreakVector = 0x23;

// `path` with a backslash unless it is empty or ends in one; cut to 79 characters, so that a path of 79
// stays as it is.
std::string AddBackslash(std::string_view path);
// C:\MODS\SONG.TAR.MOD splits into C:\MODS\ (at most 67), SONG (at most 8) and .TAR (at most 4).
std::string ExtractDir(std::string_view path);
std::string ExtractName(std::string_view path);
std::string ExtractExt(std::string_view path);
std::string ExtractNameExt(std::string_view path);
constexpr bool IsDirAttr(uint8_t attr) { return (attr & DirectoryAttribute) != 0; }
// A drive letter is given: the second character is a colon.
constexpr bool HasDrive(std::string_view path) { return path.size() >= 2 && path[1] == ':'; }

class DosUtil {
 public:
  // Saves the Ctrl-Break vectors and adds the procedure that puts them back to the exit chain; the
  // procedures added after it are the ones that `QuitProgram` drops.
  explicit DosUtil(Runtime& runtime);

  // Writes `msg` and a line end, then a bell unless `code` is 0, and ends the program with `code`
  // without running any exit procedure.
  [[noreturn]] void Fatal(std::string_view msg, uint8_t code);
  // Changes drive and directory; a failure changes nothing and says nothing.
  void ChangeDir(std::string_view path);
  // C:\MODS, as drive, colon, backslash and path.
  std::string GetCurrentDir();
  // False for a path that is not there.
  bool IsDirectory(std::string_view path);
  // 1 to 4, from the BIOS equipment word.
  uint8_t FloppyCount();
  // Italian for the country 39 unless `ForceEnglish`, else English.
  std::string ErrorText(uint8_t code);
  // Code 0 asks for the current country. A code that DOS does not know leaves the block as it was.
  void GetCountry(uint16_t code, CountryRecord& info);

  // What `RestoreExitProc` goes back to; after start-up, this unit's own exit procedure.
  void SaveExitProc();
  void RestoreExitProc();
  // Drops the exit procedures added after `SaveExitProc` and ends the program with 0.
  [[noreturn]] void QuitProgram();

  bool ForceEnglish = false;
  RegisterSet DosUtilRegs;

 private:
  Runtime& runtime_;
  size_t base_exit_depth_ = 0;
};

}  // namespace sonvexa
