// The MOD family: ProTracker-style files marked "M.K.", "FLT4", "6CHN" or "8CHN" at 1080, "M.K." files
// named .WOW as 8 channels, and the old 15-sample layout without a mark.
#include <algorithm>

#include "engine/loaders/loader_kit.h"
#include "engine/loaders/loaders.h"
#include "engine/loaders/sample_reader.h"
#include "platform/pc/bits.h"

namespace sonvexa {

namespace {

// The 31-sample layout.
constexpr size_t Title = 0;
constexpr size_t TitleSize = 20;
constexpr size_t SampleRecords = 20;
constexpr size_t RecordSize = 30;
constexpr int SampleCount = 31;
constexpr size_t SongLength = 950;
constexpr size_t Restart = 951;
constexpr size_t OrderTable = 952;
constexpr size_t OrderTableSize = 128;
constexpr size_t Signature = 1080;
constexpr size_t FirstPattern = 1084;

// The 15-sample layout has the song at 470 and its patterns from 600.
constexpr size_t OldSong = 470;
constexpr size_t OldSongSize = 130;  // song length, restart position, order table
constexpr size_t OldFirstPattern = 600;

// A sample record.
constexpr size_t RecordName = 0;
constexpr size_t RecordNameSize = 22;
constexpr size_t RecordLength = 22;  // words
constexpr size_t RecordVolume = 25;
constexpr size_t RecordLoopStart = 26;   // words
constexpr size_t RecordLoopLength = 28;  // words

constexpr size_t CellSize = 4;
constexpr uint8_t MaxFilePattern = 63;

constexpr std::array<uint8_t, 7> ModEditTrailer{0x00, 0x11, 0x55, 0x33, 0x22, 0x11, 0x01};

struct Layout {
  int Channels;
  ModuleFormat Format;
};

Layout LayoutOf(ByteView header, const ModuleObject& module) {
  if (header.Holds(Signature, "M.K.")) {
    return module.Extension == ".WOW" ? Layout{8, ModuleFormat::Grave}
                                      : Layout{4, ModuleFormat::NoiseTracker};
  }
  if (header.Holds(Signature, "FLT4")) return {4, ModuleFormat::StarTrekker};
  if (header.Holds(Signature, "6CHN")) return {6, ModuleFormat::FastTracker};
  if (header.Holds(Signature, "8CHN")) return {8, ModuleFormat::FastTracker};
  return {4, ModuleFormat::SoundTracker15};
}

// b0 b1 b2 b3: instrument (b0 and 10h) + (b2 shr 4), period (b0 and 07h) * 256 + b1, effect b2 and 0Fh,
// parameter b3.
NoteCell ModCell(ByteView cell, PatternObject& pattern, int row) {
  NoteCell note;
  note.Instrument = static_cast<uint8_t>((cell.Byte(0) & 0x10) + HighNibble(cell.Byte(2)));
  note.Period = static_cast<uint16_t>((cell.Byte(0) & 0x07) << 8 | cell.Byte(1));
  PutCommand(note, ModCommand(LowNibble(cell.Byte(2)), cell.Byte(3)), pattern, row);
  return note;
}

// Patterns of 64 rows of the module's channels; four-channel modules also play their channels on the
// other side where the settings ask for it.
void ReadModPatterns(ModuleObject& module, Stream& stream, int count) {
  const std::span<const uint8_t> copies =
      module.ChannelCount == 4 ? FourChannelCopies : std::span<const uint8_t>{};
  ReadPatternBlocks(module, stream,
                    {.Count = count, .Channels = module.ChannelCount, .CellSize = CellSize, .Copies = copies},
                    ModCell);
}

void ReadModSamples(ModuleObject& module, Stream& stream, ByteView header) {
  for (int n = 1; n <= SampleCount; ++n) {
    const ByteView record = header.Slice(SampleRecords + (n - 1) * RecordSize, RecordSize);
    SampleObject& sample = NeedSample(module, n);
    sample.SetName(NameText(record, RecordName, RecordNameSize));

    SampleHeader sample_header;
    sample_header.Length = record.BigWord(RecordLength) * 2;
    const uint32_t position = stream.Position();
    const uint32_t left = stream.Size() - std::min(position, stream.Size());
    if (static_cast<uint32_t>(sample_header.Length) > left) {
      sample_header.Length = static_cast<int32_t>(left);
      module.ErrorCode = LoadError::FileTooShort;
    }
    if (sample_header.Length == 0) {
      sample.SetHeader(std::nullopt, false);
      continue;
    }
    sample_header.LoopStart = record.BigWord(RecordLoopStart) * 2;
    sample_header.LoopLength = record.BigWord(RecordLoopLength) * 2;
    ClampLoopMovingStart(sample_header);
    sample_header.DefaultVolume = std::min<uint8_t>(record.Byte(RecordVolume), 64);
    ReadSampleData(module, stream, sample_header, SampleEncoding::Signed);
    sample.SetHeader(std::move(sample_header), module.Settings().LowQuality);
  }
}

}  // namespace

void LoadMod(ModuleObject& module, Stream& stream, ByteView file_header) {
  const Layout layout = LayoutOf(file_header, module);
  module.FormatCode = layout.Format;
  module.ChannelCount = static_cast<uint8_t>(layout.Channels);

  // The 15-sample layout is moved into the place of the 31-sample one, so both read alike.
  std::array<uint8_t, HeaderSize> bytes{};
  std::ranges::copy(file_header.Bytes().first(std::min(file_header.Size(), HeaderSize)), bytes.begin());
  const bool old_layout = layout.Format == ModuleFormat::SoundTracker15;
  if (old_layout) {
    std::copy_n(bytes.begin() + OldSong, OldSongSize, bytes.begin() + SongLength);
    std::fill(bytes.begin() + OldSong, bytes.begin() + SongLength, 0);
  }
  const ByteView header(bytes);
  stream.Seek(stream.Position() + (old_layout ? OldFirstPattern : FirstPattern));

  module.ErrorCode = LoadError::FileDamaged;
  const auto orders = header.Slice(OrderTable, OrderTableSize).Bytes();
  if (std::ranges::any_of(orders, [](uint8_t order) { return order > MaxFilePattern; }) ||
      header.Byte(SongLength) > OrderTableSize || header.Byte(Restart) > OrderTableSize) {
    return;
  }

  module.ErrorCode = LoadError::Loaded;
  module.SetTitle(NameText(header, Title, TitleSize));
  module.InitialSpeed = 6;
  module.InitialTempo = 125;
  module.SongLength = header.Byte(SongLength);
  module.RestartPosition = header.Byte(Restart);
  int patterns = 0;
  for (size_t k = 0; k < OrderTableSize; ++k) {
    const uint8_t entry = OrderEntryOf(orders[k]);
    if (k < module.SongLength) module.OrderList[k] = entry;
    patterns = std::max<int>(patterns, entry);
  }

  ReadModPatterns(module, stream, patterns);
  if (module.ErrorCode > LoadError::Loaded) return;
  ReadModSamples(module, stream, header);
  if (module.ErrorCode > LoadError::Loaded) return;

  std::array<uint8_t, ModEditTrailer.size()> trailer{};
  stream.Read(trailer);
  if (stream.Ok() && trailer == ModEditTrailer) {
    module.ModEditVersion = stream.ReadValue<uint8_t>();
    module.FormatCode = ModuleFormat::ModEdit;
  }
}

}  // namespace sonvexa
