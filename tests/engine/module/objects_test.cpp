/*
 * Checks how samples, tracks and patterns change the data they are given: samples may be halved to
 * save memory, tracks keep just the rows in use, and patterns are cut short at a jump. Each test
 * fills an object through its setter and reads it back, mostly at the limits where the behaviour
 * changes. Indexes into the cell arrays start at 0, while ReadCell and the pattern's channels
 * count from 1.
 */
#include <gmock/gmock.h>

#include "engine/module/pattern_object.h"
#include "engine/module/sample_object.h"
#include "engine/module/track_object.h"

namespace sonvexa {
namespace {

// Both rates start out equal, so a test can tell which of them SetHeader has changed. A loop
// length of 0 means no loop.
SampleHeader MakeHeader(std::vector<int8_t> bytes, int32_t loop_start = 0, int32_t loop_length = 0) {
  SampleHeader header;
  header.Length = static_cast<int32_t>(bytes.size());
  header.LoopStart = loop_start;
  header.LoopLength = loop_length;
  header.RefRate = 8363;
  header.SampleRate = 8363;
  header.Data = SampleData(std::pmr::new_delete_resource(), bytes.size());
  std::ranges::copy(bytes, header.Data.data());
  return header;
}

// Each pair of bytes becomes its mean, rounded toward zero: 3 and 4 give 3, -3 and -4 give -3,
// where an arithmetic shift would give -4. The sum 127 + 127 = 254 needs more than 8 bits. RefRate
// doubles while SampleRate stays, so their ratio follows the halved length.
TEST(SampleObjectTest, LowQualityHalvesIntoTruncatedMeans) {
  std::vector<int8_t> bytes(1000, 0);
  bytes[0] = 3;
  bytes[1] = 4;
  bytes[2] = -3;
  bytes[3] = -4;
  bytes[4] = 127;
  bytes[5] = 127;
  SampleObject sample;
  sample.SetHeader(MakeHeader(bytes), true);
  const SampleHeader& header = *sample.Header();
  EXPECT_EQ(header.Length, 500);
  ASSERT_EQ(header.Data.size(), 500U);
  EXPECT_EQ(header.Data[0], 3);
  EXPECT_EQ(header.Data[1], -3);
  EXPECT_EQ(header.Data[2], 127);
  EXPECT_EQ(header.RefRate, 2 * 8363);
  EXPECT_EQ(header.SampleRate, 8363);
}

TEST(SampleObjectTest, WhichSamplesAreHalved) {
  // Rows stand in pairs on either side of a limit. Odd values round down: length 129 becomes 64
  // and loop start 101 becomes 50. The minimum loop length of 2000 applies only to samples that
  // have a loop.
  const struct {
    size_t Length;
    int32_t LoopStart, LoopLength;
    int32_t HalvedLength, HalvedLoopStart, HalvedLoopLength;
  } cases[] = {
      {128, 0, 0, 128, 0, 0},              // too short
      {129, 0, 0, 64, 0, 0},               //
      {4000, 100, 1999, 4000, 100, 1999},  // loop too short to halve
      {4000, 101, 2000, 2000, 50, 1000},   //
      {65'520, 0, 0, 32'760, 0, 0},        //
      {65'521, 0, 0, 65'521, 0, 0},        // the data would not fit one 16-bit block
  };
  for (const auto& c : cases) {
    SampleObject sample;
    sample.SetHeader(MakeHeader(std::vector<int8_t>(c.Length), c.LoopStart, c.LoopLength), true);
    EXPECT_EQ(sample.Header()->Length, c.HalvedLength) << c.Length;
    EXPECT_EQ(sample.Header()->Data.size(), static_cast<size_t>(c.HalvedLength)) << c.Length;
    EXPECT_EQ(sample.Header()->LoopStart, c.HalvedLoopStart) << c.Length;
    EXPECT_EQ(sample.Header()->LoopLength, c.HalvedLoopLength) << c.Length;
  }
}

TEST(SampleObjectTest, NoReferenceRateMakesBothRatesNeutral) {
  SampleHeader header = MakeHeader(std::vector<int8_t>(10));
  // A reference rate of 0 cannot serve as a divisor, so both rates become 8192, a ratio of 1, and
  // the 22,000 is dropped.
  header.RefRate = 0;
  header.SampleRate = 22'000;
  SampleObject sample;
  sample.SetHeader(std::move(header), false);
  EXPECT_EQ(sample.Header()->RefRate, 8192);
  EXPECT_EQ(sample.Header()->SampleRate, 8192);
  sample.SetHeader(std::nullopt, false);
  EXPECT_EQ(sample.Header(), nullptr);
}

TEST(TrackObjectTest, StoresOnlyTheUsedRowRanges) {
  std::array<NoteCell, TrackRows> cells{};
  // Notes and effects have separate ranges, so one note at index 10 and one effect at index 63
  // take one row each. Rows outside a range read as blank, as do row numbers 0 and 300.
  cells[10] = {.Instrument = 1, .Period = 428};
  cells[63] = {.Effect = 14, .Param = 1};
  TrackObject track(std::pmr::new_delete_resource());
  track.StoreRows(cells);
  EXPECT_EQ(track.NoteFirst(), 10);
  EXPECT_EQ(track.NoteCount(), 1);
  EXPECT_EQ(track.EffectFirst(), 63);
  EXPECT_EQ(track.EffectCount(), 1);
  EXPECT_EQ(track.ReadCell(11), (NoteCell{.Instrument = 1, .Period = 428}));
  EXPECT_EQ(track.ReadCell(64), (NoteCell{.Effect = 14, .Param = 1}));
  EXPECT_EQ(track.ReadCell(12), NoteCell{});
  EXPECT_EQ(track.ReadCell(0), NoteCell{});
  EXPECT_EQ(track.ReadCell(300), NoteCell{});

  cells = {};
  // Volume counts as part of the note. Use at both ends makes the range span all 256 rows, a count
  // that no longer fits in a byte.
  cells[0].Volume = 1;
  cells[255].Volume = 65;
  track.StoreRows(cells);
  EXPECT_EQ(track.NoteFirst(), 0);
  EXPECT_EQ(track.NoteCount(), 256);
  EXPECT_EQ(track.EffectCount(), 0);
  EXPECT_EQ(track.ReadCell(256).Volume, 65);

  // Storing blank rows must wipe the volumes stored before, not keep the old range.
  track.StoreRows(std::array<NoteCell, TrackRows>{});
  EXPECT_EQ(track.NoteCount(), 0);
  for (int row = 1; row <= TrackRows; ++row) EXPECT_EQ(track.ReadCell(row), NoteCell{});
}

TEST(PatternObjectTest, CutsAtTheFirstJumpAndKeepsTheFormatsCount) {
  PatternObject pattern(4, std::pmr::new_delete_resource());
  SetPatternHeader(pattern, 64);
  // The row given is the last one played: 63 leaves 64 rows and 20 leaves 21. The later cut at 30
  // must not lengthen the pattern again.
  CutPatternAt(pattern, 63);
  EXPECT_EQ(pattern.Rows, 64);
  CutPatternAt(pattern, 20);
  CutPatternAt(pattern, 30);
  EXPECT_EQ(pattern.Rows, 21);
  EXPECT_EQ(pattern.TrackOf(5), 0);
  pattern.SetTrack(4, 9);
  EXPECT_EQ(pattern.TrackOf(4), 9);
}

}  // namespace
}  // namespace sonvexa
