// SONVEX.CFG in the program's directory: one writer for the launcher and one reader for every program.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/dos/dos.h"
#include "settings/config_text.h"
#include "settings/player_config.h"

namespace sonvexa {

constexpr std::string_view ConfigFileName = "SONVEX.CFG";

// The directory with a backslash unless it ends in one, then SONVEX.CFG.
std::string ConfigPath(std::string_view program_dir);

// Sets what the file names, if it is there and begins with the header; true when it did. Nothing is
// reported when it is missing or unreadable.
bool ReadConfigFile(Dos& dos, std::string_view program_dir, PlayerConfig& config,
                    ConfigKeys keys = ConfigKeys::All);

// The launcher's reader: the whole file, then `DeviceNumber` from the device name.
void LoadConfig(Dos& dos, std::string_view program_dir, PlayerConfig& config,
                std::span<const std::string_view> engine_device_names);

// Writes the file whole beside the old one and only then puts it in the old one's place, so that a
// failure never leaves a part of a file. Returns 0, or the DOS error code (101 for a full disk).
uint16_t SaveConfig(Dos& dos, std::string_view program_dir, const PlayerConfig& config);

}  // namespace sonvexa
