/*
 * Carries pattern cells from a file's bytes into the module, with the conversions and clamps that
 * go with them. ReadPatternBlocks ties the steps together: for each channel of a block it runs the
 * decoder down the rows, stores the cells as a track and enters that track for the copy channels.
 * Failure shows in two ways: a missing object throws std::bad_alloc, while a short file only sets
 * ErrorCode, which the caller must test.
 */
#include "engine/loaders/loader_kit.h"

#include <algorithm>
#include <memory_resource>
#include <new>
#include <vector>

#include "platform/pc/bits.h"

namespace sonvexa {

SampleObject& NeedSample(ModuleObject& module, size_t n) {
  SampleObject* sample = module.Sample(n);
  if (sample == nullptr) throw std::bad_alloc();
  return *sample;
}

PatternObject& NeedPattern(ModuleObject& module, size_t n) {
  PatternObject* pattern = module.Pattern(n);
  if (pattern == nullptr) throw std::bad_alloc();
  return *pattern;
}

uint16_t StoreTrack(ModuleObject& module, PatternObject& pattern, int channel, const TrackCells& cells) {
  // At least 1, so track number 0 is never handed out.
  const size_t number = std::max<size_t>(module.Tracks.Count(), 1);
  TrackObject* track = module.Track(number);
  if (track == nullptr) throw std::bad_alloc();
  track->StoreRows(cells);
  pattern.SetTrack(channel, static_cast<uint16_t>(number));
  return static_cast<uint16_t>(number);
}

void EnterCopies(const ModuleObject& module, PatternObject& pattern, int channel, uint16_t track,
                 std::span<const uint8_t> copies) {
  const EngineSettings& settings = module.Settings();
  const auto copied = static_cast<int>(copies.size());
  // An empty `copies` ends here for every channel, so callers need no test of their own.
  if (channel < 1 || channel > copied) return;
  if (settings.MonoMode || (settings.SpatialSound && channel <= copied / 2)) {
    // The copy shares the track number; no cells are duplicated.
    pattern.SetTrack(copies[channel - 1], track);
  }
}

void ReadPatternBlocks(ModuleObject& module, Stream& stream, const PatternBlocks& blocks,
                       CellDecoder decode) {
  constexpr int BlockRows = 64;
  std::pmr::vector<uint8_t> bytes(blocks.Channels * BlockRows * blocks.CellSize, module.Memory());
  for (int p = 1; p <= blocks.Count; ++p) {
    PatternObject& pattern = NeedPattern(module, p);
    // A last row of 63 gives 64 rows. This precedes decoding because a decoder may cut the
    // pattern.
    SetPatternHeader(pattern, blocks.LastRows.Size() == 0 ? BlockRows : blocks.LastRows.Byte(p - 1) + 1);
    stream.Read(bytes);
    if (!stream.Ok()) {
      module.ErrorCode = LoadError::FileTooShort;
      return;
    }
    const ByteView data(bytes);
    for (int channel = 1; channel <= blocks.Channels; ++channel) {
      TrackCells cells{};
      for (int row = 0; row < BlockRows; ++row) {
        // Cells run row by row: with 8 channels, channel 3 of row 2 is cell 18.
        const size_t cell = row * blocks.Channels + channel - 1;
        cells[row] = decode(data.Slice(cell * blocks.CellSize, blocks.CellSize), pattern, row);
      }
      const uint16_t track = StoreTrack(module, pattern, channel, cells);
      EnterCopies(module, pattern, channel, track, blocks.Copies);
    }
  }
  // Without copies the caller's own channel count stands.
  if (!blocks.Copies.empty()) {
    module.ChannelCount = CopiedChannelCount(module, static_cast<uint8_t>(blocks.Channels));
  }
}

// Matches the highest channel copied to: 4 channels become 8 or 6, and 8 become 16 or 12.
uint8_t CopiedChannelCount(const ModuleObject& module, uint8_t channels) {
  if (module.Settings().MonoMode) return static_cast<uint8_t>(channels * 2);
  if (module.Settings().SpatialSound) return static_cast<uint8_t>(channels * 3 / 2);
  return channels;
}

Command WithModParam(uint8_t code, uint8_t x) {
  switch (code) {
    case Effect::SetVolume: return {code, std::min<uint8_t>(x, 64)};
    case Effect::PositionJump: return {code, static_cast<uint8_t>(x + 1)};
    case Effect::PatternBreak: return {code, static_cast<uint8_t>((x & 0x3F) + 1)};
    default: return {code, x};
  }
}

Command ModCommand(uint8_t e, uint8_t x) {
  if (e == 0xE) return {Effect::Extended(HighNibble(x)), LowNibble(x)};
  // Without this test an empty command would become code 1.
  if (e == 0 && x == 0) return {};
  return WithModParam(static_cast<uint8_t>(e + 1), x);
}

void PutCommand(NoteCell& cell, Command command, PatternObject& pattern, int row) {
  cell.Effect = command.Effect;
  cell.Param = command.Param;
  if (command.EndsPattern()) CutPatternAt(pattern, row);
}

void ClampLoopMovingStart(SampleHeader& header) {
  if (header.LoopLength > header.Length) header.LoopLength = header.Length;
  // For length 100, start 80 and loop 40, the start moves to 60.
  if (Sum32(header.LoopStart, header.LoopLength) > header.Length) {
    header.LoopStart = Difference32(header.Length, header.LoopLength);
  }
}

void ClampLoopCuttingLength(SampleHeader& header) {
  if (header.LoopLength > header.Length) header.LoopLength = header.Length;
  if (Sum32(header.LoopStart, header.LoopLength) > header.Length) {
    // The same figures keep start 80 and cut the loop to 20.
    header.LoopLength = Difference32(header.Length, header.LoopStart);
  }
}

void TakeOrdersUpToLast(ModuleObject& module, ByteView table, uint8_t no_order) {
  const auto entries = table.Bytes().first(std::min(table.Size(), size_t{MaxOrders}));
  const auto last =
      std::ranges::find_if(entries.rbegin(), entries.rend(), [&](uint8_t entry) { return entry < no_order; });
  // With `no_order` 80h, the entries 0, 80h, 2, 80h give length 3; a table with no playable entry
  // gives 0.
  module.SongLength = static_cast<uint16_t>(entries.rend() - last);
  for (size_t k = 0; k < module.SongLength; ++k) module.OrderList[k] = OrderEntryOf(entries[k]);
}

bool Remains(Stream& stream, uint64_t size) {
  if (!stream.Ok()) return false;
  const uint32_t position = stream.Position();
  const uint32_t end = stream.Size();
  // Testing the position first keeps the unsigned subtraction from wrapping.
  return position <= end && size <= end - position;
}

}  // namespace sonvexa
