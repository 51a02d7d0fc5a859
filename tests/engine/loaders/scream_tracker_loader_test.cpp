/*
 * Loads Scream Tracker songs built by MakeS3m and MakeStm and checks how orders, cells, patterns
 * and samples are converted. The S3M tests cover the final and the beta layout, the STM tests the
 * older format. Where a fixture cannot express a damaged file, the test edits or shortens the
 * finished bytes before loading. Fixtures count patterns and rows from 0, the module from 1, and
 * orders shift the same way. A cell's volume is held one higher, so that 0 can mean none.
 */
#include <gmock/gmock.h>

#include "engine/module/effect_code.h"
#include "tests/engine/loaders/load_helper.h"
#include "tests/engine/loaders/module_fixtures.h"

namespace sonvexa::test {
namespace {

using testing::ElementsAre;

TEST(S3mLoaderTest, ReadsTheSongAndTheUsedSamples) {
  S3mFixture fixture;
  // Pattern 2 is in the file but not in this list, which is what keeps it from being loaded.
  fixture.Orders = {1, 0, 254, 1, 255, 255, 255};
  fixture.Patterns = 3;
  fixture.Samples = {{.Name = "lead",
                      .Length = 4000,
                      .LoopStart = 1000,
                      .LoopLength = 2000,
                      .Volume = 80,
                      .Rate = 16'000,
                      .First = 1},
                     {.Name = "unused", .Length = 40},
                     {.Name = "adlib", .Length = 40}};
  // Only the first sample has its loop switched on.
  fixture.Looped = {true};
  fixture.InstrumentTypes = {1, 1, 2};
  // Volume 63 is held as 64, and 64 stays 64, as the shifted value stops there. The cell on
  // channel 4 has no note, so it does not raise the channel count. Instrument 3 is used although
  // its type is 2, which shows that the type, not lack of use, leaves that sample out.
  fixture.Cells = {
      {.Pattern = 0, .Row = 0, .Channel = 2, .Note = 0x40, .Instrument = 1, .Volume = 63},
      {.Pattern = 0, .Row = 1, .Channel = 4, .Volume = 64, .Command = 1, .Param = 6},
      {.Pattern = 1, .Row = 2, .Channel = 1, .Note = 0x9B, .Instrument = 3, .Command = 3, .Param = 0x12}};
  const auto loaded = LoadModule(MakeS3m(fixture));
  const ModuleObject& module = loaded->Module;
  ASSERT_EQ(module.ErrorCode, LoadError::Loaded);
  EXPECT_EQ(module.FormatCode, ModuleFormat::ScreamTracker3);
  // The title keeps its padding: 8 letters and 20 blanks fill a field of 28.
  EXPECT_EQ(module.TitleString, std::string("tiny s3m") + std::string(20, ' '));
  EXPECT_TRUE(module.FastSlides);
  EXPECT_EQ(module.InitialSpeed, 6);
  EXPECT_EQ(module.InitialTempo, 125);
  EXPECT_EQ(module.RestartPosition, 0);
  // The end marks at the tail drop out; the 254 mark stays, naming pattern 255.
  EXPECT_EQ(module.SongLength, 4);
  EXPECT_THAT(std::vector(module.OrderList.begin(), module.OrderList.begin() + 4), ElementsAre(2, 1, 255, 2));
  // Channel 2 carries the last note; channel 1's note (octave 9) is beyond the table and takes its end.
  EXPECT_EQ(module.ChannelCount, 2);

  EXPECT_EQ(loaded->Cell(1, 1, 2), (NoteCell{.Instrument = 1, .Period = 428, .Volume = 64}));
  EXPECT_EQ(loaded->Cell(1, 2, 4), (NoteCell{.Volume = 64, .Effect = Effect::SetSpeed, .Param = 6}));
  EXPECT_EQ(loaded->Cell(2, 3, 1),
            (NoteCell{.Instrument = 3, .Period = 14, .Effect = Effect::PatternBreak, .Param = 0x12}));
  // The pattern break sits on the third row, and the pattern ends with it.
  EXPECT_EQ(module.FindPattern(2)->Rows, 3);
  EXPECT_EQ(module.FindPattern(3), nullptr);  // no order names it: not even made

  const SampleHeader* lead = loaded->Header(1);
  ASSERT_NE(lead, nullptr);
  EXPECT_EQ(lead->LoopStart, 1000);
  EXPECT_EQ(lead->LoopLength, 2000);
  // The file says 80; default volumes stop at 64.
  EXPECT_EQ(lead->DefaultVolume, 64);
  EXPECT_EQ(lead->RefRate, 8363);
  EXPECT_EQ(lead->SampleRate, 16'000);
  EXPECT_EQ(lead->Data.size(), 4000U);
  // The name of an unused sample is kept even though its data are not loaded.
  EXPECT_EQ(module.FindSample(2)->NameText(), "unused                ");
  EXPECT_EQ(loaded->Header(2), nullptr);  // no pattern uses it
  EXPECT_EQ(module.FindSample(3)->NameText(), "");
  // A pattern does name instrument 3, and its cell keeps the number, but an instrument of type 2
  // gives neither name nor data.
  EXPECT_EQ(loaded->Header(3), nullptr);
}

// The rows cover the parameter ranges that split one command into several effects. For command 4,
// an F in one digit with a nonzero other digit is a fine slide: F3 goes down by 3, 3F up by 3.
// With 0F the other digit is 0, so it remains a plain slide. Commands 5 and 6 are fine with F in
// the high digit, while E2 passes through unchanged. Jump targets gain 1, as patterns and orders
// count from 1. Commands 9 and 20 become codes 35 higher, 44 and 55.
TEST(S3mLoaderTest, CommandsBecomeInternalCodes) {
  const struct {
    int Command, Param;
    uint8_t Effect, Converted;
  } cases[] = {
      {2, 0x03, Effect::PositionJump, 4},
      {4, 0xF3, Effect::FineVolumeDown, 3},
      {4, 0x3F, Effect::FineVolumeUp, 3},
      {4, 0x0F, Effect::VolumeSlide, 0x0F},
      {4, 0x30, Effect::VolumeSlide, 0x30},
      {5, 0xF2, Effect::FineSlideDown, 2},
      {5, 0xE2, Effect::SlideDown, 0xE2},
      {6, 0xF4, Effect::FineSlideUp, 4},
      {6, 0x10, Effect::SlideUp, 0x10},
      {7, 0x20, Effect::TonePortamento, 0x20},
      {8, 0x48, Effect::Vibrato, 0x48},
      {10, 0x37, Effect::Arpeggio, 0x37},
      {9, 0x11, 44, 0x11},
      {20, 0x02, 55, 0x02},
  };
  // Each case loads a file of its own, with the command in the first cell; the message names the
  // command that failed.
  for (const auto& c : cases) {
    S3mFixture fixture;
    fixture.Cells = {
        {.Row = 0, .Channel = 1, .Note = 0x40, .Instrument = 1, .Command = c.Command, .Param = c.Param}};
    const auto loaded = LoadModule(MakeS3m(fixture));
    const NoteCell cell = loaded->Cell(1, 1, 1);
    EXPECT_EQ(cell.Effect, c.Effect) << c.Command;
    EXPECT_EQ(cell.Param, c.Converted) << c.Command;
  }
}

TEST(S3mLoaderTest, PatternsHoldTracksUpToOnePastTheHighestChannel) {
  S3mFixture fixture;
  // Three kinds of channel: one with a note, one with only a volume, and one above the 16 that are
  // stored.
  fixture.Cells = {{.Row = 0, .Channel = 1, .Note = 0x40, .Instrument = 1},
                   {.Row = 3, .Channel = 4, .Volume = 10},
                   {.Row = 4, .Channel = 20, .Note = 0x40, .Instrument = 1}};
  const auto loaded = LoadModule(MakeS3m(fixture));
  const PatternObject& pattern = *loaded->Module.FindPattern(1);
  EXPECT_EQ(loaded->Module.ChannelCount, 1);  // the only note of channels 1..16 is on channel 1
  EXPECT_NE(pattern.TrackOf(16), 0);          // channel 20 is named, so all 16 are stored
  EXPECT_EQ(loaded->Cell(1, 4, 4).Volume, 11);
  // Row 5 holds the note of channel 20, which must not turn up in these tracks.
  for (int channel = 5; channel <= 16; ++channel) EXPECT_EQ(loaded->Cell(1, 5, channel), NoteCell{});

  S3mFixture narrow;
  narrow.Cells = {{.Row = 0, .Channel = 3, .Note = 0x40, .Instrument = 1}};
  const auto few = LoadModule(MakeS3m(narrow));
  EXPECT_EQ(few->Module.ChannelCount, 3);
  // The highest channel is 3, so track 4 is stored as well and track 5 is not.
  EXPECT_NE(few->Module.FindPattern(1)->TrackOf(4), 0);
  EXPECT_EQ(few->Module.FindPattern(1)->TrackOf(5), 0);
}

TEST(S3mLoaderTest, APatternAtParagraphZeroIsEmpty) {
  S3mFixture fixture;
  fixture.Orders = {0, 1};
  fixture.NullPatterns = {0};
  fixture.Cells = {{.Pattern = 1, .Row = 0, .Channel = 1, .Note = 0x40, .Instrument = 1}};
  const auto loaded = LoadModule(MakeS3m(fixture));
  ASSERT_EQ(loaded->Module.ErrorCode, LoadError::Loaded);
  // The pattern object exists, unlike one that no order names; it has its 64 rows and track number
  // 0 for each of the 16 channels.
  const PatternObject& empty = *loaded->Module.FindPattern(1);
  EXPECT_EQ(empty.Rows, 64);
  for (int channel = 1; channel <= 16; ++channel) EXPECT_EQ(empty.TrackOf(channel), 0);
  // The missing pattern does not disturb the one after it.
  EXPECT_EQ(loaded->Cell(2, 1, 1).Period, 428);
}

TEST(S3mLoaderTest, AnInstrumentAtParagraphZeroIsNone) {
  // Read as an instrument record, this header would say "sample" in its first byte.
  S3mFixture fixture{.Title = "\x01 header"};
  fixture.Samples = {{.Name = "lead", .Length = 40}, {.Name = "bass", .Length = 40}};
  // Both instruments are played, so the first one's missing header can come only from its pointer
  // and not from lack of use.
  fixture.Cells = {{.Row = 0, .Channel = 1, .Note = 0x40, .Instrument = 1},
                   {.Row = 1, .Channel = 1, .Note = 0x40, .Instrument = 2}};
  std::vector<uint8_t> file = MakeS3m(fixture);
  // The instrument pointers follow the 96-byte header and the orders, one byte each: 96 + 3 = 99
  // here. A pointer has two bytes, and both must be cleared.
  const size_t first_pointer = 96 + fixture.Orders.size();
  file[first_pointer] = 0;
  file[first_pointer + 1] = 0;
  const auto loaded = LoadModule(file);
  ASSERT_EQ(loaded->Module.ErrorCode, LoadError::Loaded);
  EXPECT_EQ(loaded->Module.FindSample(1)->NameText(), "");
  EXPECT_EQ(loaded->Header(1), nullptr);
  EXPECT_EQ(loaded->Header(2)->Data.size(), 40U);
}

TEST(S3mLoaderTest, OrderBoundsOfTheCaller) {
  S3mFixture fixture;
  fixture.Orders = {0, 1, 0, 1};
  // The bounds must be set before the loaders run, so the module is made by hand here and
  // LoadModule is not used.
  const auto loaded = std::make_unique<LoadedModule>(PlainSettings(), size_t{1} << 20);
  loaded->Module.LoadFirstOrder = 2;
  // This is the last position to load, not a count: from 2 to 3 gives two entries. Position 1
  // stays 0, position 4 is left out, and the song length is 3.
  loaded->Module.LoadMaxOrders = 3;
  MemoryStream stream(MakeS3m(fixture));
  loaded->Module.RunLoaders(stream, LoaderTable);
  EXPECT_EQ(loaded->Module.SongLength, 3);
  EXPECT_THAT(std::vector(loaded->Module.OrderList.begin(), loaded->Module.OrderList.begin() + 3),
              ElementsAre(0, 2, 1));
}

TEST(S3mLoaderTest, TheBetaLayout) {
  S3mFixture fixture{.Beta = true};
  fixture.Speed = 5;
  // The extra entry in the file's count must not show up in SongLength, which stays 2.
  fixture.Orders = {1, 0};  // the count in the file is one more
  // The beta holds the speed in the high digit, so 0x60 means 6; the final layout takes the
  // parameter as it is.
  fixture.Cells = {{.Row = 0, .Channel = 1, .Note = 0x40, .Instrument = 1, .Command = 1, .Param = 0x60}};
  const auto loaded = LoadModule(MakeS3m(fixture));
  ASSERT_EQ(loaded->Module.ErrorCode, LoadError::Loaded);
  EXPECT_EQ(loaded->Module.FormatCode, ModuleFormat::ScreamTracker3Beta);
  EXPECT_EQ(loaded->Module.FormatName(), "Scream Tracker 3.0\xE1");
  EXPECT_EQ(loaded->Module.InitialSpeed, 5);
  EXPECT_EQ(loaded->Module.InitialTempo, 125);
  EXPECT_EQ(loaded->Module.TitleString, "tiny s3m            ");
  EXPECT_EQ(loaded->Module.SongLength, 2);
  EXPECT_EQ(loaded->Module.OrderEntry(1), 2);
  EXPECT_EQ(loaded->Module.OrderEntry(2), 1);
  EXPECT_EQ(loaded->Cell(1, 1, 1),
            (NoteCell{.Instrument = 1, .Period = 428, .Effect = Effect::SetSpeed, .Param = 6}));
  // The reference rate differs from the 8363 of the final layout.
  EXPECT_EQ(loaded->Header(1)->RefRate, 8448);
}

TEST(S3mLoaderTest, AnOldBetaPatternNearTheEndIsTooShort) {
  S3mFixture fixture{.Beta = true, .BetaVersion = 14};
  fixture.Samples = {{.Length = 3000}};
  std::vector<uint8_t> file = MakeS3m(fixture);
  // The cut is longer than the 3000 bytes of sample data, so at least 2001 other bytes go too.
  // That is an error and no sample gets loaded, whereas an STM file with short sample data still
  // loads.
  file.resize(file.size() - 5001);
  const auto loaded = LoadModule(file);
  EXPECT_EQ(loaded->Module.ErrorCode, LoadError::FileTooShort);
  EXPECT_EQ(loaded->Header(1), nullptr);
}

TEST(StmLoaderTest, ReadsTheSongCellsAndSamples) {
  StmFixture fixture;
  // The 99 between two patterns stays and becomes 100; the 99 and 0xFF at the tail drop out,
  // leaving 4 orders.
  fixture.Orders = {0, 1, 99, 1, 99, 0xFF};
  fixture.Samples = {{.Name = "pad",
                      .Length = 300,
                      .LoopStart = 100,
                      .LoopLength = 50,
                      .Volume = 70,
                      .Rate = 8000,
                      .First = 7},
                     {.Name = "kick", .Length = 30}};
  // Note 0x20 gives period 428, which S3M reaches with 0x40, two octaves higher. Note 0x00 gives
  // no period, and -1 is stored as byte 255, which is no note either. Octave 7, semitone 11 lies
  // past the table and takes its last period, 14. Volume 65 means none, while 0 is a real volume
  // and is held as 1. The speed sits in the high digit, so 0x80 sets 8.
  fixture.Cells = {
      {.Row = 0, .Channel = 1, .Note = 0x20, .Instrument = 1, .Volume = 64},
      {.Row = 1, .Channel = 2, .Note = 0x00, .Instrument = 2, .Volume = 65},
      {.Row = 2, .Channel = 3, .Note = -1, .Volume = 10, .Command = 1, .Param = 0x80},
      {.Row = 3, .Channel = 4, .Note = 0x7B, .Instrument = 2, .Volume = 0, .Command = 3, .Param = 1},
      {.Pattern = 1, .Row = 0, .Channel = 1, .Note = 0x2C, .Instrument = 1, .Command = 9}};
  const auto loaded = LoadModule(MakeStm(fixture));
  const ModuleObject& module = loaded->Module;
  ASSERT_EQ(module.ErrorCode, LoadError::Loaded);
  EXPECT_EQ(module.FormatCode, ModuleFormat::ScreamTracker2);
  EXPECT_EQ(module.SongLength, 4);
  EXPECT_THAT(std::vector(module.OrderList.begin(), module.OrderList.begin() + 4), ElementsAre(1, 2, 100, 2));
  EXPECT_EQ(module.RestartPosition, 1);
  EXPECT_EQ(module.ChannelCount, 4);
  EXPECT_TRUE(module.FastSlides);

  EXPECT_EQ(loaded->Cell(1, 1, 1), (NoteCell{.Instrument = 1, .Period = 428, .Volume = 64}));
  EXPECT_EQ(loaded->Cell(1, 2, 2), (NoteCell{.Instrument = 2}));
  EXPECT_EQ(loaded->Cell(1, 3, 3), (NoteCell{.Volume = 11, .Effect = Effect::SetSpeed, .Param = 8}));
  EXPECT_EQ(loaded->Cell(1, 4, 4),
            (NoteCell{.Instrument = 2, .Period = 14, .Volume = 1, .Effect = 14, .Param = 1}));
  // Command 3 on the fourth row ends the pattern there.
  EXPECT_EQ(module.FindPattern(1)->Rows, 4);
  EXPECT_EQ(loaded->Cell(2, 1, 1), (NoteCell{.Instrument = 1, .Effect = 44}));  // semitone 12: no period

  const SampleHeader* pad = loaded->Header(1);
  EXPECT_EQ(pad->LoopStart, 100);
  EXPECT_EQ(pad->LoopLength, 50);
  // The file says 70, which is cut to 64.
  EXPECT_EQ(pad->DefaultVolume, 64);
  EXPECT_EQ(pad->RefRate, 8448);
  EXPECT_EQ(pad->SampleRate, 8000);
  EXPECT_EQ(pad->Data[0], 7);
  // The second sample starts with its own first byte, 0, and not with bytes of the 300 before it.
  EXPECT_EQ(loaded->Header(2)->Data[0], 0);
  EXPECT_EQ(loaded->Header(2)->LoopLength, 0);
  EXPECT_EQ(module.FindSample(2)->NameText(), "kick          ");
}

TEST(StmLoaderTest, DataCutShortLoadsAsSilence) {
  StmFixture fixture;
  fixture.Samples = {{.Length = 10, .First = 5}, {.Length = 3000, .First = 1}};
  std::vector<uint8_t> file = MakeStm(fixture);
  // The cut reaches into the data of the second sample and leaves part of it, while the first
  // sample stays whole.
  file.resize(file.size() - 1000);
  const auto loaded = LoadModule(file);
  EXPECT_EQ(loaded->Module.ErrorCode, LoadError::Loaded);
  EXPECT_EQ(loaded->Header(1)->Data[0], 5);
  // A read that the file cannot serve whole gives zeros only.
  ASSERT_EQ(loaded->Header(2)->Data.size(), 3000U);
  // The bytes written were 1, 2, 3 and so on, so zeros throughout show that the part still in the
  // file was not kept either.
  EXPECT_TRUE(std::ranges::all_of(loaded->Header(2)->Data.Bytes(), [](int8_t byte) { return byte == 0; }));
}

}  // namespace
}  // namespace sonvexa::test
