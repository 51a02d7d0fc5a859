// A pattern: how many rows it plays, and the track of each of its channels.
#pragma once

#include <cstdint>
#include <memory_resource>
#include <vector>

namespace sonvexa {

class PatternObject {
 public:
  PatternObject(int channels, std::pmr::memory_resource* memory) : TrackNumbers(channels, 0, memory) {}

  int Channels() const { return static_cast<int>(TrackNumbers.size()); }
  // The track of a 1-based channel; 0 (the empty track) for a channel the pattern does not have.
  uint16_t TrackOf(int channel) const {
    return channel >= 1 && channel <= Channels() ? TrackNumbers[channel - 1] : 0;
  }
  void SetTrack(int channel, uint16_t track) {
    if (channel >= 1 && channel <= Channels()) TrackNumbers[channel - 1] = track;
  }

  // Rows to play, 0..255: the format's row count, cut after the first row with a jump or a break.
  uint8_t Rows = 0;
  // One 1-based track number per channel, channel 1 first; 0 = the empty track.
  std::pmr::vector<uint16_t> TrackNumbers;
};

// Sets the rows a pattern plays; every loader calls it once per pattern with its format's row count.
inline void SetPatternHeader(PatternObject& pattern, int rows) { pattern.Rows = static_cast<uint8_t>(rows); }

// Cuts a pattern after the row (0-based) that holds a position jump or a pattern break.
inline void CutPatternAt(PatternObject& pattern, int row) {
  if (row + 1 < pattern.Rows) pattern.Rows = static_cast<uint8_t>(row + 1);
}

}  // namespace sonvexa
