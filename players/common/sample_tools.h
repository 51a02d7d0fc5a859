// The module players' sample list and sample dumps. The list pages through the samples in the lower
// area with Up and Down until Esc; the dumps write each sample's bytes to a file of its own in the
// temporary directory. The players hand in what they know of a sample; keeping their status routine
// away meanwhile is theirs.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "players/common/player_frame.h"

namespace sonvexa {

struct SampleLine {
  std::string Name;
  uint32_t Length = 0;
  uint32_t LoopStart = 0;
  uint32_t LoopValue = 0;  // the loop's length or its end, as the player's format counts it
};

// Samples 1..count; `line` answers none for a sample without data, whose row is blanked.
void SampleInfoList(PlayerFrame& frame, int count, const std::function<std::optional<SampleLine>(int)>& line);

// Writes the bytes of samples 1..count that have any to TempDir + `base_name` + "." + the number, with
// `flip_sign` run over a copy when it is given. A file that cannot be written ends the program with its
// I/O error; the files written before stay.
void DumpSamples(PlayerFrame& frame, std::string_view base_name, int count,
                 const std::function<std::span<const uint8_t>(int)>& data,
                 const std::function<void(std::span<uint8_t>)>& flip_sign);

}  // namespace sonvexa
