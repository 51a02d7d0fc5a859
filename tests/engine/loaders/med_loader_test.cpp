/*
 * Checks what the loader makes of MMD0 and MMD1 files. The tests describe a song in a MedFixture,
 * have MakeMed turn it into bytes, load those through the whole loader chain and compare the
 * cells, patterns, samples and settings that come out. Fixtures count patterns and rows from 0 and
 * the engine counts them from 1, so a cell at pattern 1, row 2 is read back as Cell(2, 3,
 * channel).
 */
#include <gmock/gmock.h>

#include "engine/module/effect_code.h"
#include "tests/engine/loaders/load_helper.h"
#include "tests/engine/loaders/module_fixtures.h"

namespace sonvexa::test {
namespace {

using testing::ElementsAre;

// The same song goes through both cell layouts, three bytes a cell and four, and must come out the
// same but for the format code.
TEST(MedLoaderTest, ReadsBothLayouts) {
  for (const bool mmd1 : {false, true}) {
    MedFixture fixture{.Mmd1 = mmd1};
    // Instrument 33 needs six bits, which the three-byte cell splits over two bytes. Notes 1 and
    // 13 lie an octave apart, so their periods are 808 and half of it, 404.
    fixture.Cells = {
        {.Pattern = 0, .Row = 0, .Channel = 1, .Note = 1, .Instrument = 1, .Command = 0xD, .Param = 0x20},
        {.Pattern = 1, .Row = 2, .Channel = 8, .Note = 13, .Instrument = 33, .Command = 0xF, .Param = 3},
        {.Pattern = 1, .Row = 3, .Channel = 7, .Command = 0xE, .Param = 0x12},
        {.Pattern = 1, .Row = 4, .Channel = 6, .Command = 0xC, .Param = 0x70},
        {.Pattern = 1, .Row = 5, .Channel = 5, .Command = 0x0, .Param = 0x37},
        {.Pattern = 1, .Row = 6, .Channel = 4, .Command = 0x9, .Param = 0x0A},
        {.Pattern = 1, .Row = 7, .Channel = 3, .Command = 0x9, .Param = 0x31}};
    const auto loaded = LoadModule(MakeMed(fixture), PlainSettings(), "JARRE.MED");
    const ModuleObject& module = loaded->Module;
    ASSERT_EQ(module.ErrorCode, LoadError::Loaded) << mmd1;
    EXPECT_EQ(module.FormatCode, mmd1 ? ModuleFormat::OctaMed1 : ModuleFormat::OctaMed0);
    EXPECT_EQ(module.TitleString, "JARRE");
    EXPECT_EQ(module.SongLength, 2);
    EXPECT_EQ(module.RestartPosition, 1);
    EXPECT_THAT(std::vector(module.OrderList.begin(), module.OrderList.begin() + 2), ElementsAre(1, 2));
    EXPECT_EQ(module.ChannelCount, 8);
    // A pattern keeps its own block's width, while the module takes that of the widest block.
    EXPECT_EQ(module.FindPattern(1)->Channels(), 4);
    EXPECT_EQ(module.FindPattern(2)->Channels(), 8);
    // The track volumes land in the settings, not in the module; the load changes the copy that
    // LoadedModule holds.
    EXPECT_THAT(std::vector(loaded->Settings.ChannelGain.begin(), loaded->Settings.ChannelGain.begin() + 5),
                ElementsAre(64, 60, 50, 40, 0));

    // 0Dxy slides the volume as Axy does, and so does not end the block.
    EXPECT_EQ(loaded->Cell(1, 1, 1),
              (NoteCell{.Instrument = 1, .Period = 808, .Effect = Effect::VolumeSlide, .Param = 0x20}));
    EXPECT_EQ(module.FindPattern(1)->Rows, 64);
    EXPECT_EQ(loaded->Cell(2, 3, 8), (NoteCell{.Instrument = 33, .Period = 404}));  // Fxx is dropped
    // The high digit of 0x12 picks the fine slide and the low digit is its amount.
    EXPECT_EQ(loaded->Cell(2, 4, 7), (NoteCell{.Effect = Effect::FineSlideUp, .Param = 2}));
    // 0x70 is 112, capped to the full volume of 64.
    EXPECT_EQ(loaded->Cell(2, 5, 6), (NoteCell{.Effect = Effect::SetVolume, .Param = 64}));
    EXPECT_EQ(loaded->Cell(2, 6, 5), (NoteCell{.Effect = Effect::Arpeggio, .Param = 0x37}));
    // 09xx sets the ticks a row; beyond the engine's speeds it does nothing.
    EXPECT_EQ(loaded->Cell(2, 7, 4), (NoteCell{.Effect = Effect::SetSpeed, .Param = 10}));
    // 0x31 is 49, one more than the highest speed of 48. Here the command is dropped, whereas the
    // song's own field is brought down to the limit.
    EXPECT_EQ(loaded->Cell(2, 8, 3), NoteCell{});
    EXPECT_EQ(module.FindPattern(2)->Rows, 64);

    const SampleHeader* sample = loaded->Header(1);
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(sample->Length, 12);
    EXPECT_EQ(sample->LoopStart, 2);
    EXPECT_EQ(sample->LoopLength, 4);
    EXPECT_EQ(sample->DefaultVolume, 64);
    // The data count up from the sample's first value, so a right last byte shows that both the
    // start and the length were read correctly.
    EXPECT_EQ(sample->Data[11], 11);
    // The names are whole 42-byte fields.
    EXPECT_EQ(module.FindSample(1)->NameText(), std::string("med one") + std::string(35, '\0'));
    EXPECT_EQ(loaded->Header(2), nullptr);  // a synthetic instrument
    EXPECT_EQ(module.FindSample(2)->NameText().substr(0, 5), "synth");
  }
}

// In BPM mode (flag 0x20) the low five bits are the rows a beat less one: 0x24 means 5. Without
// that flag they have no effect, and the tempo is a timer value. An engine tempo is 2.5 times the
// ticks a second, so 49.4 ticks give 123.
TEST(MedLoaderTest, TheSongsTempoFieldsGiveTheStartingSpeedAndTempo) {
  struct Case {
    uint16_t Tempo;
    uint8_t Flags2;
    uint8_t TicksPerRow;
    int Speed;
    int EngineTempo;
  };
  for (const Case& c : {
           Case{0, 0, 0, 6, 125},         // nothing set: the defaults
           Case{120, 0x24, 5, 5, 150},    // BPM mode, 5 rows a beat: 120 x 5 / 4
           Case{125, 0x23, 6, 6, 125},    // BPM mode, 4 rows a beat: the MOD trackers' timing
           Case{240, 0x3F, 64, 48, 255},  // BPM mode, 32 rows a beat, and too many ticks: the limits
           Case{33, 0x04, 8, 8, 123},     // timer tempo 33: 49.4 ticks a second
           Case{66, 0x00, 3, 3, 247},     // timer tempo 66: twice as fast
           Case{10, 0x00, 6, 6, 125},     // a SoundTracker tempo keeps the default
       }) {
    const MedFixture fixture{.Tempo = c.Tempo, .Flags2 = c.Flags2, .TicksPerRow = c.TicksPerRow};
    const auto loaded = LoadModule(MakeMed(fixture), PlainSettings(), "X.MED");
    ASSERT_EQ(loaded->Module.ErrorCode, LoadError::Loaded);
    // The flags are widened to int because a uint8_t would print as a character.
    EXPECT_EQ(loaded->Module.InitialSpeed, c.Speed) << c.Tempo << " " << int{c.Flags2};
    EXPECT_EQ(loaded->Module.InitialTempo, c.EngineTempo) << c.Tempo << " " << int{c.Flags2};
  }
}

// The layout must be MMD1, since MMD0 keeps the line count in one byte and 299 does not fit. The
// block has 300 rows of 20 tracks.
TEST(MedLoaderTest, BlocksKeepSixteenTracksAnd255Rows) {
  MedFixture fixture{.Mmd1 = true};
  fixture.Blocks = {{20, 299}};
  fixture.Orders = {0};
  // The first cell is the last one that fits, at the engine's row 255. The second is one row too
  // far and the third one track too far.
  fixture.Cells = {{.Row = 254, .Channel = 16, .Note = 1, .Instrument = 1},
                   {.Row = 255, .Channel = 1, .Note = 1, .Instrument = 1},
                   {.Row = 3, .Channel = 17, .Note = 1, .Instrument = 1}};
  const auto loaded = LoadModule(MakeMed(fixture), PlainSettings(), "NEWDIM.MED");
  ASSERT_EQ(loaded->Module.ErrorCode, LoadError::Loaded);
  EXPECT_EQ(loaded->Module.ChannelCount, 16);
  EXPECT_EQ(loaded->Module.FindPattern(1)->Rows, 255);
  EXPECT_EQ(loaded->Cell(1, 255, 16).Period, 808);
  EXPECT_EQ(loaded->Cell(1, 256, 1), NoteCell{});
  // The 16 tracks and the unused entry 0: tracks 17 to 20 take no entry.
  EXPECT_EQ(loaded->Module.Tracks.Count(), 17U);
}

TEST(MedLoaderTest, AnExpansionRecordPastTheEndLeavesNamesEmpty) {
  MedFixture fixture;
  // Given an offset, the builder writes just the pointer, with no record or names.
  fixture.ExpansionOffset = 1'000'000;
  const auto loaded = LoadModule(MakeMed(fixture), PlainSettings(), "X.MED");
  ASSERT_EQ(loaded->Module.ErrorCode, LoadError::Loaded);
  EXPECT_EQ(loaded->Module.FindSample(1)->NameText(), "");
  // The samples and blocks after it still read.
  EXPECT_EQ(loaded->Header(1)->Data[11], 11);
  EXPECT_EQ(loaded->Cell(1, 1, 1).Period, 808);

  MedFixture none;
  none.Expansion = false;
  const auto bare = LoadModule(MakeMed(none), PlainSettings(), "X.MED");
  // Offset 0: the record is read from the start of the file, so the names come from there too.
  EXPECT_EQ(bare->Module.ErrorCode, LoadError::Loaded);
  EXPECT_EQ(bare->Module.FindSample(1)->NameText().substr(0, 4), "MMD0");
}

TEST(MedLoaderTest, ABlockPastTheEndIsTooShort) {
  // Without samples no sample data follow the blocks, so cutting the file takes away part of the
  // second block.
  MedFixture fixture{.Samples = {}, .SampleTypes = {}};
  std::vector<uint8_t> file = MakeMed(fixture);
  fixture.Blocks = {{4, 63}, {8, 255}};
  std::vector<uint8_t> longer = MakeMed(fixture);
  // The second block now claims 8 tracks by 256 rows by 3 bytes, 6,144 in all, in a file sized for
  // the fixture's default blocks. The first block stays whole, and its note is still read below.
  longer.resize(file.size());
  const auto loaded = LoadModule(longer, PlainSettings(), "X.MED");
  EXPECT_EQ(loaded->Module.ErrorCode, LoadError::FileTooShort);
  EXPECT_EQ(loaded->Cell(1, 1, 1).Period, 808);
  // The pattern exists, but its channel points at no track.
  EXPECT_EQ(loaded->Module.FindPattern(2)->TrackOf(1), 0);
}

}  // namespace
}  // namespace sonvexa::test
