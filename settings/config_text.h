// The text of SONVEX.CFG: a header line, then keys in brackets, each followed by its values one to a
// line. The writer always gives the same 48 lines; the reader takes keys in any order and any number of
// times, the last one winning, and skips every line that is no key.
#pragma once

#include <string>
#include <string_view>

#include "settings/player_config.h"

namespace sonvexa {

constexpr std::string_view ConfigHeader = "Sonvexa v2.00 - Configuration";

// Which keys a program takes from the file.
enum class ConfigKeys : uint8_t {
  All,       // the launcher and the standard player
  Advanced,  // all but "[SpatialSound]" and "[Covox]", with a longer device name
};

// The 48 lines, each ended by CR LF.
std::string ConfigText(const PlayerConfig& config);

// Sets what the text names. Nothing is read unless its first line is exactly the header. A value that
// is no number sets it and the rest of its key to 0 and ends the reading there. False when the header
// was not there.
bool ReadConfigText(std::string_view text, PlayerConfig& config, ConfigKeys keys = ConfigKeys::All);

}  // namespace sonvexa
