// What the loaders share: objects that must be had, tracks stored in order, the MOD command set, the
// channel copies of four-channel modules, and the loop clamps.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "engine/module/effect_code.h"
#include "engine/module/module_object.h"
#include "engine/module/period_table.h"

namespace sonvexa {

// The sample, pattern or track of that number, made on demand; std::bad_alloc when there is no room,
// which ends the load as "Out Of Memory".
SampleObject& NeedSample(ModuleObject& module, size_t n);
PatternObject& NeedPattern(ModuleObject& module, size_t n);

using TrackCells = std::array<NoteCell, TrackRows>;

// Stores the cells as the module's next track and enters it for the pattern's channel; returns its number.
uint16_t StoreTrack(ModuleObject& module, PatternObject& pattern, int channel, const TrackCells& cells);

// Under MonoMode a four- (or eight-) channel module also plays each channel on the channel that `copies`
// gives; under SpatialSound only the first half of its channels are copied.
void EnterCopies(const ModuleObject& module, PatternObject& pattern, int channel, uint16_t track,
                 std::span<const uint8_t> copies);
// Channel 1 -> 6, 2 -> 5, 3 -> 8, 4 -> 7: each copy plays on the other side.
inline constexpr std::array<uint8_t, 4> FourChannelCopies{6, 5, 8, 7};
// The channel count once the copies are made.
uint8_t CopiedChannelCount(const ModuleObject& module, uint8_t channels);

// Patterns that the file holds one after another as whole blocks of 64 rows, each row the cells of every
// channel in turn.
struct PatternBlocks {
  int Count = 0;
  int Channels = 4;
  size_t CellSize = 4;
  // The channels that each channel is also played on under MonoMode or SpatialSound; none when empty.
  std::span<const uint8_t> Copies;
  // The last row that each pattern plays (0-based), a byte a pattern; all 64 rows play when empty.
  ByteView LastRows;
};
// One cell of a block as a note cell; its command may cut the pattern after `row`.
using CellDecoder = NoteCell (*)(ByteView cell, PatternObject& pattern, int row);

// Reads the blocks as patterns 1 to Count, a track a channel, and sets the channel count for the copies.
// A block that the file does not hold whole ends the reading with FileTooShort.
void ReadPatternBlocks(ModuleObject& module, Stream& stream, const PatternBlocks& blocks, CellDecoder decode);

// A MOD command (effect nibble e, parameter x) as an internal code and parameter. Codes 12 and 14 say
// that the pattern ends after this row.
struct Command {
  uint8_t Effect = 0;
  uint8_t Param = 0;
  bool EndsPattern() const { return Effect == Effect::PositionJump || Effect == Effect::PatternBreak; }
};
Command ModCommand(uint8_t e, uint8_t x);
// The parameter conversions of set volume, position jump and pattern break.
Command WithModParam(uint8_t code, uint8_t x);

// Sets cell's effect part from the command and cuts the pattern after `row` when the command ends it.
void PutCommand(NoteCell& cell, Command command, PatternObject& pattern, int row);

// A loop longer than the sample becomes the sample's length; a loop that then runs past the end is
// moved back (MOD) or cut (Scream Tracker).
void ClampLoopMovingStart(SampleHeader& header);
void ClampLoopCuttingLength(SampleHeader& header);

// The sum and difference of two 32-bit values, wrapping as 32-bit arithmetic does.
constexpr int32_t Sum32(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
constexpr int32_t Difference32(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// A file's 0-based pattern number as an order entry: plus 1, in byte arithmetic (255 becomes 0).
constexpr uint8_t OrderEntryOf(uint8_t file_pattern) { return static_cast<uint8_t>(file_pattern + 1); }

// Takes a song that runs to the last entry of the order table below `no_order`, so that entries at or
// above it before that one stay in the song; sets the song length and its order entries.
void TakeOrdersUpToLast(ModuleObject& module, ByteView table, uint8_t no_order);

// The name field at `offset` as a text of `width` characters.
inline std::string NameText(ByteView bytes, size_t offset, size_t width) {
  return CopyPadded(bytes.Slice(offset, width).Bytes(), width);
}

// Whether `size` bytes from the stream's position lie in the file.
bool Remains(Stream& stream, uint64_t size);

}  // namespace sonvexa
