/*
 * Checks how MOD files load: the 31-sample kinds, told apart by signature and extension, and the
 * 15-sample kind without a signature. The tests fill a ModFixture, have MakeMod lay it out as
 * bytes, and compare what the loader chain leaves in the module. The engine numbers patterns, rows
 * and orders from 1 where the file numbers them from 0, so many expected values are one higher
 * than those in the fixture. Other tests cut files short, limit the memory or change the settings.
 */
#include <gmock/gmock.h>

#include "engine/module/effect_code.h"
#include "tests/engine/loaders/load_helper.h"
#include "tests/engine/loaders/module_fixtures.h"

namespace sonvexa::test {
namespace {

using testing::ElementsAre;

TEST(ModLoaderTest, ReadsTheSongSamplesAndCells) {
  ModFixture fixture;
  fixture.Samples = {
      {.Name = "bass", .Length = 16, .LoopStart = 4, .LoopLength = 8, .Volume = 70, .First = 10},
      {},
      {.Name = "lead", .Length = 6, .Volume = 30}};
  // Instrument 17 has its fifth bit in another byte than its lower four, so it shows that both
  // parts are read. The row 3 cell is command 0 with parameter 0, which is no effect and not an
  // arpeggio.
  fixture.Cells = {
      {.Row = 0, .Channel = 1, .Note = 428, .Instrument = 17, .Command = 0xC, .Param = 0x50},
      {.Row = 1, .Channel = 2, .Note = 0, .Instrument = 0, .Command = 0xE, .Param = 0xA3},
      {.Row = 2, .Channel = 3, .Command = 0x0, .Param = 0x37},
      {.Row = 3, .Channel = 4, .Command = 0x0, .Param = 0x00},
      {.Pattern = 1, .Row = 5, .Channel = 2, .Command = 0xD, .Param = 0x10},
  };
  fixture.Restart = 1;
  const auto loaded = LoadModule(MakeMod(fixture));
  const ModuleObject& module = loaded->Module;
  ASSERT_EQ(module.ErrorCode, LoadError::Loaded);
  EXPECT_EQ(module.FormatCode, ModuleFormat::NoiseTracker);
  EXPECT_EQ(module.TitleString, "tiny mod            ");
  EXPECT_EQ(module.ChannelCount, 4);
  EXPECT_EQ(module.InitialSpeed, 6);
  EXPECT_EQ(module.InitialTempo, 125);
  EXPECT_EQ(module.SongLength, 2);
  EXPECT_EQ(module.RestartPosition, 1);
  // Orders are stored as pattern number plus one, which leaves 0 for an unused entry.
  EXPECT_THAT(std::vector(module.OrderList.begin(), module.OrderList.begin() + 3), ElementsAre(1, 2, 0));

  // The 31 records and the unused entry 0.
  EXPECT_EQ(module.Samples.Count(), 32U);
  // The file holds zeros after the four letters; they come back as spaces.
  EXPECT_EQ(module.FindSample(1)->NameText(), "bass                  ");
  const SampleHeader* bass = loaded->Header(1);
  ASSERT_NE(bass, nullptr);
  EXPECT_EQ(bass->Length, 16);
  EXPECT_EQ(bass->LoopStart, 4);
  EXPECT_EQ(bass->LoopLength, 8);
  // The file says 70, which is capped to 64.
  EXPECT_EQ(bass->DefaultVolume, 64);
  EXPECT_EQ(bass->RefRate, 8192);
  EXPECT_EQ(bass->SampleRate, 8192);
  EXPECT_EQ(bass->Data[0], 10);
  EXPECT_EQ(bass->Data[15], 25);
  // An empty record leaves the sample without a header.
  EXPECT_EQ(loaded->Header(2), nullptr);
  EXPECT_EQ(loaded->Header(3)->Data[0], 0);  // each sample's data follow the one before

  // Parameter 0x50 is 80, capped to 64.
  EXPECT_EQ(loaded->Cell(1, 1, 1), (NoteCell{.Instrument = 17, .Period = 428, .Effect = 13, .Param = 64}));
  EXPECT_EQ(loaded->Cell(1, 2, 2), (NoteCell{.Effect = Effect::FineVolumeUp, .Param = 3}));
  EXPECT_EQ(loaded->Cell(1, 3, 3), (NoteCell{.Effect = Effect::Arpeggio, .Param = 0x37}));
  EXPECT_EQ(loaded->Cell(1, 4, 4), NoteCell{});
  EXPECT_EQ(module.FindPattern(1)->Rows, 64);
  // The parameter 0x10 is taken as 16 and not as the decimal digits 10; counted from 1, that is
  // row 17.
  EXPECT_EQ(loaded->Cell(2, 6, 2), (NoteCell{.Effect = Effect::PatternBreak, .Param = 17}));
  // The break stands in row 6, so nothing after it can play and the pattern ends there.
  EXPECT_EQ(module.FindPattern(2)->Rows, 6);
}

// "M.K." appears twice: just the file's extension tells the eight-channel kind from the
// four-channel one, so LoadModule must be given the name.
TEST(ModLoaderTest, SignaturesGiveChannelsAndFormats) {
  const struct {
    std::string Signature;
    int Channels;
    std::string Name;
    ModuleFormat Format;
    int LoadedChannels;
  } cases[] = {
      {"M.K.", 4, "X.MOD", ModuleFormat::NoiseTracker, 4}, {"M.K.", 8, "X.WOW", ModuleFormat::Grave, 8},
      {"FLT4", 4, "X.MOD", ModuleFormat::StarTrekker, 4},  {"6CHN", 6, "X.MOD", ModuleFormat::FastTracker, 6},
      {"8CHN", 8, "X.MOD", ModuleFormat::FastTracker, 8},  {"", 4, "X.MOD", ModuleFormat::SoundTracker15, 4},
  };
  for (const auto& c : cases) {
    ModFixture fixture{.Signature = c.Signature, .Channels = c.Channels};
    // The note sits in the last channel, so a loader that reads too few channels misses it.
    fixture.Cells = {{.Row = 0, .Channel = c.Channels, .Note = 856, .Instrument = 1}};
    const auto loaded = LoadModule(MakeMod(fixture), PlainSettings(), c.Name);
    ASSERT_EQ(loaded->Module.ErrorCode, LoadError::Loaded) << c.Signature;
    EXPECT_EQ(loaded->Module.FormatCode, c.Format) << c.Signature;
    EXPECT_EQ(loaded->Module.ChannelCount, c.LoadedChannels) << c.Signature;
    EXPECT_EQ(loaded->Cell(1, 1, c.Channels).Period, 856) << c.Signature;
    EXPECT_EQ(loaded->Header(1)->Length, 16) << c.Signature;
  }
}

TEST(ModLoaderTest, BadOrdersAreDamaged) {
  ModFixture too_high;
  // Hidden orders lie after the song's length and are never played, yet a pattern number of 64
  // there still refuses the file.
  too_high.HiddenOrders = {64};
  EXPECT_EQ(LoadModule(MakeMod(too_high))->Module.ErrorCode, LoadError::FileDamaged);
  ModFixture restart;
  restart.Restart = 129;
  EXPECT_EQ(LoadModule(MakeMod(restart))->Module.ErrorCode, LoadError::FileDamaged);
  // Bytes that no loader knows, read as a 15-sample module.
  std::vector<uint8_t> noise(4000, 0x55);
  const auto loaded = LoadModule(noise);
  EXPECT_EQ(loaded->Module.ErrorCode, LoadError::FileDamaged);
  EXPECT_EQ(loaded->Module.FormatCode, ModuleFormat::SoundTracker15);
  // A refused load gives back what it took at once, while the module itself is still alive.
  EXPECT_EQ(loaded->Memory.InUse(), 0U);
}

// The song plays pattern 0 alone, but the rest of the order table names pattern 2, so the file
// holds three patterns. A loader that counted just the played orders would take pattern data for
// samples.
TEST(ModLoaderTest, HiddenOrdersStillCountPatterns) {
  ModFixture fixture;
  fixture.Orders = {0};
  fixture.HiddenOrders = {0, 2};
  fixture.Cells = {{.Pattern = 2, .Row = 0, .Channel = 1, .Note = 300}};
  const auto loaded = LoadModule(MakeMod(fixture));
  ASSERT_EQ(loaded->Module.ErrorCode, LoadError::Loaded);
  // Three patterns and the unused entry 0.
  EXPECT_EQ(loaded->Module.Patterns.Count(), 4U);
  EXPECT_EQ(loaded->Cell(3, 1, 1).Period, 300);
  EXPECT_EQ(loaded->Header(1)->Data[0], 0);  // the samples come after all three patterns
}

TEST(ModLoaderTest, JumpsAndLoops) {
  ModFixture fixture;
  // Both loops run past their data. The first is short enough to fit, so its length stays and its
  // start moves back to 12,000 - 8,000 = 4,000. The second is longer than the sample, so it
  // becomes the whole sample.
  fixture.Samples = {{.Length = 12'000, .LoopStart = 10'000, .LoopLength = 8'000},
                     {.Length = 100, .LoopStart = 20, .LoopLength = 200}};
  fixture.Cells = {{.Row = 9, .Channel = 1, .Command = 0xB, .Param = 0x7F},
                   {.Row = 4, .Channel = 2, .Command = 0xB, .Param = 0xFF}};
  const auto loaded = LoadModule(MakeMod(fixture));
  EXPECT_EQ(loaded->Header(1)->LoopStart, 4'000);
  EXPECT_EQ(loaded->Header(1)->LoopLength, 8'000);
  EXPECT_EQ(loaded->Header(2)->LoopStart, 0);
  EXPECT_EQ(loaded->Header(2)->LoopLength, 100);
  EXPECT_EQ(loaded->Cell(1, 10, 1), (NoteCell{.Effect = Effect::PositionJump, .Param = 0x80}));
  // 0xFF plus one wraps to 0 in a byte.
  EXPECT_EQ(loaded->Cell(1, 5, 2), (NoteCell{.Effect = Effect::PositionJump, .Param = 0}));
  // The earliest jump, in row 4 of the file, ends the pattern. The later one in row 9 can still be
  // read as a cell, though it lies past the end.
  EXPECT_EQ(loaded->Module.FindPattern(1)->Rows, 5);
}

TEST(ModLoaderTest, MonoAndSpatialCopyChannelsToTheOtherSide) {
  ModFixture fixture;
  fixture.Cells.clear();
  for (int channel = 1; channel <= 4; ++channel) {
    // The period tells which channel a copy was made from.
    fixture.Cells.push_back({.Row = 0, .Channel = channel, .Note = 100 * channel});
  }
  EngineSettings mono = PlainSettings();
  mono.MonoMode = true;
  const auto loaded = LoadModule(MakeMod(fixture), mono);
  EXPECT_EQ(loaded->Module.ChannelCount, 8);
  std::vector<int> periods;
  for (int channel = 1; channel <= 8; ++channel) periods.push_back(loaded->Cell(1, 1, channel).Period);
  // Channels 5 to 8 copy 2, 1, 4 and 3. As the pan letters below show, each copy is on the other
  // side from its source: channel 2 is right and channel 5 left.
  EXPECT_THAT(periods, ElementsAre(100, 200, 300, 400, 200, 100, 400, 300));
  EXPECT_EQ(loaded->Module.PanLetters(), "LRRLLRRL");

  EngineSettings spatial = PlainSettings();
  spatial.SpatialSound = true;
  const auto wide = LoadModule(MakeMod(fixture), spatial);
  EXPECT_EQ(wide->Module.ChannelCount, 6);
  periods.clear();
  for (int channel = 1; channel <= 6; ++channel) periods.push_back(wide->Cell(1, 1, channel).Period);
  // Spatial sound copies just the first two channels, also swapped.
  EXPECT_THAT(periods, ElementsAre(100, 200, 300, 400, 200, 100));
}

TEST(ModLoaderTest, ASampleCutShortKeepsWhatThereIs) {
  ModFixture fixture;
  fixture.Samples = {{.Length = 2000}, {.Length = 2000}, {.Length = 8}};
  // The header, two patterns of 1,024 bytes, the whole first sample and 500 bytes of the second.
  // The second sample shrinks to those 500 bytes and the third gets no header.
  fixture.CutAt = 1084 + 2 * 1024 + 2000 + 500;
  const auto loaded = LoadModule(MakeMod(fixture));
  EXPECT_EQ(loaded->Module.ErrorCode, LoadError::FileTooShort);
  EXPECT_EQ(loaded->Header(1)->Length, 2000);
  EXPECT_EQ(loaded->Header(2)->Length, 500);
  EXPECT_EQ(loaded->Header(3), nullptr);

  ModFixture patterns_cut;
  // Ten bytes into the second pattern. That is 2,118 bytes, still over the 2,048 to which the
  // builder pads, so the cut stays a cut.
  patterns_cut.CutAt = 1084 + 1024 + 10;
  const auto cut = LoadModule(MakeMod(patterns_cut));
  EXPECT_EQ(cut->Module.ErrorCode, LoadError::FileTooShort);
  // Patterns come before the samples in the file, so a load that ends there has made no samples.
  EXPECT_EQ(cut->Module.Samples.Count(), 0U);
}

TEST(ModLoaderTest, TheModEditTrailerNamesItsVersion) {
  ModFixture fixture;
  fixture.ModEditVersion = 3;
  const auto loaded = LoadModule(MakeMod(fixture));
  EXPECT_EQ(loaded->Module.FormatCode, ModuleFormat::ModEdit);
  EXPECT_EQ(loaded->Module.FormatName(), "ModEdit v3.00");
}

TEST(ModLoaderTest, LowQualityHalvesTheSamples) {
  ModFixture fixture;
  fixture.Samples = {{.Length = 1000, .First = 3}};
  EngineSettings settings = PlainSettings();
  settings.LowQuality = true;
  const auto loaded = LoadModule(MakeMod(fixture), settings);
  EXPECT_EQ(loaded->Header(1)->Length, 500);
  // Each pair of bytes becomes its average, rounded down here from 3.5.
  EXPECT_EQ(loaded->Header(1)->Data[0], 3);  // (3 + 4) / 2
  EXPECT_EQ(loaded->Header(1)->RefRate, 2 * 8192);
}

TEST(ModLoaderTest, TheJmPlayerIsRecognisedAndRefused) {
  std::vector<uint8_t> file(2048);
  // The file has the name at its start and is otherwise zeros, so these six letters are all there
  // is to recognise.
  std::ranges::copy(std::string_view("JMPLAY"), file.begin());
  const auto loaded = LoadModule(file);
  EXPECT_EQ(loaded->Module.ErrorCode, LoadError::NotSupported);
  EXPECT_EQ(loaded->Module.FormatCode, ModuleFormat::JmPlayer);
}

TEST(ModLoaderTest, NoRoomIsOutOfMemory) {
  ModFixture fixture;
  fixture.Samples = {{.Length = 60'000}};
  // The sample alone is larger than the 50,000 bytes allowed. The format is known by then and
  // stays set.
  const auto loaded = LoadModule(MakeMod(fixture), PlainSettings(), "X.MOD", 50'000);
  EXPECT_EQ(loaded->Module.ErrorCode, LoadError::OutOfMemory);
  EXPECT_EQ(loaded->Module.FormatCode, ModuleFormat::NoiseTracker);
}

}  // namespace
}  // namespace sonvexa::test
