/*
 * Feeds the loaders module files whose headers claim impossible lengths, loops and counts. A table
 * pairs a file builder with the error the load must end in and an optional check; a builder takes
 * a fixture's image and patches bytes at fixed offsets, or gives the fixture the bad values
 * itself. One test loads every case in turn and applies the same sample rules to whatever the load
 * left, also after an error. The patched offsets follow the layouts the Make functions write, so
 * the two must change together.
 */
#include <gmock/gmock.h>

#include <functional>

#include "tests/engine/loaders/load_helper.h"
#include "tests/engine/loaders/module_fixtures.h"

namespace sonvexa::test {
namespace {

// Files that claim what they do not hold: each loads to a known end without reading or writing out of
// bounds, and what it leaves is safe to play (every sample's data as long as its header says, every loop
// inside its data).
struct HostileCase {
  const char* Name;
  // Called when the test reaches the case, so the table holds no file images.
  std::function<std::vector<uint8_t>()> File;
  LoadError Error;
  // The default does nothing but can be called; an empty std::function would throw when the loop
  // calls it.
  std::function<void(const LoadedModule&)> Check = [](const LoadedModule&) {};
};

// Overwrites two bytes in place, low byte first. The file does not grow, so both must already lie
// inside it.
void SetWord(std::vector<uint8_t>& file, size_t at, uint16_t value) {
  file[at] = value & 0xFF;
  file[at + 1] = value >> 8;
}
void SetBigWord(std::vector<uint8_t>& file, size_t at, uint16_t value) {
  file[at] = value >> 8;
  file[at + 1] = value & 0xFF;
}

// The first instrument record of an S3M fixture: at the paragraph its pointer gives.
size_t FirstInstrument(const std::vector<uint8_t>& file) {
  // The pointer table follows the order list, which starts at 96. With 3 orders the first pointer
  // is at bytes 99 and 100, and a value of 7 there means byte 112.
  const size_t orders = file[32] | file[33] << 8;
  return 16 * size_t{static_cast<uint16_t>(file[96 + orders] | file[97 + orders] << 8)};
}

const HostileCase Cases[] = {
    {"S3M sample of negative length",
     [] {
       std::vector<uint8_t> file = MakeS3m({});
       const size_t record = FirstInstrument(file);
       // The length field is the four bytes at 16 of the record. 0xF0F0F0F0 has its top bit set,
       // so it is negative as a signed 32-bit number. The module still loads, without a header for
       // that sample.
       std::fill_n(file.begin() + record + 16, 4, 0xF0);
       return file;
     },
     LoadError::Loaded, [](const LoadedModule& m) { EXPECT_EQ(m.Header(1), nullptr); }},
    {"S3M sample larger than the player's memory",
     [] {
       std::vector<uint8_t> file = MakeS3m({});
       const size_t record = FirstInstrument(file);
       std::fill_n(file.begin() + record + 16, 4, 0xFF);
       // Byte 19 is the top byte of the length, so it becomes 0x7FFFFFFF: the largest positive
       // value, far over the 64 MB that LoadModule gives.
       file[record + 19] = 0x7F;
       return file;
     },
     LoadError::OutOfMemory},
    {"S3M loop that wraps past 2^31",
     [] {
       S3mFixture fixture;
       // The record stores the loop's end: 0x7FFFFFF0 + 100 is 0x80000054, which is negative when
       // read as signed.
       fixture.Samples = {{.Length = 40, .LoopStart = 0x7FFF'FFF0, .LoopLength = 100}};
       fixture.Looped = {true};
       return MakeS3m(fixture);
     },
     LoadError::Loaded, [](const LoadedModule& m) { EXPECT_FALSE(m.Header(1)->Looped()); }},
    {"PS16 loop that starts before the data",
     [] { return MakePs16({.Samples = {{.Length = 100, .LoopStart = 0xFFFF'FFFB, .LoopLength = 50}}}); },
     LoadError::Loaded, [](const LoadedModule& m) { EXPECT_FALSE(m.Header(1)->Looped()); }},
    {"S3M with 300 orders, instruments and patterns",
     [] {
       S3mFixture fixture;
       fixture.Orders = std::vector<uint8_t>(300, 0);
       fixture.Samples = std::vector<FixtureSample>(300, FixtureSample{.Length = 4});
       fixture.Patterns = 300;
       return MakeS3m(fixture);
     },
     LoadError::Loaded,
     [](const LoadedModule& m) {
       EXPECT_EQ(m.Module.SongLength, 256);
       // The last order kept still holds a value: the file's pattern 0 is the engine's pattern 1.
       // The 257 samples below are 256 and the unused entry 0.
       EXPECT_EQ(m.Module.OrderEntry(256), 1);
       EXPECT_EQ(m.Module.Samples.Count(), 257U);
     }},
    {"MED song of 1,000 positions",
     [] {
       std::vector<uint8_t> file = MakeMed({});
       // The song starts at 52 and its count of positions is the big-endian word at 506 of it.
       SetBigWord(file, 52 + 506, 1000);
       return file;
     },
     LoadError::Loaded, [](const LoadedModule& m) { EXPECT_EQ(m.Module.SongLength, 256); }},
    {"Oktalyzer song of 5,000 positions",
     [] {
       std::vector<uint8_t> file = MakeOkt({});
       constexpr std::string_view Plen = "PLEN";
       const auto plen = std::search(file.begin(), file.end(), Plen.begin(), Plen.end());
       // Skips the chunk's four-letter tag and its four-byte length to reach the count.
       SetBigWord(file, static_cast<size_t>(plen - file.begin()) + 8, 5000);
       return file;
     },
     LoadError::Loaded, [](const LoadedModule& m) { EXPECT_EQ(m.Module.SongLength, 256); }},
    {"Oktalyzer body of no rows",
     [] {
       OktFixture fixture;
       // A whole chunk by hand: tag, big-endian length 6, a row count of 0, then four bytes that
       // belong to no row. The fixture's own bodies are cleared below, so this is the one body in
       // the file.
       fixture.ExtraChunks = {'P', 'B', 'O', 'D', 0, 0, 0, 6, 0, 0, 1, 2, 3, 4};
       fixture.PatternRows.clear();
       fixture.Cells.clear();
       return MakeOkt(fixture);
     },
     LoadError::Loaded, [](const LoadedModule& m) { EXPECT_EQ(m.Module.Patterns.Count(), 0U); }},
    {"MED blocks of no tracks",
     [] {
       // The second number is the row count less one, so these are blocks of 64 rows and 1 row
       // without a track. The cells must go too, for a block of no size has no room for them.
       return MakeMed({.Blocks = {{0, 63}, {0, 0}}, .Cells = {}});
     },
     LoadError::Loaded, [](const LoadedModule& m) { EXPECT_EQ(m.Module.ChannelCount, 0); }},
    {"MMD1 block of 65,535 tracks and lines",
     [] {
       std::vector<uint8_t> file = MakeMed({.Mmd1 = true, .Blocks = {{1, 0}}, .Cells = {}});
       // The first entry of the block table, a big-endian offset. An MMD1 block opens with its
       // tracks and lines as words, which the next two calls overwrite.
       const size_t block =
           file[52 + 788] << 24 | file[53 + 788] << 16 | file[54 + 788] << 8 | file[55 + 788];
       SetBigWord(file, block, 0xFFFF);
       SetBigWord(file, block + 2, 0xFFFF);
       return file;
     },
     LoadError::FileTooShort},
    {"STM with no order entry", [] { return MakeStm({.Orders = {}}); }, LoadError::Loaded,
     [](const LoadedModule& m) { EXPECT_EQ(m.Module.SongLength, 0); }},
    {"S3M of no orders", [] { return MakeS3m({.Orders = {}}); }, LoadError::Loaded,
     [](const LoadedModule& m) {
       EXPECT_EQ(m.Module.SongLength, 0);
       EXPECT_EQ(m.Module.Patterns.Count(), 0U);
     }},
    {"PS16 pattern whose size is below its head",
     [] {
       std::vector<uint8_t> file = MakePs16({});
       // The first pattern starts at 747, and its size counts the three bytes of the head itself,
       // so 1 is less than any real pattern can have.
       SetWord(file, 747, 1);
       return file;
     },
     LoadError::Loaded},
    // What the fuzzer found slowest: a small file whose samples claim megabytes each. Each is taken and
    // zeroed until the memory runs out.
    {"669 whose samples claim more than the memory",
     [] {
       Fixture669 fixture;
       fixture.Samples = std::vector<FixtureSample>(255, FixtureSample{.Length = 4});
       std::vector<uint8_t> file = Make669(fixture);
       // Records of 25 bytes start at 497 and hold the length at 13. Byte 15 is its third byte, so
       // 0x40 adds 0x400000 to the 4 already there. At most 15 such samples fit in 64 MB.
       for (size_t n = 0; n < 255; ++n) file[497 + 25 * n + 15] = 0x40;  // 4 MB each
       return file;
     },
     LoadError::OutOfMemory,
     [](const LoadedModule& m) { EXPECT_EQ(m.Header(1)->Data.size(), (4U << 20) + 4); }},
    {"669 with 255 patterns in a short file",
     [] {
       std::vector<uint8_t> file = Make669({});
       // The pattern count. 255 patterns of 1,536 bytes would need 391,680 bytes.
       file[111] = 255;
       return file;
     },
     LoadError::FileTooShort},
};

TEST(HostileFilesTest, EndKnownAndLeaveWhatIsSafeToPlay) {
  for (const HostileCase& c : Cases) {
    SCOPED_TRACE(c.Name);
    const auto loaded = LoadModule(c.File());
    EXPECT_EQ(loaded->Module.ErrorCode, c.Error);
    for (size_t n = 0; n < loaded->Module.Samples.Count(); ++n) {
      const SampleHeader* header = loaded->Header(n);
      // A sample that was refused or is empty has nothing to check.
      if (header == nullptr || !header->HasData()) continue;
      EXPECT_EQ(header->Data.size(), static_cast<size_t>(header->Length));
      if (header->Looped()) {
        EXPECT_GE(header->LoopStart, 0);
        // Summed in 64 bits, so that a start and a length near 2^31 cannot overflow and pass by
        // wrapping.
        EXPECT_LE(int64_t{header->LoopStart} + header->LoopLength, header->Length);
      }
    }
    c.Check(*loaded);
  }
}

}  // namespace
}  // namespace sonvexa::test
