// VIRELLO, the command-line AMF player: a banner, two options, the card found and the kit set up, the
// module loaded, a report of card, settings and module, then play in a loop until Esc. Its only output is
// console lines, and its exit code says how it ended.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kit/sound_kit.h"

namespace sonvexa {

// What the program reaches outside itself, other than the kit.
struct VirelloPorts {
  // Text to standard output, as it stands.
  std::function<void(std::string_view)> Write;
  std::function<uint16_t()> ReadKeyCode;
  std::function<bool(std::string_view)> FileExists;
  // The whole file; none when it cannot be read.
  std::function<std::optional<std::vector<uint8_t>>(std::string_view)> ReadFile;
  // The SB Pro mixer's stereo output switch, on the card at `port`.
  std::function<void(uint16_t port)> StereoOn;
};

namespace virello_exit {
constexpr uint8_t Normal = 0;
constexpr uint8_t SetUpFailed = 1;
constexpr uint8_t ModuleNotFound = 2;
constexpr uint8_t LoadFailed = 3;
}  // namespace virello_exit

struct VirelloEnd {
  uint8_t ExitCode = virello_exit::Normal;
  // A fatal end, after which no exit procedure runs.
  bool Fatal = false;
};

constexpr uint16_t DefaultBufferSize = 2048;  // bytes
constexpr uint16_t MostBufferSize = 8192;
constexpr uint16_t DefaultMixRate = 22000;  // Hz
constexpr uint16_t MostMixRate = 22000;

struct VirelloSettings {
  uint16_t BufferSize = DefaultBufferSize;
  uint16_t MixRate = DefaultMixRate;
  std::string ModuleFileName;
};

// The options and the file name from the arguments, in order, with the two caps applied.
VirelloSettings ReadVirelloArguments(const std::vector<std::string>& arguments);

// Runs the program on its arguments (without the program's own name).
VirelloEnd RunVirello(const std::vector<std::string>& arguments, kit::SoundKit& kit, VirelloPorts& ports);

class Runtime;
// The program on the machine: its arguments, console, keys, files and SB Pro mixer.
void VirelloProgram(Runtime& runtime);

}  // namespace sonvexa
