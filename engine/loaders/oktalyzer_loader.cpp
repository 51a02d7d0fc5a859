// Oktalyzer modules: "OKTASONG", then IFF-style chunks (an id of four characters, a big-endian length,
// the data), which a small reader walks and hands to one reader per id.
#include <algorithm>

#include "engine/loaders/loader_kit.h"
#include "engine/loaders/loaders.h"
#include "engine/loaders/sample_reader.h"

namespace sonvexa {

namespace {

constexpr std::string_view Mark = "OKTASONG";
constexpr uint32_t ChunkHeadSize = 8;
constexpr uint32_t MaxChunkRead = 65'000;

// A SAMP record.
constexpr size_t SampRecordSize = 32;
constexpr size_t SampName = 0;
constexpr size_t SampNameSize = 20;
constexpr size_t SampLength = 20;      // bytes, 32-bit
constexpr size_t SampLoopStart = 24;   // words
constexpr size_t SampLoopLength = 26;  // words
constexpr size_t SampVolume = 29;

// A PBOD chunk: the row count, then rows of cells (note, sample, effect, parameter).
constexpr uint32_t MinPbod = 6;
constexpr uint32_t MaxPbod = 4'098;
constexpr int MaxPbodRows = 128;
constexpr int MaxPbodChannels = 8;
constexpr size_t CellSize = 4;

constexpr int MaxSamples = 256;

// Notes 1..36: octaves 1 to 3 of the period table.
constexpr int OktNotes = 36;
constexpr uint16_t OktPeriod(int note) { return NotePeriod(12 + std::min(note, OktNotes) - 1); }

// Oktalyzer's commands as internal codes.
Command OktCommand(uint8_t command, uint8_t x) {
  switch (command) {
    case 1: return {Effect::SlideDown, x};
    case 2: return {Effect::SlideUp, x};
    case 10: return {Effect::OktArpeggioDownUp, x};
    case 11: return {Effect::OktArpeggioUpDown, x};
    case 15: return {Effect::Filter, x};
    case 25: return {Effect::PositionJump, static_cast<uint8_t>(x + 1)};
    case 27: return {Effect::Extended(9), x};
    case 28: return {Effect::SetSpeed, x};
    case 31:  // volume: set, slide down, fine down, slide up, fine up
      if (x <= 64) return {Effect::SetVolume, x};
      if (x <= 0x4F) return {Effect::VolumeSlide, static_cast<uint8_t>(x - 0x40)};
      if (x <= 0x5F) return {Effect::FineVolumeDown, static_cast<uint8_t>(x - 0x50)};
      if (x <= 0x6F) return {Effect::VolumeSlide, static_cast<uint8_t>((x - 0x60) * 16)};
      if (x <= 0x7F) return {Effect::FineVolumeUp, static_cast<uint8_t>(x - 0x70)};
      return {Effect::None, x};
    default: return {Effect::None, x};
  }
}

class IffChunkReader {
 public:
  explicit IffChunkReader(ModuleObject& module) : module_(module) {
    module.SetTitle(module.BaseName);
    module.InitialSpeed = 6;
    module.InitialTempo = 125;
    // The patterns made while reading have room for 8 channels; the bodies then tell how many are used.
    module.ChannelCount = MaxPbodChannels;
  }
  ~IffChunkReader() { module_.ChannelCount = static_cast<uint8_t>(channels_); }
  IffChunkReader(const IffChunkReader&) = delete;
  IffChunkReader& operator=(const IffChunkReader&) = delete;

  // Reads chunk after chunk from the stream's position; a chunk that the file does not hold whole ends it.
  void WalkChunks(Stream& stream) {
    while (Remains(stream, ChunkHeadSize)) {
      std::array<uint8_t, ChunkHeadSize> head{};
      stream.Read(head);
      const ByteView chunk(head);
      const uint32_t length = chunk.BigLong(4);
      if (!Remains(stream, length)) return;
      const uint32_t next = stream.Position() + length;
      HandleChunk(stream, chunk.Text(0, 4), std::min(length, MaxChunkRead));
      stream.Seek(next);
    }
  }

  // False when the chunk's reader refused it; true also for ids it does not know.
  bool HandleChunk(Stream& stream, std::string_view id, uint32_t length) {
    if (id == "CMOD") return ReadChunkCmod(length);
    if (id == "SAMP") return ReadChunkSamp(stream, length);
    if (id == "SPEE") return ReadChunkSpee(stream, length);
    if (id == "SLEN") return true;
    if (id == "PLEN") return ReadChunkPlen(stream, length);
    if (id == "PATT") return ReadChunkPatt(stream, length);
    if (id == "PBOD") return ReadChunkPbod(stream, length);
    if (id == "SBOD") return ReadChunkSbod(stream, length);
    return true;
  }

 private:
  // Channel flags: the pattern bodies tell the channel count instead.
  static bool ReadChunkCmod(uint32_t length) { return length == 8; }

  bool ReadChunkSamp(Stream& stream, uint32_t length) {
    if (length % SampRecordSize != 0) return false;
    std::pmr::vector<uint8_t> bytes(length, module_.Memory());
    stream.Read(bytes);
    const ByteView records(bytes);
    for (size_t n = 1; n * SampRecordSize <= length; ++n) {
      const ByteView record = records.Slice((n - 1) * SampRecordSize, SampRecordSize);
      SampleObject& sample = NeedSample(module_, n);
      sample.SetName(NameText(record, SampName, SampNameSize) + "  ");
      SampleHeader header;
      header.Length = static_cast<int32_t>(record.BigLong(SampLength));
      header.LoopStart = static_cast<uint16_t>(record.BigWord(SampLoopStart) * 2);
      header.LoopLength = static_cast<uint16_t>(record.BigWord(SampLoopLength) * 2);
      header.DefaultVolume = record.Byte(SampVolume);
      // The file's loops are not clamped: one past the data is cut as Scream Tracker cuts it, here and
      // again when the data come.
      ClampLoopCuttingLength(header);
      if (header.Length > 0) {
        sample.SetHeader(std::move(header), module_.Settings().LowQuality);
      } else {
        sample.SetHeader(std::nullopt, false);
      }
    }
    return true;
  }

  bool ReadChunkSpee(Stream& stream, uint32_t length) {
    if (length != 2) return false;
    module_.InitialSpeed = LowByte(ReadBigWord(stream));
    return true;
  }

  bool ReadChunkPlen(Stream& stream, uint32_t length) {
    if (length != 2) return false;
    module_.SongLength = std::min<uint16_t>(ReadBigWord(stream), MaxOrders);
    return true;
  }

  bool ReadChunkPatt(Stream& stream, uint32_t length) {
    stream.Read(std::span(module_.OrderList).first(std::min<size_t>(length, MaxOrders)));
    for (uint8_t& entry : module_.OrderList) entry = OrderEntryOf(entry);
    return true;
  }

  bool ReadChunkPbod(Stream& stream, uint32_t length) {
    if (length < MinPbod || length > MaxPbod) return false;
    const int rows = ReadBigWord(stream);
    // A body of no rows cannot say how many channels it has.
    if (rows == 0 || rows > MaxPbodRows) return false;
    const int channels = static_cast<int>((length - 2) / (rows * CellSize));
    if (channels > MaxPbodChannels) return false;
    channels_ = std::max(channels_, channels);

    PatternObject& pattern = NeedPattern(module_, next_pattern_);
    SetPatternHeader(pattern, rows);
    std::pmr::vector<uint8_t> bytes(length - 2, module_.Memory());
    stream.Read(bytes);
    const ByteView data(bytes);
    for (int channel = 1; channel <= channels; ++channel) {
      TrackCells cells{};
      for (int row = 0; row < rows; ++row) {
        const ByteView cell = data.Slice(CellSize * (row * channels + channel - 1), CellSize);
        NoteCell& note = cells[row];
        if (cell.Byte(0) != 0) {
          note.Period = OktPeriod(cell.Byte(0));
          note.Instrument = static_cast<uint8_t>(cell.Byte(1) + 1);
        }
        PutCommand(note, OktCommand(cell.Byte(2), cell.Byte(3)), pattern, row);
      }
      StoreTrack(module_, pattern, channel, cells);
    }
    ++next_pattern_;
    return true;
  }

  // The data of the next sample that has a length.
  bool ReadChunkSbod(Stream& stream, uint32_t length) {
    auto has_length = [&](int n) {
      const SampleObject* sample = module_.FindSample(n);
      return sample != nullptr && sample->Header() != nullptr && sample->Header()->Length != 0;
    };
    while (next_sample_ <= MaxSamples && !has_length(next_sample_)) ++next_sample_;
    if (next_sample_ > MaxSamples) return false;
    SampleHeader& header = *module_.Sample(next_sample_)->Header();
    header.Length = static_cast<int32_t>(length);
    ClampLoopCuttingLength(header);
    KeepLoopInside(header);
    ReadSampleData(module_, stream, header, SampleEncoding::Signed);
    ++next_sample_;
    return true;
  }

  static uint16_t ReadBigWord(Stream& stream) {
    std::array<uint8_t, 2> bytes{};
    stream.Read(bytes);
    return ByteView(bytes).BigWord(0);
  }

  ModuleObject& module_;
  int next_pattern_ = 1;
  int next_sample_ = 1;
  int channels_ = 0;  // the most any pattern body has had
};

}  // namespace

void LoadOktalyzer(ModuleObject& module, Stream& stream, ByteView header) {
  module.FormatCode = ModuleFormat::Oktalyzer;
  if (!header.Holds(0, Mark)) {
    module.ErrorCode = LoadError::None;
    return;
  }
  module.ErrorCode = LoadError::FileDamaged;
  stream.Seek(stream.Position() + Mark.size());
  {
    IffChunkReader reader(module);
    reader.WalkChunks(stream);
  }
  if (module.ErrorCode == LoadError::FileDamaged) module.ErrorCode = LoadError::Loaded;
}

}  // namespace sonvexa
