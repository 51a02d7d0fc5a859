/*
 * Turns the fixture structs into complete module files of seven formats. Every builder writes
 * through ModuleBytes, whose position moves on with each byte and which fills gaps with zeros, so
 * tables and defaults can be laid down first and overwritten later with At. Patterns are laid out
 * whole before the sample data, for a loader finds many parts by adding up the sizes before them.
 * In the fixtures patterns and rows count from 0, but channels and instruments from 1. Values are
 * cast to the width of their field without a check.
 */
#include "tests/engine/loaders/module_fixtures.h"

#include <algorithm>

namespace sonvexa::test {

namespace {

// The bytes count up from First and wrap at 256: with First 10, byte 15 is 25. One byte is thus
// enough for a test to tell whether the data start in the right place.
void PutData(ModuleBytes& bytes, const FixtureSample& sample) {
  for (uint32_t i = 0; i < sample.Length; ++i) bytes.Byte(static_cast<uint8_t>(sample.First + i));
}

// The highest pattern number in either list plus one: {0} and {0, 2} give 3, even though pattern 1
// is not named. Empty lists give 0.
int PatternsOf(const std::vector<uint8_t>& orders, const std::vector<uint8_t>& more = {}) {
  int patterns = 0;
  for (const uint8_t order : orders) patterns = std::max(patterns, order + 1);
  for (const uint8_t order : more) patterns = std::max(patterns, order + 1);
  return patterns;
}

}  // namespace

std::vector<uint8_t> MakeMod(const ModFixture& f) {
  const bool old = f.Signature.empty();
  const size_t records = old ? 15 : 31;
  // 15 records end at 470 and 31 at 950. Two bytes and 128 orders more give 600, where the old
  // kind's patterns begin, or 1080, where the signature comes before the patterns at 1084.
  const size_t song = 20 + 30 * records;
  const size_t first_pattern = old ? 600 : 1084;
  ModuleBytes bytes;
  bytes.At(0).Text(f.Title.substr(0, 20));
  for (size_t n = 0; n < f.Samples.size() && n < records; ++n) {
    const FixtureSample& s = f.Samples[n];
    bytes.At(20 + 30 * n).Text(s.Name.substr(0, 22));
    // Lengths and loops are stored in units of two bytes, so they should be even. With an odd
    // length the record would say one byte less than PutData writes, and every later sample would
    // be read one byte off.
    bytes.At(20 + 30 * n + 22).BigWord(static_cast<uint16_t>(s.Length / 2)).Byte(0).Byte(s.Volume);
    bytes.BigWord(static_cast<uint16_t>(s.LoopStart / 2)).BigWord(static_cast<uint16_t>(s.LoopLength / 2));
  }
  bytes.At(song).Byte(static_cast<uint8_t>(f.Orders.size())).Byte(f.Restart);
  for (const uint8_t order : f.Orders) bytes.Byte(order);
  // Placed right after the played orders but not counted in the song length. Both lists together
  // have room for 128.
  for (const uint8_t order : f.HiddenOrders) bytes.Byte(order);
  bytes.At(song + 2 + 128);
  if (!old) bytes.Text(f.Signature);

  const int patterns = PatternsOf(f.Orders, f.HiddenOrders);
  const size_t pattern_size = 64 * 4 * f.Channels;
  // Touches the last pattern byte, so that the patterns have their full size even if no cell or
  // sample comes after.
  bytes.At(first_pattern + patterns * pattern_size - 1).Byte(0);
  for (const FixtureCell& c : f.Cells) {
    bytes.At(first_pattern + c.Pattern * pattern_size + 4 * (c.Row * f.Channels + c.Channel - 1));
    // Instrument 17 with note 428 (0x1AC), command 0xC and parameter 0x50 becomes 11 AC 1C 50 in
    // hex: the instrument's fifth bit sits above the note and its low four bits above the command.
    bytes.Byte(static_cast<uint8_t>((c.Instrument & 0x10) | ((c.Note >> 8) & 0x07)));
    bytes.Byte(static_cast<uint8_t>(c.Note & 0xFF));
    bytes.Byte(static_cast<uint8_t>((c.Instrument & 0x0F) << 4 | (c.Command & 0x0F)));
    bytes.Byte(static_cast<uint8_t>(c.Param));
  }
  bytes.At(first_pattern + patterns * pattern_size);
  for (const FixtureSample& s : f.Samples) PutData(bytes, s);
  // The trailer must directly follow the last sample's data.
  if (f.ModEditVersion) bytes.Bytes({0x00, 0x11, 0x55, 0x33, 0x22, 0x11, 0x01}).Byte(*f.ModEditVersion);
  std::vector<uint8_t> file = bytes.File(0);
  if (f.CutAt != 0) file.resize(f.CutAt);
  // Padding comes after the cut, so a cut below 2,048 gives zeros where the data were, not a
  // shorter file.
  if (file.size() < 2048) file.resize(2048);
  return file;
}

std::vector<uint8_t> MakeS3m(const S3mFixture& f) {
  ModuleBytes bytes;
  const auto instruments = static_cast<uint16_t>(f.Samples.size());
  const auto patterns = static_cast<uint16_t>(f.Patterns);
  // The tables, then everything else in whole paragraphs after them.
  size_t free_at = 0;
  // Takes the next free place that is a multiple of 16 and returns its number in paragraphs. With
  // 101 bytes used, a request for 80 returns 7 and moves the free place to 7 x 16 + 80 = 192.
  auto paragraph = [&](size_t size) {
    const size_t at = (free_at + 15) / 16;
    free_at = at * 16 + size;
    return static_cast<uint16_t>(at);
  };
  std::vector<uint16_t> instrument_pointers;
  std::vector<uint16_t> pattern_pointers;

  if (!f.Beta) {
    bytes.At(0).Text(f.Title.substr(0, 28));
    bytes.At(28).Bytes({0x1A, 16});
    bytes.At(32).Word(static_cast<uint16_t>(f.Orders.size())).Word(instruments).Word(patterns);
    bytes.At(40).Word(0x1320).Word(2).Text("SCRM").Byte(64).Byte(f.Speed).Byte(f.Tempo).Byte(0xB0);
    bytes.At(96);
    for (const uint8_t order : f.Orders) bytes.Byte(order);
    // Leaves room for both pointer tables after the orders. They are filled in last, when every
    // pointer is known.
    free_at = 96 + f.Orders.size() + 2 * instruments + 2 * patterns;
  } else {
    bytes.At(0).Text(f.Title.substr(0, 20));
    bytes.At(28).Byte(f.BetaVersion);
    bytes.At(43).Byte(static_cast<uint8_t>(f.Speed << 4));
    bytes.At(48).Word(patterns).Word(instruments).Word(static_cast<uint16_t>(f.Orders.size() + 1));
    bytes.At(60).Text("SCRM");
    free_at = 64;
    // A head of 32 bytes, then five bytes an order, of which the first is the pattern.
    const uint16_t order_table = paragraph(32 + 5 * f.Orders.size());
    bytes.At(36).Word(order_table);
    bytes.At(order_table * 16 + 32);
    for (const uint8_t order : f.Orders) bytes.Bytes({order, 0, 0, 0, 0});
  }

  // All records are reserved before any pattern or sample data; their contents are written further
  // down, once the data have a place.
  for (size_t n = 0; n < f.Samples.size(); ++n) instrument_pointers.push_back(paragraph(80));
  for (int p = 0; p < f.Patterns; ++p) {
    std::vector<uint8_t> packed;
    for (int row = 0; row < 64; ++row) {
      for (const FixtureCell& c : f.Cells) {
        if (c.Pattern != p || c.Row != row) continue;
        // The low five bits are the channel from 0, and the three flags say which bytes follow. A
        // note and a command on channel 3 give 2 + 0x20 + 0x80 = 0xA2, then four bytes. A cell on
        // channel 1 that sets nothing would give 0, which means the end of the row.
        uint8_t what = static_cast<uint8_t>((c.Channel - 1) & 0x1F);
        if (c.Note != 0 || c.Instrument != 0) what |= 0x20;
        // A negative volume means none, since 0 is a real volume.
        if (c.Volume >= 0) what |= 0x40;
        if (c.Command != 0) what |= 0x80;
        packed.push_back(what);
        if ((what & 0x20) != 0) {
          packed.push_back(static_cast<uint8_t>(f.Beta ? c.Note - 0x20 : c.Note));
          packed.push_back(static_cast<uint8_t>(c.Instrument));
        }
        if ((what & 0x40) != 0) packed.push_back(static_cast<uint8_t>(c.Volume));
        if ((what & 0x80) != 0) {
          packed.push_back(static_cast<uint8_t>(c.Command));
          packed.push_back(static_cast<uint8_t>(c.Param));
        }
      }
      // Ends the row; an empty row is just this byte.
      packed.push_back(0);
    }
    // Beta versions up to 14 have no length word. Where there is one, it counts its own two bytes.
    const bool with_length = !f.Beta || f.BetaVersion > 14;
    const uint16_t at = paragraph(packed.size() + 2);
    // The pattern's data are written all the same; just its pointer is 0.
    pattern_pointers.push_back(std::ranges::count(f.NullPatterns, p) != 0 ? 0 : at);
    bytes.At(at * 16);
    if (with_length) bytes.Word(static_cast<uint16_t>(packed.size() + 2));
    for (const uint8_t byte : packed) bytes.Byte(byte);
  }
  for (size_t n = 0; n < f.Samples.size(); ++n) {
    const FixtureSample& s = f.Samples[n];
    const uint16_t data = paragraph(s.Length);
    bytes.At(data * 16);
    PutData(bytes, s);
    // Samples beyond the end of these lists get type 1 and no loop.
    const uint8_t type = n < f.InstrumentTypes.size() ? f.InstrumentTypes[n] : 1;
    const bool looped = n < f.Looped.size() && f.Looped[n];
    bytes.At(instrument_pointers[n] * 16).Byte(type).At(instrument_pointers[n] * 16 + 14).Word(data);
    // The length lands at 16 of the record, where the hostile files patch it. The format stores
    // the loop's end, not its length, and the flag below, not these numbers, says whether the
    // sample loops.
    bytes.Long(s.Length).Long(s.LoopStart).Long(s.LoopStart + s.LoopLength).Byte(s.Volume).Byte(0).Byte(0);
    bytes.Byte(looped ? 1 : 0).Long(s.Rate);
    bytes.At(instrument_pointers[n] * 16 + 48).Text(s.Name.substr(0, 28));
    bytes.At(instrument_pointers[n] * 16 + 76).Text("SCRS");
  }

  if (!f.Beta) {
    bytes.At(96 + f.Orders.size());
    for (const uint16_t pointer : instrument_pointers) bytes.Word(pointer);
    for (const uint16_t pointer : pattern_pointers) bytes.Word(pointer);
  } else {
    // The beta keeps its pointer tables anywhere and finds them by the paragraph numbers at 32 and
    // 34, so they can go after everything else.
    const uint16_t instrument_table = paragraph(2 * instruments);
    bytes.At(34).Word(instrument_table).At(instrument_table * 16);
    for (const uint16_t pointer : instrument_pointers) bytes.Word(pointer);
    const uint16_t pattern_table = paragraph(2 * patterns);
    bytes.At(32).Word(pattern_table).At(pattern_table * 16);
    for (const uint16_t pointer : pattern_pointers) bytes.Word(pointer);
    // The beta reads 5,000 bytes of each pattern whatever its length.
    bytes.At(paragraph(0) * 16 + 5000).Byte(0);
  }
  return bytes.File();
}

std::vector<uint8_t> MakeStm(const StmFixture& f) {
  ModuleBytes bytes;
  bytes.At(0).Text(f.Title.substr(0, 20)).At(20).Text("!Scream!").Bytes({0x1A, 2, 2, 21});
  bytes.Byte(static_cast<uint8_t>(f.Speed << 4)).Byte(static_cast<uint8_t>(f.Patterns)).Byte(64);
  for (size_t n = 0; n < f.Samples.size(); ++n) {
    const FixtureSample& s = f.Samples[n];
    bytes.At(48 + 32 * n).Text(s.Name.substr(0, 12));
    const bool looped = s.LoopLength != 0;
    bytes.At(48 + 32 * n + 16).Word(static_cast<uint16_t>(s.Length));
    bytes.Word(looped ? static_cast<uint16_t>(s.LoopStart) : 0);
    // An end of 0xFFFF marks a sample without a loop.
    bytes.Word(looped ? static_cast<uint16_t>(s.LoopStart + s.LoopLength) : 0xFFFF);
    bytes.Byte(s.Volume).Byte(0).Word(s.Rate);
  }
  // Fills the whole table with 99 and goes back, so that entries after the song's orders are 99
  // and an empty list leaves 99 in the first.
  bytes.At(1040).Fill(128, 99).At(1040);
  for (const uint8_t order : f.Orders) bytes.Byte(order);
  for (int p = 0; p < f.Patterns; ++p) {
    bytes.At(1168 + 1024 * p);
    // An empty cell: no note, and a volume of 65 split as in the cells below, 1 in the second byte
    // and 0x80 in the third.
    for (int cell = 0; cell < 256; ++cell) bytes.Bytes({0xFF, 0x01, 0x80, 0x00});
  }
  for (const FixtureCell& c : f.Cells) {
    const int volume = c.Volume < 0 ? 65 : c.Volume;
    bytes.At(1168 + 1024 * c.Pattern + 16 * c.Row + 4 * (c.Channel - 1));
    bytes.Byte(static_cast<uint8_t>(c.Note < 0 ? 0xFF : c.Note));
    // The volume's low three bits go here, and the rest, moved up by one, above the command.
    // Volume 45 (0x2D) gives 5 here and 0x50 in the next byte.
    bytes.Byte(static_cast<uint8_t>(c.Instrument << 3 | (volume & 0x07)));
    bytes.Byte(static_cast<uint8_t>((volume & 0x78) << 1 | (c.Command & 0x0F)))
        .Byte(static_cast<uint8_t>(c.Param));
  }
  bytes.At(1168 + 1024 * f.Patterns);
  for (const FixtureSample& s : f.Samples) PutData(bytes, s);
  return bytes.File();
}

std::vector<uint8_t> Make669(const Fixture669& f) {
  ModuleBytes bytes;
  bytes.At(0).Text(f.Signature).At(110).Byte(static_cast<uint8_t>(f.Samples.size()));
  bytes.Byte(static_cast<uint8_t>(f.Patterns)).Byte(f.Restart);
  // Unused orders stay 0xFF. The speeds at 241 and the break rows at 369 are further tables of 128
  // bytes, which brings the sample records to 497.
  bytes.At(113).Fill(128, 0xFF).At(113);
  for (const uint8_t order : f.Orders) bytes.Byte(order);
  bytes.At(241);
  for (const uint8_t speed : f.Speeds) bytes.Byte(speed);
  bytes.At(369);
  for (const uint8_t row : f.BreakRows) bytes.Byte(row);
  bytes.At(497);
  for (const FixtureSample& s : f.Samples) {
    const size_t at = bytes.Here();
    // Setting the position after the name gives it 13 bytes however short it is; with three longs
    // a record is 25 bytes.
    bytes.Text(s.Name.substr(0, 13))
        .At(at + 13)
        .Long(s.Length)
        .Long(s.LoopStart)
        .Long(s.LoopStart + s.LoopLength);
  }
  const size_t first_pattern = bytes.Here();
  for (int p = 0; p < f.Patterns; ++p) {
    // The empty cell. A pattern is 64 rows of 8 channels of 3 bytes, 1,536 in all.
    for (int cell = 0; cell < 64 * 8; ++cell) bytes.Bytes({0xFF, 0x00, 0xFF});
  }
  for (const FixtureCell& c : f.Cells) {
    bytes.At(first_pattern + 1536 * c.Pattern + 24 * c.Row + 3 * (c.Channel - 1));
    const int instrument = c.Instrument - 1;
    if (c.Instrument != 0) {
      // Six bits of note, then the instrument's top two bits. Instrument 33 is stored as 32, which
      // puts 2 here and 0 in the high half of the next byte.
      bytes.Byte(static_cast<uint8_t>(c.Note << 2 | ((instrument >> 4) & 0x03)));
      bytes.Byte(static_cast<uint8_t>((instrument & 0x0F) << 4 | std::max(c.Volume, 0)));
    } else {
      // Without an instrument there is no note: 0xFE sets the volume alone and 0xFF leaves the
      // channel as it is.
      bytes.Byte(c.Volume >= 0 ? 0xFE : 0xFF).Byte(static_cast<uint8_t>(std::max(c.Volume, 0)));
    }
    bytes.Byte(static_cast<uint8_t>(c.Command << 4 | c.Param));
  }
  bytes.At(first_pattern + 1536 * f.Patterns);
  for (const FixtureSample& s : f.Samples) {
    // This format stores unsigned bytes, so the top bit is flipped; turned back, they are the same
    // rising values PutData writes.
    for (uint32_t i = 0; i < s.Length; ++i) bytes.Byte(static_cast<uint8_t>(s.First + i) ^ 0x80);
  }
  return bytes.File();
}

std::vector<uint8_t> Ps16Event(int row, int note, int instrument, int command, int param) {
  // The note has the low six bits and the instrument's fifth bit moves up to 0x40: note 5 with
  // instrument 17 gives 0x45, and 1 in the high half of the next byte.
  const auto e0 = static_cast<uint8_t>(note | (instrument & 0x10) << 2);
  const auto e1 = static_cast<uint8_t>((instrument & 0x0F) << 4 | command);
  // A negative row leaves the row byte out, and the top bit of the first byte says so. Otherwise
  // the event starts with its row.
  if (row < 0) return {static_cast<uint8_t>(e0 | 0x80), e1, static_cast<uint8_t>(param)};
  return {static_cast<uint8_t>(row), e0, e1, static_cast<uint8_t>(param)};
}

std::vector<uint8_t> MakePs16(const Ps16Fixture& f) {
  ModuleBytes bytes;
  bytes.At(0).Text("PS16").Byte(0xFE).Text(f.Title.substr(0, 75));
  bytes.At(86).Byte(static_cast<uint8_t>(f.Patterns.size()));
  bytes.At(91).Byte(static_cast<uint8_t>(f.Orders.size()));
  for (const uint8_t order : f.Orders) bytes.Byte(order);
  for (size_t n = 0; n < f.Samples.size(); ++n) {
    const FixtureSample& s = f.Samples[n];
    // Records are 17 bytes from 220 on, and 31 of them end at 747, where the patterns start. The
    // length's upper word is written as 0, so a sample must be shorter than 65,536 bytes.
    bytes.At(220 + 17 * n + 1).Byte(s.Volume).Byte(0).Word(static_cast<uint16_t>(s.Length));
    bytes.Word(0).Long(s.LoopStart).Long(s.LoopLength);
  }
  bytes.At(747);
  for (size_t p = 0; p < f.Patterns.size(); ++p) {
    std::vector<uint8_t> data;
    for (int channel = 0; channel < 16; ++channel) {
      if (static_cast<size_t>(channel) < f.Patterns[p].size()) {
        data.insert(data.end(), f.Patterns[p][channel].begin(), f.Patterns[p][channel].end());
      }
      // Ends the channel. All 16 channels need this byte, also those the fixture leaves out.
      data.push_back(0xFF);
    }
    // The size includes this head of three bytes.
    bytes.Word(static_cast<uint16_t>(data.size() + 3)).Byte(p < f.Rows.size() ? f.Rows[p] : 64);
    for (const uint8_t byte : data) bytes.Byte(byte);
  }
  for (const FixtureSample& s : f.Samples) {
    // Written as differences: First and then ones add up to the same rising values as in the other
    // formats.
    for (uint32_t i = 0; i < s.Length; ++i) bytes.Byte(i == 0 ? s.First : 1);
  }
  return bytes.File();
}

std::vector<uint8_t> MakeOkt(const OktFixture& f) {
  ModuleBytes bytes;
  bytes.At(0).Text("OKTASONG").Text("CMOD").BigLong(8).Fill(8, 0);
  // Chunks are a four-letter tag, a big-endian length and the body. Each record below must come to
  // exactly 32 bytes, or the length given here is wrong.
  bytes.Text("SAMP").BigLong(static_cast<uint32_t>(32 * f.Samples.size()));
  for (const FixtureSample& s : f.Samples) {
    const size_t at = bytes.Here();
    bytes.Text(s.Name.substr(0, 20)).At(at + 20).BigLong(s.Length);
    bytes.BigWord(static_cast<uint16_t>(s.LoopStart / 2)).BigWord(static_cast<uint16_t>(s.LoopLength / 2));
    bytes.Byte(0).Byte(s.Volume).BigWord(0);
  }
  bytes.Text("SPEE").BigLong(2).BigWord(f.Speed).Text("SLEN").BigLong(2).BigWord(
      static_cast<uint16_t>(f.PatternRows.size()));
  bytes.Text("PLEN").BigLong(2).BigWord(static_cast<uint16_t>(f.Orders.size()));
  bytes.Text("PATT").BigLong(128);
  const size_t orders = bytes.Here();
  bytes.Fill(128, 0).At(orders);
  for (const uint8_t order : f.Orders) bytes.Byte(order);
  bytes.At(orders + 128);
  for (size_t p = 0; p < f.PatternRows.size(); ++p) {
    const int rows = f.PatternRows[p];
    bytes.Text("PBOD")
        .BigLong(static_cast<uint32_t>(2 + rows * f.Channels * 4))
        .BigWord(static_cast<uint16_t>(rows));
    const size_t cells = bytes.Here();
    bytes.Fill(rows * f.Channels * 4, 0);
    for (const FixtureCell& c : f.Cells) {
      if (c.Pattern != static_cast<int>(p)) continue;
      bytes.At(cells + 4 * (c.Row * f.Channels + c.Channel - 1));
      bytes.Bytes({static_cast<uint8_t>(c.Note), static_cast<uint8_t>(c.Instrument),
                   static_cast<uint8_t>(c.Command), static_cast<uint8_t>(c.Param)});
    }
    // The last cell written may be anywhere in the body, so go to its end before the next chunk.
    bytes.At(cells + rows * f.Channels * 4);
  }
  for (const FixtureSample& s : f.Samples) {
    // An empty sample has a record but no body chunk.
    if (s.Length == 0) continue;
    bytes.Text("SBOD").BigLong(s.Length);
    PutData(bytes, s);
  }
  for (const uint8_t byte : f.ExtraChunks) bytes.Byte(byte);
  return bytes.File();
}

std::vector<uint8_t> MakeMed(const MedFixture& f) {
  ModuleBytes bytes;
  constexpr size_t Song = 52;
  const size_t block_table = Song + 788;
  const size_t sample_table = block_table + 4 * f.Blocks.size();
  // The next free byte. Blocks, samples and the expansion record are placed here in turn, and the
  // tables before it receive their offsets.
  size_t at = sample_table + 4 * f.Samples.size();

  bytes.At(0)
      .Text(f.Mmd1 ? "MMD1" : "MMD0")
      .At(8)
      .BigLong(Song)
      .At(16)
      .BigLong(static_cast<uint32_t>(block_table));
  bytes.At(24).BigLong(static_cast<uint32_t>(sample_table));
  for (size_t n = 0; n < f.Samples.size(); ++n) {
    const FixtureSample& s = f.Samples[n];
    // Records of eight bytes, with room for 63 before the counts at 504.
    bytes.At(Song + 8 * n)
        .BigWord(static_cast<uint16_t>(s.LoopStart / 2))
        .BigWord(static_cast<uint16_t>(s.LoopLength / 2));
    bytes.At(Song + 8 * n + 6).Byte(s.Volume);
  }
  bytes.At(Song + 504)
      .BigWord(static_cast<uint16_t>(f.Blocks.size()))
      .BigWord(static_cast<uint16_t>(f.Orders.size()));
  for (const uint8_t order : f.Orders) bytes.Byte(order);
  bytes.At(Song + 764).BigWord(f.Tempo).At(Song + 768).Byte(f.Flags2).Byte(f.TicksPerRow);
  bytes.At(Song + 770);
  for (const uint8_t volume : f.TrackVolumes) bytes.Byte(volume);
  bytes.At(Song + 787).Byte(static_cast<uint8_t>(f.Samples.size()));

  for (size_t b = 0; b < f.Blocks.size(); ++b) {
    // The line count is one less than the rows, as in the file: 63 means 64 rows.
    const auto [tracks, lines] = f.Blocks[b];
    bytes.At(block_table + 4 * b).BigLong(static_cast<uint32_t>(at));
    const size_t cell_size = f.Mmd1 ? 4 : 3;
    bytes.At(at);
    if (f.Mmd1) {
      bytes.BigWord(static_cast<uint16_t>(tracks)).BigWord(static_cast<uint16_t>(lines)).BigLong(0);
    } else {
      bytes.Byte(static_cast<uint8_t>(tracks)).Byte(static_cast<uint8_t>(lines));
    }
    const size_t cells = bytes.Here();
    bytes.Fill((lines + 1) * tracks * cell_size, 0);
    for (const FixtureCell& c : f.Cells) {
      if (c.Pattern != static_cast<int>(b)) continue;
      bytes.At(cells + cell_size * (c.Row * tracks + c.Channel - 1));
      if (f.Mmd1) {
        bytes.Bytes({static_cast<uint8_t>(c.Note), static_cast<uint8_t>(c.Instrument),
                     static_cast<uint8_t>(c.Command), static_cast<uint8_t>(c.Param)});
      } else {
        // The instrument's upper two bits go above the six-bit note: instrument 33 with note 13
        // gives 0x8D, and with command 0xF the next byte is 0x1F. Both values must be below 64.
        bytes.Byte(static_cast<uint8_t>((c.Instrument & 0x30) << 2 | (c.Note & 0x3F)));
        bytes.Byte(static_cast<uint8_t>((c.Instrument & 0x0F) << 4 | c.Command))
            .Byte(static_cast<uint8_t>(c.Param));
      }
    }
    at = cells + (lines + 1) * tracks * cell_size;
  }
  for (size_t n = 0; n < f.Samples.size(); ++n) {
    const FixtureSample& s = f.Samples[n];
    bytes.At(sample_table + 4 * n).BigLong(static_cast<uint32_t>(at));
    const int16_t type = n < f.SampleTypes.size() ? f.SampleTypes[n] : 0;
    // A negative type is a synthetic instrument: it claims 256 bytes but gets none, and the next
    // item follows its six-byte head.
    bytes.At(at).BigLong(type < 0 ? 0x100 : s.Length).BigWord(static_cast<uint16_t>(type));
    if (type >= 0) PutData(bytes, s);
    at = bytes.Here();
  }
  if (f.Expansion) {
    const uint32_t expansion = f.ExpansionOffset != 0 ? f.ExpansionOffset : static_cast<uint32_t>(at);
    bytes.At(32).BigLong(expansion);
    // With an offset from the fixture just the pointer is written, so that it can point past the
    // end. Otherwise the record goes after the samples.
    if (f.ExpansionOffset == 0) {
      // The names start 81 bytes into the record, clear of the pointer to them at 20.
      const auto names = static_cast<uint32_t>(at + 81);
      bytes.At(at + 20).BigLong(names).At(names);
      for (const FixtureSample& s : f.Samples) {
        // Fills the field to 42 bytes, so that the names of later samples stay in step.
        bytes.Text(s.Name.substr(0, 42)).Fill(42 - std::min<size_t>(s.Name.size(), 42), 0);
      }
    }
  }
  return bytes.File();
}

}  // namespace sonvexa::test
