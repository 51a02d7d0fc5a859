/*
 * Builds small 669 and PS16 files in memory from fixtures, loads them and compares the resulting
 * module with expected values. The fixtures count orders, patterns and rows from 0, while the
 * loaded module counts them from 1, so a cell put on row 3 is looked up on row 4; channels count
 * from 1 in both. Cells are read back as pattern, row, channel and compared whole, so a field left
 * out of an expected cell must hold its default.
 */
#include <gmock/gmock.h>

#include "engine/module/effect_code.h"
#include "engine/module/period_table.h"
#include "tests/engine/loaders/load_helper.h"
#include "tests/engine/loaders/module_fixtures.h"

namespace sonvexa::test {
namespace {

using testing::ElementsAre;

TEST(Composer669LoaderTest, ReadsTheSongCellsAndSamples) {
  Fixture669 fixture;
  // 0x85 stands among the pattern numbers to show that the loader raises it by one like the
  // others, to 0x86.
  fixture.Orders = {1, 0, 0x85, 1};
  fixture.Speeds = {4, 6, 3, 2};
  fixture.Restart = 1;
  // The first loop fits, ending at 4 + 8 = 12 of 20 bytes. The second would end at 2 + 10 = 12 in
  // a sample of 10.
  fixture.Samples = {{.Name = "sonic", .Length = 20, .LoopStart = 4, .LoopLength = 8, .First = 3},
                     {.Name = "wide", .Length = 10, .LoopStart = 2, .LoopLength = 10}};
  fixture.Cells = {
      {.Row = 0, .Channel = 1, .Note = 24, .Instrument = 1, .Volume = 0},
      {.Row = 1, .Channel = 2, .Volume = 8},
      {.Row = 2, .Channel = 8, .Note = 12, .Instrument = 2, .Volume = 15, .Command = 4, .Param = 3},
      {.Row = 3, .Channel = 3, .Note = 12, .Instrument = 2, .Volume = 1, .Command = 3, .Param = 1},
      {.Row = 4, .Channel = 4, .Volume = 2, .Command = 5, .Param = 9},
      {.Row = 5, .Channel = 5, .Volume = 2, .Command = 0, .Param = 0},
      {.Row = 6, .Channel = 6, .Volume = 2, .Command = 2, .Param = 7}};
  const auto loaded = LoadModule(Make669(fixture), PlainSettings(), "SONG.669");
  const ModuleObject& module = loaded->Module;
  // ASSERT ends the test here on a failed load, before the cells and headers are looked up.
  ASSERT_EQ(module.ErrorCode, LoadError::Loaded);
  EXPECT_EQ(module.FormatCode, ModuleFormat::Composer669);
  EXPECT_EQ(module.TitleString, "SONG");
  EXPECT_EQ(module.InitialSpeed, 4);
  EXPECT_EQ(module.InitialTempo, 80);
  EXPECT_EQ(module.ChannelCount, 8);
  EXPECT_EQ(module.SongLength, 4);
  EXPECT_EQ(module.RestartPosition, 2);
  EXPECT_THAT(std::vector(module.OrderList.begin(), module.OrderList.begin() + 4),
              ElementsAre(2, 1, 0x86, 2));
  EXPECT_THAT(std::vector(module.OrderSpeeds.begin(), module.OrderSpeeds.begin() + 4),
              ElementsAre(4, 6, 3, 2));
  EXPECT_EQ(module.FindPattern(1)->Rows, 64);
  EXPECT_EQ(module.FindPattern(2)->Rows, 32);

  // The file's volumes 0 to 15 are spread over 1 to 64: in these cells 0 gives 1, 1 gives 5, 2
  // gives 9, 8 gives 35 and 15 gives 64. Volume 0 is therefore not silent.
  EXPECT_EQ(loaded->Cell(1, 1, 1), (NoteCell{.Instrument = 1, .Period = 428, .Volume = 1}));
  EXPECT_EQ(loaded->Cell(1, 2, 2), (NoteCell{.Volume = 35}));
  // Command 4 carries only one digit, 3, which becomes the high digit of the vibrato's parameter,
  // with 1 as the low one.
  EXPECT_EQ(
      loaded->Cell(1, 3, 8),
      (NoteCell{.Instrument = 2, .Period = 856, .Volume = 64, .Effect = Effect::Vibrato, .Param = 0x31}));
  // Command 3 leaves no effect behind: its parameter 1 is added to the period of note 12, 856 + 1
  // = 857.
  EXPECT_EQ(loaded->Cell(1, 4, 3), (NoteCell{.Instrument = 2, .Period = 857, .Volume = 5}));
  EXPECT_EQ(loaded->Cell(1, 5, 4), (NoteCell{.Volume = 9, .Effect = Effect::SetSpeed, .Param = 9}));
  // Command 0 with parameter 0 must leave the cell without an effect.
  EXPECT_EQ(loaded->Cell(1, 6, 5), (NoteCell{.Volume = 9}));
  EXPECT_EQ(loaded->Cell(1, 7, 6), (NoteCell{.Volume = 9, .Effect = Effect::TonePortamento, .Param = 7}));

  const SampleHeader* sonic = loaded->Header(1);
  EXPECT_EQ(sonic->LoopStart, 4);
  EXPECT_EQ(sonic->LoopLength, 8);
  EXPECT_EQ(sonic->DefaultVolume, 64);
  EXPECT_EQ(sonic->Data[0], 3);  // unsigned in the file
  EXPECT_EQ(module.FindSample(1)->NameText(), "sonic        ");
  EXPECT_EQ(loaded->Header(2)->LoopLength, 0);  // its loop ends past the sample
}

TEST(Composer669LoaderTest, MonoAndSpatialCopiesGoToTheUpperChannels) {
  Fixture669 fixture;
  fixture.Cells.clear();
  // Each channel plays its own number as its note, so a note found in an upper channel tells which
  // channel it was copied from.
  for (int channel = 1; channel <= 8; ++channel) {
    fixture.Cells.push_back({.Row = 0, .Channel = channel, .Note = channel, .Instrument = 1});
  }
  EngineSettings mono = PlainSettings();
  mono.MonoMode = true;
  const auto loaded = LoadModule(Make669(fixture), mono);
  EXPECT_EQ(loaded->Module.ChannelCount, 16);
  std::vector<int> notes;
  for (int channel = 9; channel <= 16; ++channel)
    notes.push_back(NoteOfPeriod(loaded->Cell(1, 1, channel).Period));
  // The copies swap the channels of each pair: channel 9 holds the note of channel 2, and channel
  // 10 that of channel 1.
  EXPECT_THAT(notes, ElementsAre(2, 1, 4, 3, 6, 5, 8, 7));

  EngineSettings spatial = PlainSettings();
  spatial.SpatialSound = true;
  const auto wide = LoadModule(Make669(fixture), spatial);
  // Spatial sound adds four channels where mono adds eight; channels 9 and 12 hold the same copies
  // as in mono.
  EXPECT_EQ(wide->Module.ChannelCount, 12);
  EXPECT_EQ(NoteOfPeriod(wide->Cell(1, 1, 9).Period), 2);
  EXPECT_EQ(NoteOfPeriod(wide->Cell(1, 1, 12).Period), 3);
}

// A 669 file begins with the letters "if", and MOD, S3M and STM files begin with their title, so
// those two letters alone must not decide the format.
TEST(Composer669LoaderTest, OtherFormatsWhoseTitleBeginsWithIfAreNotTaken) {
  ModFixture mod{.Title = "if you only knew"};
  EXPECT_EQ(LoadModule(MakeMod(mod))->Module.FormatCode, ModuleFormat::NoiseTracker);
  S3mFixture s3m{.Title = "ifni"};
  EXPECT_EQ(LoadModule(MakeS3m(s3m))->Module.FormatCode, ModuleFormat::ScreamTracker3);
  StmFixture stm{.Title = "if only"};
  EXPECT_EQ(LoadModule(MakeStm(stm))->Module.FormatCode, ModuleFormat::ScreamTracker2);
}

TEST(Ps16LoaderTest, ReadsTheSongEventsAndDeltaSamples) {
  Ps16Fixture fixture;
  fixture.Orders = {0, 1, 0};
  std::vector<uint8_t> first;
  // The first argument is the event's row from 0, or -1 for the row after the previous event.
  // These four land on rows 1, 2, 11 and 12 of the loaded pattern.
  for (const auto& event : {Ps16Event(-1, 1, 17, 0xC, 0x50), Ps16Event(-1, 25, 2, 0, 0),
                            Ps16Event(10, 13, 3, 0xE, 0x12), Ps16Event(-1, 0, 0, 0xD, 0x05)}) {
    first.insert(first.end(), event.begin(), event.end());
  }
  const std::vector<uint8_t> third = Ps16Event(3, 2, 1, 0xB, 0x02);
  // The empty stream in the middle keeps its place, so that `third` belongs to channel 3.
  fixture.Patterns = {{first, {}, third}, {{}}};
  fixture.Rows = {64, 40};
  fixture.Samples = {{.Length = 100, .LoopStart = 90, .LoopLength = 20, .Volume = 70, .First = 9}};
  const auto loaded = LoadModule(MakePs16(fixture));
  const ModuleObject& module = loaded->Module;
  ASSERT_EQ(module.ErrorCode, LoadError::Loaded);
  EXPECT_EQ(module.FormatCode, ModuleFormat::ProtrackerStudio);
  EXPECT_EQ(module.TitleString.substr(0, 10), "tiny ps16 ");
  EXPECT_EQ(module.TitleString.size(), 75U);
  EXPECT_EQ(module.ChannelCount, 16);
  EXPECT_EQ(module.SongLength, 3);
  EXPECT_EQ(module.RestartPosition, 1);
  EXPECT_THAT(std::vector(module.OrderList.begin(), module.OrderList.begin() + 4), ElementsAre(1, 2, 1, 0));

  // The effect number is the file's command plus one, 0xC to 13, and the volume 0x50, which is 80,
  // is cut to 64.
  EXPECT_EQ(loaded->Cell(1, 1, 1), (NoteCell{.Instrument = 17, .Period = 1712, .Effect = 13, .Param = 64}));
  EXPECT_EQ(loaded->Cell(1, 2, 1), (NoteCell{.Instrument = 2, .Period = 428}));
  // Command 0xE is split by its parameter's high digit: 0x12 becomes effect 18 with parameter 2.
  EXPECT_EQ(loaded->Cell(1, 11, 1), (NoteCell{.Instrument = 3, .Period = 856, .Effect = 18, .Param = 2}));
  // The break's target row is counted from 1 after loading, so 5 becomes 6; the jump's order below
  // goes from 2 to 3 in the same way.
  EXPECT_EQ(loaded->Cell(1, 12, 1), (NoteCell{.Effect = Effect::PatternBreak, .Param = 6}));
  EXPECT_EQ(loaded->Cell(1, 4, 3), (NoteCell{.Instrument = 1, .Period = 1616, .Effect = 12, .Param = 3}));
  EXPECT_EQ(module.FindPattern(1)->Rows, 4);  // the jump on row 3 comes before the break on row 11
  EXPECT_EQ(module.FindPattern(2)->Rows, 40);

  const SampleHeader* sample = loaded->Header(1);
  // A loop of 20 from 90 would end at 110 in a sample of 100. Its start moves back to 80 and the
  // length stays, whereas the 669 loader drops such a loop.
  EXPECT_EQ(sample->LoopStart, 80);
  EXPECT_EQ(sample->LoopLength, 20);
  EXPECT_EQ(sample->DefaultVolume, 64);
  EXPECT_EQ(sample->Data[0], 9);
  // The bytes are stored as differences and summed up on loading: from 9, a rise of 1 for each
  // byte gives 9 + 99 = 108 at the end.
  EXPECT_EQ(sample->Data[99], 108);
}

TEST(Ps16LoaderTest, AChannelStreamWithoutItsEndStopsAtTheData) {
  Ps16Fixture fixture;
  fixture.Patterns = {{Ps16Event(5, 1, 1, 0, 0)}};
  std::vector<uint8_t> file = MakePs16(fixture);
  // Cut the pattern after the first event: its size word now ends the data there.
  file[747] = 3 + 4;
  file[748] = 0;
  const auto loaded = LoadModule(file);
  ASSERT_EQ(loaded->Module.ErrorCode, LoadError::Loaded);
  // The event that lies before the cut is still taken: row 5 of the file is row 6 here, and note 1
  // has period 1712.
  EXPECT_EQ(loaded->Cell(1, 6, 1).Period, 1712);
  // The channels after the cut have no data at all and must come out empty, not filled from
  // whatever follows the pattern.
  for (int channel = 2; channel <= 16; ++channel) EXPECT_EQ(loaded->Cell(1, 1, channel), NoteCell{});
}

}  // namespace
}  // namespace sonvexa::test
