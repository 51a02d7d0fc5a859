// Which program plays a file, and with what command tail: the suite's own players by extension, player
// mode and output device, or the outside programs of the other modes.
#pragma once

#include <string>
#include <string_view>

#include "settings/player_config.h"

namespace sonvexa {

enum class ChildKind : uint8_t {
  None,           // nothing is started for the file
  ModulePlayer,   // one of the suite's module players
  VoicePlayer,    // the VOC and CMF player, under a small "Playing" window
  RolPlayer,      // the ROL player, its console output on NUL
  ScreenProgram,  // DMP or the editor, with the screen saved around it
};

struct ChildProgram {
  ChildKind Kind = ChildKind::None;
  std::string Program;  // a path, or a bare name that is looked for along PATH
  bool SearchPath = false;
  std::string Tail;
};

// `bnk` is the environment variable BNK.
ChildProgram ChoosePlayer(const PlayerConfig& config, std::string_view program_dir, std::string_view path,
                          std::string_view bnk);
// The extensions that the file selector offers in a mode.
std::string_view ModeExtensions(uint8_t mode);
// The mode's nine-character name; a mode above 4 shows as AUTOMATIC.
std::string_view ModeName(uint8_t mode);
// The options of DMP in front of the path.
std::string DmpOptions(const PlayerConfig& config);
// Whether an exit code counts as a normal end.
constexpr bool NormalExitCode(uint8_t code) { return code == 0 || code == 1 || code == 19 || code == 84; }

}  // namespace sonvexa
