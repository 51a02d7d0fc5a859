// 669 Composer modules: "if", eight channels, a break row per pattern, a speed per order position, and
// unsigned sample data in order.
#include <algorithm>

#include "engine/loaders/loader_kit.h"
#include "engine/loaders/loaders.h"
#include "engine/loaders/sample_reader.h"
#include "platform/pc/bits.h"

namespace sonvexa {

namespace {

constexpr size_t SampleCount = 110;
constexpr size_t PatternCount = 111;
constexpr size_t Restart = 112;  // 0-based
constexpr size_t OrderTable = 113;
constexpr size_t OrderSpeedTable = 241;
constexpr size_t BreakRows = 369;  // the last row each pattern plays, 0-based
constexpr int OrderTableSize = 128;
constexpr uint8_t NoOrder = 0x80;
constexpr size_t SampleRecords = 497;

// A sample record.
constexpr size_t RecordSize = 25;
constexpr size_t RecordName = 0;
constexpr size_t RecordNameSize = 13;
constexpr size_t RecordLength = 13;
constexpr size_t RecordLoopStart = 17;
constexpr size_t RecordLoopEnd = 21;

constexpr int Channels = 8;
constexpr size_t CellSize = 3;
constexpr uint8_t NoNote = 0xFE;  // and below: a note
constexpr uint8_t NoNoteOrVolume = 0xFF;

// Under MonoMode channel k also plays on these; under SpatialSound only channels 1..4 do.
constexpr std::array<uint8_t, 8> EightChannelCopies{10, 9, 12, 11, 14, 13, 16, 15};

// Other formats whose title may begin with "if" carry a mark of their own.
bool HasOtherMark(ByteView header) {
  constexpr std::array<std::pair<size_t, std::string_view>, 8> Marks{{
      {1080, "M.K."},
      {1080, "FLT4"},
      {1080, "6CHN"},
      {1080, "8CHN"},
      {44, "SCRM"},
      {60, "SCRM"},
      {20, "!Scream!"},
      {20, "BMOD2STM"},
  }};
  return std::ranges::any_of(Marks, [&](const auto& mark) { return header.Holds(mark.first, mark.second); });
}

// b0 b1 b2: note b0 shr 2, instrument ((b0 and 03h) shl 4) + (b1 shr 4), volume b1 and 0Fh, command
// b2 shr 4 with its value b2 and 0Fh.
NoteCell Cell669(ByteView cell, PatternObject& /*pattern*/, int /*row*/) {
  NoteCell note;
  const uint8_t b0 = cell.Byte(0);
  const uint8_t b1 = cell.Byte(1);
  const uint8_t b2 = cell.Byte(2);
  if (b0 < NoNote) {
    note.Period = NotePeriod(b0 >> 2);
    note.Instrument = static_cast<uint8_t>(((b0 & 0x03) << 4) + HighNibble(b1) + 1);
  }
  if (b0 < NoNoteOrVolume) {
    const int volume = LowNibble(b1);
    note.Volume = static_cast<uint8_t>(volume * 4 + (volume >> 2) + 1);
  }
  const uint8_t value = LowNibble(b2);
  if (value == 0) return note;
  note.Param = value;
  switch (HighNibble(b2)) {
    case 0: note.Effect = Effect::SlideUp; break;
    case 1: note.Effect = Effect::SlideDown; break;
    case 2: note.Effect = Effect::TonePortamento; break;
    case 3:  // a frequency adjust: the note a little lower
      if (note.Period != 0) ++note.Period;
      break;
    case 4:
      note.Effect = Effect::Vibrato;
      note.Param = static_cast<uint8_t>(value * 16 + 1);
      break;
    case 5: note.Effect = Effect::SetSpeed; break;
    default: break;
  }
  return note;
}

void Read669SampleHeaders(ModuleObject& module, Stream& stream, int count) {
  for (int n = 1; n <= count; ++n) {
    SampleObject& sample = NeedSample(module, n);
    std::array<uint8_t, RecordSize> bytes{};
    stream.Read(bytes);
    const ByteView record(bytes);
    sample.SetName(NameText(record, RecordName, RecordNameSize));
    SampleHeader header;
    header.Length = static_cast<int32_t>(record.Long(RecordLength));
    if (header.Length <= 0) continue;
    const auto loop_end = static_cast<int32_t>(record.Long(RecordLoopEnd));
    if (loop_end <= header.Length) {
      header.LoopStart = static_cast<int32_t>(record.Long(RecordLoopStart));
      header.LoopLength = Difference32(loop_end, header.LoopStart);
    }
    ClampLoopCuttingLength(header);
    header.DefaultVolume = 64;
    sample.SetHeader(std::move(header), module.Settings().LowQuality);
  }
}

// Each pattern plays up to its break row.
void Read669Patterns(ModuleObject& module, Stream& stream, ByteView break_rows, int count) {
  ReadPatternBlocks(module, stream,
                    {.Count = count,
                     .Channels = Channels,
                     .CellSize = CellSize,
                     .Copies = EightChannelCopies,
                     .LastRows = break_rows},
                    Cell669);
}

}  // namespace

void Load669(ModuleObject& module, Stream& stream, ByteView header) {
  module.FormatCode = ModuleFormat::Composer669;
  stream.Seek(stream.Position() + SampleRecords);
  if (!header.Holds(0, "if") || HasOtherMark(header)) {
    module.ErrorCode = LoadError::None;
    return;
  }
  module.ErrorCode = LoadError::Loaded;
  module.SetTitle(module.BaseName);
  module.InitialSpeed = 4;
  module.InitialTempo = 80;
  module.ChannelCount = Channels;

  TakeOrdersUpToLast(module, header.Slice(OrderTable, OrderTableSize), NoOrder);
  module.RestartPosition = static_cast<uint16_t>(header.Byte(Restart) + 1);
  for (int k = 0; k < OrderTableSize; ++k) module.OrderSpeeds[k] = header.Byte(OrderSpeedTable + k);

  Read669SampleHeaders(module, stream, header.Byte(SampleCount));
  if (module.ErrorCode > LoadError::Loaded) return;
  Read669Patterns(module, stream, header.Slice(BreakRows), header.Byte(PatternCount));
  if (module.ErrorCode > LoadError::Loaded) return;
  ReadSamplesInOrder(module, stream, header.Byte(SampleCount), SampleEncoding::Unsigned);
}

}  // namespace sonvexa
