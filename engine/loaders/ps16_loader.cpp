// Protracker Studio 16 modules: "PS16" and FEh, 16 channels, patterns packed channel by channel, then
// delta-coded sample data in order.
#include <algorithm>

#include "engine/loaders/loader_kit.h"
#include "engine/loaders/loaders.h"
#include "engine/loaders/sample_reader.h"
#include "platform/pc/bits.h"

namespace sonvexa {

namespace {

// All offsets count from the start of the module, and the parts lie without gaps: 128 orders from
// 92 end at 220, and 31 records of 17 bytes from there end at 747, where the first pattern begins.
constexpr std::string_view Mark = "PS16\xFE";
constexpr size_t Title = 5;
constexpr size_t TitleSize = 75;
constexpr size_t PatternCount = 86;
constexpr size_t SongLength = 91;
constexpr size_t OrderTable = 92;
constexpr size_t OrderTableSize = 128;
constexpr size_t SampleRecords = 220;
constexpr size_t RecordSize = 17;
constexpr int SampleCount = 31;
constexpr size_t FirstPattern = 747;

// A sample record; it has no name.
constexpr size_t RecordVolume = 1;
constexpr size_t RecordLength = 3;
constexpr size_t RecordLoopStart = 7;
constexpr size_t RecordLoopLength = 11;

// A pattern: size word (the whole pattern with this head), row count, then each channel's events up to
// an FFh.
constexpr size_t PatternHeadSize = 3;
constexpr uint8_t ChannelEnd = 0xFF;
// An event's first byte: below 80h it is the event's row and the event follows.
constexpr uint8_t FirstEventByte = 0x80;
constexpr size_t EventSize = 3;

// Reads `count` patterns one after another from the stream's position, numbering them from 1. Each
// is loaded whole and then unpacked in a single pass, since the index `i` runs on from one channel
// to the next.
void ReadPs16Patterns(ModuleObject& module, Stream& stream, int count) {
  std::pmr::vector<uint8_t> bytes(module.Memory());
  for (int p = 1; p <= count; ++p) {
    PatternObject& pattern = NeedPattern(module, p);
    std::array<uint8_t, PatternHeadSize> head_bytes{};
    stream.Read(head_bytes);
    const ByteView head(head_bytes);
    // The size word counts the 3-byte head too, so 103 leaves 100 bytes to read. A word below 3
    // gives 0 instead of wrapping round.
    bytes.resize(head.Word(0) - std::min<size_t>(head.Word(0), PatternHeadSize));
    stream.Read(bytes);
    SetPatternHeader(pattern, head.Byte(2));
    if (!stream.Ok()) {
      module.ErrorCode = LoadError::FileTooShort;
      return;
    }
    const ByteView data(bytes);
    size_t i = 0;
    for (int channel = 1; channel <= MaxChannels; ++channel) {
      TrackCells cells{};
      int next_row = 0;
      // A channel's events end at FFh, or where the pattern's data end.
      while (i < data.Size() && data.Byte(i) != ChannelEnd) {
        // Without a row byte the event belongs to the row after the previous one: 05h and an event
        // fill row 5, and a following event that starts at 80h or above fills row 6.
        int row = next_row;
        if (data.Byte(i) < FirstEventByte) row = data.Byte(i++);
        const ByteView event = data.Slice(i, EventSize);
        i += EventSize;
        next_row = row + 1;
        // The event is dropped only after `i` and `next_row` have moved on, so the events behind
        // it are still read in step.
        if (row >= TrackRows) continue;
        NoteCell& cell = cells[row];
        const uint8_t e0 = event.Byte(0);
        const uint8_t e1 = event.Byte(1);
        const int note = e0 & 0x3F;
        cell.Period = note == 0 ? 0 : NotePeriod(note - 1);
        // Bit 6 of the first byte adds 16 to the instrument: 41h 2Ch gives note 1, instrument 18
        // and command 0Ch.
        cell.Instrument = static_cast<uint8_t>(HighNibble(e1) + ((e0 & 0x40) >> 2));
        PutCommand(cell, ModCommand(LowNibble(e1), event.Byte(2)), pattern, row);
      }
      // Once the data have run out, this only moves `i` further past the end, and the remaining
      // channels are stored as empty tracks.
      ++i;  // past the FFh
      StoreTrack(module, pattern, channel, cells);
    }
  }
}

void ReadPs16SampleHeaders(ModuleObject& module, ByteView header) {
  for (int n = 1; n <= SampleCount; ++n) {
    const ByteView record = header.Slice(SampleRecords + (n - 1) * RecordSize, RecordSize);
    SampleObject& sample = NeedSample(module, n);
    SampleHeader sample_header;
    sample_header.Length = record.Word(RecordLength);
    if (sample_header.Length == 0) continue;
    sample_header.LoopStart = static_cast<int32_t>(record.Long(RecordLoopStart));
    sample_header.LoopLength = static_cast<int32_t>(record.Long(RecordLoopLength));
    // The clamp works against the length, so length and loop must both be filled in before it.
    ClampLoopMovingStart(sample_header);
    sample_header.DefaultVolume = std::min<uint8_t>(record.Byte(RecordVolume), 64);
    sample.SetHeader(std::move(sample_header), module.Settings().LowQuality);
  }
}

}  // namespace

void LoadPs16(ModuleObject& module, Stream& stream, ByteView header) {
  module.FormatCode = ModuleFormat::ProtrackerStudio;
  stream.Seek(stream.Position() + FirstPattern);
  if (!header.Holds(0, Mark)) {
    module.ErrorCode = LoadError::None;
    return;
  }
  module.ErrorCode = LoadError::Loaded;
  module.SetTitle(NameText(header, Title, TitleSize));
  module.ChannelCount = MaxChannels;
  module.InitialSpeed = 6;
  module.InitialTempo = 125;
  module.SongLength = header.Byte(SongLength);
  module.RestartPosition = 1;
  for (size_t k = 0; k < OrderTableSize; ++k) module.OrderList[k] = header.Byte(OrderTable + k);
  // `OrderEntryOf` turns the song's entries into the 1-based numbers that `ReadPs16Patterns` gives
  // its patterns.
  for (int k = 0; k < module.SongLength; ++k) module.OrderList[k] = OrderEntryOf(module.OrderList[k]);

  ReadPs16Patterns(module, stream, header.Byte(PatternCount));
  if (module.ErrorCode > LoadError::Loaded) return;
  ReadPs16SampleHeaders(module, header);
  if (module.ErrorCode > LoadError::Loaded) return;
  // The sample headers came from `header` and left the stream alone, so it still stands right
  // behind the last pattern, where the sample data begin.
  ReadSamplesInOrder(module, stream, SampleCount, SampleEncoding::Delta);
}

}  // namespace sonvexa
