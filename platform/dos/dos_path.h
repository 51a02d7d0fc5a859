// DOS path names taken apart: "D:..\MODS\SONG.MOD" against the current directory of D: becomes drive
// D, the directories from the root, and the last name.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos_error.h"

namespace sonvexa {

// The most characters of a directory below its drive, "\MODS\NEW" counting 9, as DOS keeps the current
// directory in 64 bytes with its zero. With the drive and a final backslash a directory takes at most
// 67 characters, and a file name in it at most 79.
constexpr size_t MostDirectoryLength = 63;

struct DosPath {
  int Drive = 0;
  std::vector<std::string> Directories;  // from the root, in capitals
  std::string Name;                      // in capitals; empty for the directory itself

  // "C:\MODS\SONG.MOD"
  std::string Text() const;
  // The directory's own text: "\MODS" or "\".
  std::string DirectoryText() const;
};

enum class LastName : uint8_t {
  Plain,     // a valid 8.3 name
  Pattern,   // may hold '?' and '*'
  Optional,  // may be missing, as in "C:\MODS\"
};

// `current_dirs` holds each drive's current directory as DirectoryText gives it. Device names are not
// looked at here.
DosResult<DosPath> ParseDosPath(std::string_view name, int current_drive,
                                std::span<const std::string> current_dirs, LastName last = LastName::Plain);

}  // namespace sonvexa
