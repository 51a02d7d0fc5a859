// Small modules of every format the loaders read, built byte by byte. Each has its format's layout in
// full, with a few cells and samples that the tests set.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tests/engine/loaders/module_bytes.h"

namespace sonvexa::test {

// A cell as a tracker would enter it: `Note` is the format's own note value, 0 for none.
struct FixtureCell {
  int Pattern = 0;  // 0-based, as the file numbers them
  int Row = 0;      // 0-based
  int Channel = 1;  // 1-based
  int Note = 0;
  int Instrument = 0;
  int Volume = -1;  // -1: none
  int Command = 0;
  int Param = 0;
};

struct FixtureSample {
  std::string Name;
  uint32_t Length = 0;  // bytes
  uint32_t LoopStart = 0;
  uint32_t LoopLength = 0;
  uint8_t Volume = 64;
  uint16_t Rate = 8363;
  uint8_t First = 0;  // data bytes are First, First + 1, ...
};

// MOD: `Signature` "M.K.", "FLT4", "6CHN", "8CHN", or empty for the 15-sample layout. `Period` is taken
// from the cell's Note field. Sample lengths and loops are in bytes and must be even.
struct ModFixture {
  std::string Signature = "M.K.";
  int Channels = 4;
  std::string Title = "tiny mod";
  std::vector<uint8_t> Orders{0, 1};
  std::vector<uint8_t> HiddenOrders;  // order-table entries past the song length
  uint8_t Restart = 0;
  std::vector<FixtureSample> Samples{{.Name = "bass", .Length = 16, .Volume = 40}};
  std::vector<FixtureCell> Cells{
      {.Row = 0, .Channel = 1, .Note = 428, .Instrument = 1, .Command = 0xC, .Param = 0x20}};
  std::optional<uint8_t> ModEditVersion;
  size_t CutAt = 0;  // when not 0, the file ends there
};
std::vector<uint8_t> MakeMod(const ModFixture& fixture);

// S3M, final or beta layout. Notes are S3M note bytes (octave << 4 | semitone); the pattern pointer of
// a pattern listed in `NullPatterns` is 0.
struct S3mFixture {
  bool Beta = false;
  uint8_t BetaVersion = 20;
  std::string Title = "tiny s3m";
  uint8_t Speed = 6;
  uint8_t Tempo = 125;
  std::vector<uint8_t> Orders{0, 1, 255};
  int Patterns = 2;
  std::vector<int> NullPatterns;
  std::vector<FixtureSample> Samples{{.Name = "lead", .Length = 40, .Volume = 50, .Rate = 16'000}};
  std::vector<bool> Looped;              // per sample; loop end = LoopStart + LoopLength
  std::vector<uint8_t> InstrumentTypes;  // per sample, default 1
  std::vector<FixtureCell> Cells{{.Row = 0, .Channel = 1, .Note = 0x40, .Instrument = 1, .Volume = 30}};
};
std::vector<uint8_t> MakeS3m(const S3mFixture& fixture);

// STM: notes are STM note bytes (octave << 4 | semitone).
struct StmFixture {
  std::string Title = "tiny stm";
  uint8_t Speed = 6;
  std::vector<uint8_t> Orders{0, 1};  // the rest of the table is 99
  int Patterns = 2;
  std::vector<FixtureSample> Samples{{.Name = "pad", .Length = 20, .Volume = 60, .Rate = 8448}};
  std::vector<FixtureCell> Cells{{.Row = 0, .Channel = 1, .Note = 0x20, .Instrument = 1, .Volume = 64}};
};
std::vector<uint8_t> MakeStm(const StmFixture& fixture);

// 669: notes are 669 note values (period table index).
struct Fixture669 {
  std::string Signature = "if";
  std::vector<uint8_t> Orders{0, 1};  // the rest of the table is FFh
  std::vector<uint8_t> Speeds{4, 6};
  std::vector<uint8_t> BreakRows{63, 31};
  uint8_t Restart = 0;
  int Patterns = 2;
  std::vector<FixtureSample> Samples{{.Name = "sonic", .Length = 20, .LoopStart = 4, .LoopLength = 8}};
  std::vector<FixtureCell> Cells{{.Row = 0, .Channel = 1, .Note = 24, .Instrument = 1, .Volume = 8}};
};
std::vector<uint8_t> Make669(const Fixture669& fixture);

// PS16: a pattern is written as the bytes of its channel streams, each closed by FFh.
struct Ps16Fixture {
  std::string Title = "tiny ps16";
  std::vector<uint8_t> Orders{0};
  std::vector<std::vector<std::vector<uint8_t>>> Patterns{{{0x00, 0x19, 0x1C, 0x20}}};  // per channel
  std::vector<uint8_t> Rows{64};
  std::vector<FixtureSample> Samples{{.Length = 8, .Volume = 64}};
};
std::vector<uint8_t> MakePs16(const Ps16Fixture& fixture);
// A PS16 event on its row: the row byte, then the note (1..63), instrument, command and parameter.
std::vector<uint8_t> Ps16Event(int row, int note, int instrument, int command, int param);

// Oktalyzer: the chunks in order; ExtraChunks follow them.
struct OktFixture {
  std::vector<FixtureSample> Samples{{.Name = "okt", .Length = 16, .LoopStart = 4, .LoopLength = 4},
                                     {.Name = "empty"},
                                     {.Name = "second", .Length = 10}};
  uint16_t Speed = 5;
  std::vector<uint8_t> Orders{0, 1};
  int Channels = 4;
  std::vector<int> PatternRows{64, 32};
  std::vector<FixtureCell> Cells{
      {.Row = 0, .Channel = 1, .Note = 13, .Instrument = 0, .Command = 31, .Param = 0x45}};
  std::vector<uint8_t> ExtraChunks;
};
std::vector<uint8_t> MakeOkt(const OktFixture& fixture);

// MED, MMD0 or MMD1. Blocks list their track counts and line counts (rows - 1).
struct MedFixture {
  bool Mmd1 = false;
  std::vector<uint8_t> Orders{0, 1};
  std::vector<std::pair<int, int>> Blocks{{4, 63}, {8, 63}};
  std::vector<FixtureSample> Samples{{.Name = "med one", .Length = 12, .LoopStart = 2, .LoopLength = 4},
                                     {.Name = "synth"}};
  std::vector<int16_t> SampleTypes{0, -1};
  std::vector<uint8_t> TrackVolumes{64, 60, 50, 40};
  uint16_t Tempo = 0;  // the song's tempo fields; zeros leave the defaults
  uint8_t Flags2 = 0;
  uint8_t TicksPerRow = 0;
  bool Expansion = true;
  uint32_t ExpansionOffset = 0;  // when not 0, put there in place of where it belongs
  std::vector<FixtureCell> Cells{{.Row = 0, .Channel = 1, .Note = 1, .Instrument = 1, .Command = 0xD}};
};
std::vector<uint8_t> MakeMed(const MedFixture& fixture);

}  // namespace sonvexa::test
