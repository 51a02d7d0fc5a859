// OctaMED modules in the layouts MMD0 and MMD1: big-endian records tied together by file offsets, which
// the loader follows with seeks.
#include <algorithm>

#include "engine/loaders/loader_kit.h"
#include "engine/loaders/loaders.h"
#include "engine/loaders/sample_reader.h"
#include "platform/pc/bits.h"

namespace sonvexa {

namespace {

// The file header.
constexpr size_t FileHeaderSize = 52;
constexpr size_t SongOffset = 8;
constexpr size_t BlockTableOffset = 16;
constexpr size_t SampleTableOffset = 24;
constexpr size_t ExpansionOffset = 32;

// The song record.
constexpr size_t SongSize = 788;
constexpr size_t SampleEntrySize = 8;
constexpr size_t EntryLoopStart = 0;   // words
constexpr size_t EntryLoopLength = 2;  // words
constexpr size_t EntryVolume = 6;
constexpr size_t BlockCount = 504;
constexpr size_t SongLength = 506;
constexpr size_t PlaySequence = 508;
constexpr size_t DefaultTempo = 764;  // word
constexpr size_t Flags2 = 768;        // bit 5: BPM mode; bits 0..4: rows a beat - 1
constexpr size_t TicksPerRow = 769;
constexpr size_t TrackVolumes = 770;
constexpr size_t SampleCount = 787;

// The expansion record, of which only the offset of the instrument names is used.
constexpr size_t ExpansionSize = 81;
constexpr size_t InstrumentTableOffset = 20;
constexpr size_t InstrumentNameSize = 42;

// A sample's head: its length, then its type, whose low byte has bit 7 set for synthetic instruments.
constexpr size_t SampleHeadSize = 6;
constexpr size_t HeadLength = 0;
constexpr size_t HeadTypeLow = 5;

// A block keeps the tracks and rows that a pattern can play.
constexpr int MaxBlockRows = 255;

struct BlockLayout {
  size_t HeadSize;  // track count and line count, bytes or words, and MMD1's block information
  size_t CellSize;
};
constexpr BlockLayout Mmd0{.HeadSize = 2, .CellSize = 3};
constexpr BlockLayout Mmd1{.HeadSize = 8, .CellSize = 4};

uint32_t ReadBigLong(Stream& stream) {
  std::array<uint8_t, 4> bytes{};
  stream.Read(bytes);
  return ByteView(bytes).BigLong(0);
}

// Reads `size` bytes at `offset` when the file holds them all; otherwise leaves zeros and the stream as
// it was, so that later reads still work.
bool ReadIfThere(Stream& stream, uint32_t offset, std::span<uint8_t> bytes) {
  std::ranges::fill(bytes, 0);
  if (!stream.Ok() || offset > stream.Size() || bytes.size() > stream.Size() - offset) return false;
  stream.Seek(offset);
  stream.Read(bytes);
  return true;
}

// note, instrument, command and parameter of one cell.
struct MedCell {
  int Note;
  uint8_t Instrument;
  uint8_t Command;
  uint8_t Param;
};

MedCell DecodeCell(ByteView cell, bool mmd1) {
  if (mmd1) {
    return {cell.Byte(0) & 0x7F, static_cast<uint8_t>(cell.Byte(1) & 0x3F), LowNibble(cell.Byte(2)),
            cell.Byte(3)};
  }
  const uint8_t b0 = cell.Byte(0);
  const uint8_t b1 = cell.Byte(1);
  return {b0 & 0x3F, static_cast<uint8_t>(((b0 & 0xC0) >> 2) + HighNibble(b1)), LowNibble(b1), cell.Byte(2)};
}

// The tempo fields of the song record as the engine's speed and tempo. MED gives the tempo in one of two
// ways. In BPM mode it counts beats a minute of (flags2 AND 1Fh) + 1 rows, timed as if at 6 ticks a row;
// the engine's tempo counts beats of 4 rows in the same way, so BPM x rows a beat / 4 gives it. Otherwise
// it is the old timer tempo: T ticks at 709,379 x T / 474,326 Hz (33 is about 50 Hz), and the engine's
// tempo t ticks at 2t / 5 Hz. The values 1..10 there, kept for old SoundTracker songs, and 0 play at the
// default 125. Both end up in the engine's range 1..255.
struct MedTiming {
  uint8_t Speed;
  uint8_t Tempo;
};

MedTiming TimingOf(ByteView song) {
  constexpr int DefaultSpeed = 6;
  constexpr int DefaultEngineTempo = 125;
  constexpr int MaxSpeed = 48;
  constexpr int MaxEngineTempo = 255;
  constexpr uint32_t CiaClock = 709'379;        // Hz
  constexpr uint32_t TimerTempoBase = 474'326;  // timer clocks a tick at tempo 1
  constexpr int LastSoundTrackerTempo = 10;

  const int ticks = song.Byte(TicksPerRow);
  const uint32_t tempo = song.BigWord(DefaultTempo);
  const uint8_t flags2 = song.Byte(Flags2);
  uint32_t engine_tempo = DefaultEngineTempo;
  if (Bit(flags2, 5)) {
    const uint32_t rows_a_beat = (flags2 & 0x1F) + 1;
    if (tempo > 0) engine_tempo = (tempo * rows_a_beat + 2) / 4;
  } else if (tempo > LastSoundTrackerTempo) {
    constexpr uint64_t Divisor = uint64_t{TimerTempoBase} * 2;
    engine_tempo = static_cast<uint32_t>((uint64_t{tempo} * CiaClock * 5 + Divisor / 2) / Divisor);
  }
  return {.Speed = static_cast<uint8_t>(ticks == 0 ? DefaultSpeed : std::min(ticks, MaxSpeed)),
          .Tempo = static_cast<uint8_t>(std::clamp<uint32_t>(engine_tempo, 1, MaxEngineTempo))};
}

// MED's commands are MOD's with these differences: 09xx sets the ticks a row (MED allows 1..32), 0Dxy is
// a volume slide like Axy, and Fxx (tempo and MED's own controls) is dropped.
Command MedCommand(uint8_t command, uint8_t x) {
  constexpr uint8_t MaxSpeed = 48;  // above it the engine's speed code sets the tempo
  switch (command) {
    case 0x9: return x >= 1 && x <= MaxSpeed ? Command{Effect::SetSpeed, x} : Command{};
    case 0xD: return {Effect::VolumeSlide, x};
    case 0xF: return {};
    default: return ModCommand(command, x);
  }
}

void ReadMedSamples(ModuleObject& module, Stream& stream, ByteView song, ByteView file_header,
                    std::optional<uint32_t> instrument_table) {
  for (int n = 1; n <= song.Byte(SampleCount); ++n) {
    SampleObject& sample = NeedSample(module, n);
    stream.Seek(file_header.BigLong(SampleTableOffset) + 4 * (n - 1));
    const uint32_t offset = ReadBigLong(stream);
    if (offset == 0) continue;

    stream.Seek(offset);
    std::array<uint8_t, SampleHeadSize> head_bytes{};
    stream.Read(head_bytes);
    const ByteView head(head_bytes);
    const ByteView entry = song.Slice((n - 1) * SampleEntrySize, SampleEntrySize);
    SampleHeader header;
    header.Length = static_cast<int32_t>(head.BigLong(HeadLength));
    if (header.Length > 0 && !Bit(head.Byte(HeadTypeLow), 7)) {
      header.LoopStart = entry.BigWord(EntryLoopStart) * 2;
      header.LoopLength = entry.BigWord(EntryLoopLength) * 2;
      header.DefaultVolume = entry.Byte(EntryVolume);
      ClampLoopCuttingLength(header);
      ReadSampleData(module, stream, header, SampleEncoding::Signed);
      sample.SetHeader(std::move(header), module.Settings().LowQuality);
    }

    // The name is the whole 42-byte field, zero bytes and all.
    std::array<uint8_t, InstrumentNameSize> name{};
    if (instrument_table &&
        ReadIfThere(stream, *instrument_table + static_cast<uint32_t>(InstrumentNameSize * (n - 1)), name)) {
      sample.SetName(AsText(name));
    }
  }
}

void ReadBlocks(ModuleObject& module, Stream& stream, int count, uint32_t block_table, bool mmd1) {
  const BlockLayout layout = mmd1 ? Mmd1 : Mmd0;
  std::pmr::vector<uint8_t> bytes(module.Memory());
  for (int b = 1; b <= count; ++b) {
    stream.Seek(block_table + 4 * (b - 1));
    stream.Seek(ReadBigLong(stream));
    std::array<uint8_t, Mmd1.HeadSize> head_bytes{};
    stream.Read(std::span(head_bytes).first(layout.HeadSize));
    const ByteView head(head_bytes);
    const int tracks = mmd1 ? head.BigWord(0) : head.Byte(0);
    const int lines = mmd1 ? head.BigWord(2) : head.Byte(1);

    const int kept_tracks = std::min(tracks, MaxChannels);
    if (kept_tracks > module.ChannelCount) module.ChannelCount = static_cast<uint8_t>(kept_tracks);
    PatternObject& pattern = NeedPattern(module, b);
    const int kept_rows = std::min(lines + 1, MaxBlockRows);
    SetPatternHeader(pattern, kept_rows);

    // The block must be whole in the file; only its first tracks and rows are read.
    const size_t row_size = tracks * layout.CellSize;
    if (!Remains(stream, uint64_t{row_size} * (lines + 1))) {
      module.ErrorCode = LoadError::FileTooShort;
      return;
    }
    const uint32_t cells_start = stream.Position();
    const size_t kept_size = kept_tracks * layout.CellSize;
    bytes.resize(kept_rows * kept_size);
    for (int row = 0; row < kept_rows; ++row) {
      stream.Seek(static_cast<uint32_t>(cells_start + row * row_size));
      stream.Read(std::span(bytes).subspan(row * kept_size, kept_size));
    }
    const ByteView data(bytes);
    for (int track = 1; track <= kept_tracks; ++track) {
      TrackCells cells{};
      for (int row = 0; row < kept_rows; ++row) {
        const MedCell cell =
            DecodeCell(data.Slice(row * kept_size + (track - 1) * layout.CellSize, layout.CellSize), mmd1);
        NoteCell& note = cells[row];
        // Note 1 is the C# of octave 1.
        note.Period = cell.Note == 0 ? 0 : NotePeriod(cell.Note + 12);
        note.Instrument = cell.Instrument;
        PutCommand(note, MedCommand(cell.Command, cell.Param), pattern, row);
      }
      StoreTrack(module, pattern, track, cells);
    }
  }
}

}  // namespace

void LoadMed(ModuleObject& module, Stream& stream, ByteView /*header*/) {
  module.FormatCode = ModuleFormat::OctaMed0;
  std::array<uint8_t, FileHeaderSize> file_header_bytes{};
  stream.Read(file_header_bytes);
  const ByteView file_header(file_header_bytes);
  const bool mmd1 = file_header.Holds(0, "MMD1");
  if (!mmd1 && !file_header.Holds(0, "MMD0")) {
    module.ErrorCode = LoadError::None;
    return;
  }
  if (mmd1) module.FormatCode = ModuleFormat::OctaMed1;
  module.ErrorCode = LoadError::Loaded;

  std::array<uint8_t, SongSize> song_bytes{};
  stream.Seek(file_header.BigLong(SongOffset));
  stream.Read(song_bytes);
  const ByteView song(song_bytes);
  // An expansion record that the file does not hold gives no names; the reads after it still work.
  std::array<uint8_t, ExpansionSize> expansion_bytes{};
  std::optional<uint32_t> instrument_table;
  if (ReadIfThere(stream, file_header.BigLong(ExpansionOffset), expansion_bytes)) {
    instrument_table = ByteView(expansion_bytes).BigLong(InstrumentTableOffset);
  }

  module.SetTitle(module.BaseName);
  module.SongLength = std::min<uint16_t>(song.BigWord(SongLength), MaxOrders);
  for (int k = 0; k < module.SongLength; ++k) module.OrderList[k] = OrderEntryOf(song.Byte(PlaySequence + k));
  module.RestartPosition = 1;
  for (int c = 0; c < MaxChannels; ++c) module.Settings().ChannelGain[c] = song.Byte(TrackVolumes + c);
  module.ChannelCount = 0;
  const MedTiming timing = TimingOf(song);
  module.InitialSpeed = timing.Speed;
  module.InitialTempo = timing.Tempo;

  ReadMedSamples(module, stream, song, file_header, instrument_table);
  if (module.ErrorCode > LoadError::Loaded) return;
  ReadBlocks(module, stream, song.BigWord(BlockCount), file_header.BigLong(BlockTableOffset), mmd1);
}

}  // namespace sonvexa
