/*
 * Builds small Oktalyzer files with MakeOkt, runs them through LoadModule and checks the module
 * that comes out: song fields, orders, cells, row counts and sample data. Each test sets the
 * fixture fields it is about and keeps the defaults for the rest. Chunk makes raw chunks that go
 * behind the regular ones, for bodies the fixture cannot describe. Fixture cells count patterns
 * and rows from 0, while Cell(pattern, row, channel) counts all three from 1, so .Row = 9 is read
 * back as row 10.
 */
#include <gmock/gmock.h>

#include "engine/module/effect_code.h"
#include "tests/engine/loaders/load_helper.h"
#include "tests/engine/loaders/module_fixtures.h"

namespace sonvexa::test {
namespace {

using testing::ElementsAre;

// A chunk of the given id and data.
std::vector<uint8_t> Chunk(std::string_view id, std::vector<uint8_t> data, uint32_t length = UINT32_MAX) {
  ModuleBytes bytes;
  // UINT32_MAX means the real data size. Another value is written as given, so a chunk can claim
  // more bytes than it carries.
  bytes.Text(id).BigLong(length != UINT32_MAX ? length : static_cast<uint32_t>(data.size()));
  for (const uint8_t byte : data) bytes.Byte(byte);
  return bytes.File(0);
}

TEST(OktalyzerLoaderTest, ReadsChunksIntoTheModule) {
  OktFixture fixture;
  // Instruments count from 0 here and from 1 in the module, and matter only beside a note: the
  // cells of rows 3 to 7 load without one. Command 31 depends on the range of its parameter: 0x40
  // sets volume 64, 0x45 slides down by 5, 0x53 is a fine slide down by 3, 0x65 slides up by 5
  // (held as 0x50) and 0x72 is a fine slide up by 2.
  fixture.Cells = {{.Row = 0, .Channel = 1, .Note = 13, .Instrument = 0, .Command = 31, .Param = 0x45},
                   {.Row = 1, .Channel = 4, .Note = 36, .Instrument = 2, .Command = 31, .Param = 0x65},
                   {.Row = 2, .Channel = 2, .Note = 40, .Command = 31, .Param = 0x40},
                   {.Row = 3, .Channel = 3, .Command = 10, .Param = 0x37},
                   {.Row = 4, .Channel = 1, .Command = 31, .Param = 0x53},
                   {.Row = 5, .Channel = 1, .Command = 31, .Param = 0x72},
                   {.Row = 6, .Channel = 1, .Command = 27, .Param = 0x01},
                   {.Row = 7, .Channel = 1, .Command = 13, .Param = 0x01},
                   {.Pattern = 1, .Row = 9, .Channel = 2, .Command = 25, .Param = 2}};
  const auto loaded = LoadModule(MakeOkt(fixture), PlainSettings(), "YES.OKT");
  const ModuleObject& module = loaded->Module;
  ASSERT_EQ(module.ErrorCode, LoadError::Loaded);
  EXPECT_EQ(module.FormatCode, ModuleFormat::Oktalyzer);
  // The title comes from the file name, less its extension.
  EXPECT_EQ(module.TitleString, "YES");
  EXPECT_EQ(module.InitialSpeed, 5);
  EXPECT_EQ(module.InitialTempo, 125);
  EXPECT_EQ(module.ChannelCount, 4);
  EXPECT_EQ(module.SongLength, 2);
  // Entries the PATT chunk leaves at 0 become pattern 1.
  EXPECT_THAT(std::vector(module.OrderList.begin(), module.OrderList.begin() + 4), ElementsAre(1, 2, 1, 1));
  EXPECT_EQ(module.OrderList[255], 1);

  EXPECT_EQ(loaded->Cell(1, 1, 1),
            (NoteCell{.Instrument = 1, .Period = 428, .Effect = Effect::VolumeSlide, .Param = 5}));
  EXPECT_EQ(loaded->Cell(1, 2, 4),
            (NoteCell{.Instrument = 3, .Period = 113, .Effect = Effect::VolumeSlide, .Param = 0x50}));
  // Note 36 already has period 113; note 40 lies beyond the table and takes the same last period.
  EXPECT_EQ(loaded->Cell(1, 3, 2),
            (NoteCell{.Instrument = 1, .Period = 113, .Effect = Effect::SetVolume, .Param = 64}));
  EXPECT_EQ(loaded->Cell(1, 4, 3), (NoteCell{.Effect = Effect::OktArpeggioDownUp, .Param = 0x37}));
  EXPECT_EQ(loaded->Cell(1, 5, 1), (NoteCell{.Effect = Effect::FineVolumeDown, .Param = 3}));
  EXPECT_EQ(loaded->Cell(1, 6, 1), (NoteCell{.Effect = Effect::FineVolumeUp, .Param = 2}));
  EXPECT_EQ(loaded->Cell(1, 7, 1), (NoteCell{.Effect = Effect::Extended(9), .Param = 1}));
  // Command 13 is dropped together with its parameter; a leftover 1 in Param would make the cells
  // differ.
  EXPECT_EQ(loaded->Cell(1, 8, 1), NoteCell{});
  EXPECT_EQ(module.FindPattern(1)->Rows, 64);
  EXPECT_EQ(loaded->Cell(2, 10, 2), (NoteCell{.Effect = Effect::PositionJump, .Param = 3}));
  // The file gives this pattern 32 rows, but the jump on row 10 ends it there.
  EXPECT_EQ(module.FindPattern(2)->Rows, 10);

  // SBOD chunks fill the samples that have a length, in order; loops are cut to the data.
  EXPECT_EQ(module.FindSample(1)->NameText(), "okt                   ");
  const SampleHeader* first = loaded->Header(1);
  EXPECT_EQ(first->Length, 16);
  EXPECT_EQ(first->LoopStart, 4);
  EXPECT_EQ(first->LoopLength, 4);
  EXPECT_EQ(first->Data[0], 0);
  // A sample of length 0 gets no header and uses up no SBOD chunk, or the third sample would miss
  // its data.
  EXPECT_EQ(loaded->Header(2), nullptr);
  EXPECT_EQ(loaded->Header(3)->Length, 10);
  EXPECT_EQ(loaded->Header(3)->Data.size(), 10U);
}

TEST(OktalyzerLoaderTest, BodiesOfOddSizesAndChunksPastTheEnd) {
  OktFixture fixture;
  fixture.Channels = 8;
  fixture.PatternRows = {128};
  fixture.Cells = {{.Row = 127, .Channel = 8, .Note = 1, .Instrument = 0}};
  std::vector<uint8_t> extra;
  // The first body is 2 bytes of row count and 64 * 9 * 4 = 2304 bytes of cells. The chunk with
  // the false length has to come last, since its claimed million bytes would cover whatever
  // followed.
  for (const auto& chunk : {Chunk("PBOD", std::vector<uint8_t>(2 + 64 * 9 * 4)),    // nine channels
                            Chunk("PBOD", {0, 0, 1, 2, 3, 4}),                      // no rows
                            Chunk("CMOD", {1, 2}), Chunk("XXXX", {1, 2, 3}),        // ignored
                            Chunk("PBOD", std::vector<uint8_t>(10), 1'000'000)}) {  // past the end
    extra.insert(extra.end(), chunk.begin(), chunk.end());
  }
  fixture.ExtraChunks = extra;
  const auto loaded = LoadModule(MakeOkt(fixture), PlainSettings(), "BIG.OKT");
  ASSERT_EQ(loaded->Module.ErrorCode, LoadError::Loaded);
  EXPECT_EQ(loaded->Module.ChannelCount, 8);
  // One pattern is the fixture's own, so just one of the three extra PBOD chunks adds another.
  EXPECT_EQ(loaded->Module.Patterns.Count(), 2U);
  EXPECT_EQ(loaded->Module.FindPattern(1)->Rows, 128);
  EXPECT_EQ(loaded->Cell(1, 128, 8).Period, 856);
}

TEST(OktalyzerLoaderTest, LongSamplesKeepTheirFirst65000BytesAndLoopsInside) {
  OktFixture fixture;
  // The first loop would end at 68,000 and is cut to 65,000 - 64,000 = 1,000 bytes. The second
  // would end at 140 in a sample of 100, which leaves 40.
  fixture.Samples = {{.Length = 80'000, .LoopStart = 64'000, .LoopLength = 4'000},
                     {.Length = 100, .LoopStart = 60, .LoopLength = 80, .First = 5}};
  const auto loaded = LoadModule(MakeOkt(fixture), PlainSettings(), "LONG.OKT");
  ASSERT_EQ(loaded->Module.ErrorCode, LoadError::Loaded);
  const SampleHeader* first = loaded->Header(1);
  EXPECT_EQ(first->Length, 65'000);
  EXPECT_EQ(first->Data.size(), 65'000U);
  EXPECT_EQ(first->LoopStart, 64'000);
  EXPECT_EQ(first->LoopLength, 1'000);
  // The walker went on to the next chunk after the long one.
  const SampleHeader* second = loaded->Header(2);
  // Moving on by the 65,000 bytes kept, not the 80,000 in the file, would take sample data for a
  // chunk header.
  EXPECT_EQ(second->Data[0], 5);
  EXPECT_EQ(second->LoopStart, 60);
  EXPECT_EQ(second->LoopLength, 40);
}

TEST(OktalyzerLoaderTest, NoPatternsMeansNoChannels) {
  OktFixture fixture;
  fixture.PatternRows.clear();
  // The default cell lies in pattern 0, which this file does not have.
  fixture.Cells.clear();
  const auto loaded = LoadModule(MakeOkt(fixture), PlainSettings(), "NONE.OKT");
  EXPECT_EQ(loaded->Module.ErrorCode, LoadError::Loaded);
  // The fixture still asks for 4 channels, so the count follows from the patterns loaded.
  EXPECT_EQ(loaded->Module.ChannelCount, 0);
  EXPECT_EQ(loaded->Module.Patterns.Count(), 0U);
}

}  // namespace
}  // namespace sonvexa::test
