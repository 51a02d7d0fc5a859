// The run time's path routines: a name made whole against the current drive and directory, and a path
// taken apart into directory, name and extension.
#pragma once

#include <string>
#include <string_view>

#include "platform/dos/dos.h"

namespace sonvexa {

constexpr size_t MostPathLength = 79;
constexpr size_t MostSplitDirectoryLength = 67;
constexpr size_t MostSplitNameLength = 8;
constexpr size_t MostSplitExtensionLength = 4;  // with the dot

// The full name in capitals, "..\SONG.MOD" in C:\MODS\NEW becoming C:\MODS\SONG.MOD, cut to 79
// characters. Nothing is looked up: the name need not exist, nor be a valid 8.3 name.
std::string ExpandPath(const Dos& dos, std::string_view name);

struct SplitPath {
  std::string Dir;   // up to and with the last backslash or colon; at most 67 characters
  std::string Name;  // up to the first dot of the rest; at most 8
  std::string Ext;   // from that dot on, the dot included; at most 4
};

// C:\MODS\SONG.TAR.MOD gives C:\MODS\, SONG and .TAR.
SplitPath Split(std::string_view path);

}  // namespace sonvexa
