// Scream Tracker 3 modules, in the final layout ("SCRM" at 44) and the early beta layout ("SCRM" at 60).
// Only the patterns that the song plays are unpacked, and only the samples those patterns use are read.
#include <algorithm>
#include <bitset>

#include "engine/loaders/loader_kit.h"
#include "engine/loaders/loaders.h"
#include "engine/loaders/sample_reader.h"
#include "platform/pc/bits.h"

namespace sonvexa {

namespace {

// The final layout.
constexpr size_t Title = 0;
constexpr size_t TitleSize = 28;
constexpr size_t OrderCount = 32;
constexpr size_t InstrumentCount = 34;
constexpr size_t PatternCount = 36;
constexpr size_t Mark = 44;
constexpr size_t Speed = 49;
constexpr size_t Tempo = 50;
constexpr size_t OrderTable = 96;

// The beta layout.
constexpr size_t BetaTitleSize = 20;
constexpr size_t BetaVersion = 28;
constexpr size_t BetaPatternTable = 32;     // paragraph of the pattern pointers
constexpr size_t BetaInstrumentTable = 34;  // paragraph of the instrument pointers
constexpr size_t BetaOrderTable = 36;       // paragraph of the orders
constexpr size_t BetaSpeed = 43;            // in the high four bits
constexpr size_t BetaPatternCount = 48;
constexpr size_t BetaInstrumentCount = 50;
constexpr size_t BetaOrderCount = 52;
constexpr size_t BetaMark = 60;
constexpr uint32_t BetaOrderSkip = 32;
constexpr size_t BetaOrderEntrySize = 5;
// Beta patterns carry their length from this version on.
constexpr uint8_t BetaLengthVersion = 15;

// An instrument record.
constexpr size_t InstrumentSize = 80;
constexpr size_t InstrumentType = 0;
constexpr uint8_t SampleType = 1;
constexpr size_t InstrumentData = 14;  // paragraph
constexpr size_t InstrumentLength = 16;
constexpr size_t InstrumentLoopBegin = 20;
constexpr size_t InstrumentLoopEnd = 24;
constexpr size_t InstrumentVolume = 28;
constexpr size_t InstrumentFlags = 31;
constexpr size_t InstrumentRate = 32;
constexpr size_t InstrumentName = 48;
constexpr size_t InstrumentNameSize = 22;

// A packed pattern's entry: the channel in its low five bits, then what follows.
constexpr int EntryChannelBits = 5;
constexpr int EntryNote = 5;     // a note and an instrument byte
constexpr int EntryVolume = 6;   // a volume byte
constexpr int EntryCommand = 7;  // a command and a parameter byte
constexpr size_t MaxPackedSize = 5'000;
constexpr int PatternRows = 64;

// The order list and both pointer tables hold 256 entries.
constexpr size_t MaxTable = 256;

// What one load keeps while it runs.
struct S3mLoad {
  ModuleObject& Module;
  Stream& File;
  bool Final;
  uint8_t Version;       // FFh in the final layout
  uint32_t S3mBase = 0;  // where the module starts; paragraph P lies at S3mBase + 16 * P
  int MaxChannelUsed = 1;
  std::bitset<MaxTable + 1> UsedSamples;
  std::vector<uint16_t> InstrumentPointers;
  std::vector<uint16_t> PatternPointers;

  void SeekParagraph(uint32_t paragraph) { File.Seek(S3mBase + 16 * paragraph); }
};

// A table of `count` words at the stream's position, of which the first 256 are kept; `size` bytes are
// read in all.
std::vector<uint16_t> ReadPointers(Stream& stream, size_t count, size_t size) {
  std::vector<uint8_t> bytes(size);
  stream.Read(bytes);
  const ByteView table(bytes);
  std::vector<uint16_t> pointers(std::min(count, MaxTable));
  for (size_t i = 0; i < pointers.size(); ++i) pointers[i] = table.Word(2 * i);
  return pointers;
}

Command S3mCommand(uint8_t command, uint8_t x, bool final) {
  switch (command) {
    case 1: return {Effect::SetSpeed, final ? x : HighNibble(x)};        // A
    case 2: return {Effect::PositionJump, static_cast<uint8_t>(x + 1)};  // B
    case 3: return {Effect::PatternBreak, x};                            // C
    case 4:  // D: volume slide, fine down DFy, fine up DxF
      if (x > 0xF0) return {Effect::FineVolumeDown, LowNibble(x)};
      if (LowNibble(x) == 0xF && x > 0x0F) return {Effect::FineVolumeUp, HighNibble(x)};
      return {Effect::VolumeSlide, x};
    case 5: return x > 0xF0 ? Command{Effect::FineSlideDown, LowNibble(x)} : Command{Effect::SlideDown, x};
    case 6: return x > 0xF0 ? Command{Effect::FineSlideUp, LowNibble(x)} : Command{Effect::SlideUp, x};
    case 7: return {Effect::TonePortamento, x};  // G
    case 8: return {Effect::Vibrato, x};         // H
    case 10: return {Effect::Arpeggio, x};       // J
    default: return {static_cast<uint8_t>(command + Effect::FirstUnknown), x};
  }
}

// Octave in the high four bits (2..9 play), semitone in the low four.
uint16_t S3mPeriod(uint8_t note) {
  const int octave = HighNibble(note);
  const int semitone = LowNibble(note);
  if (octave > 9 || octave < 2 || semitone > 11) return 0;
  return NotePeriod((octave - 2) * 12 + semitone);
}

// Fills the channel's track from the packed rows; returns the highest channel any entry names (1-based).
int UnpackChannel(S3mLoad& load, ByteView packed, int channel, PatternObject& pattern, TrackCells& cells) {
  const bool final = load.Final;
  int highest = 1;
  int row = 0;
  size_t i = 0;
  while (i < packed.Size()) {
    const uint8_t what = packed.Byte(i++);
    if (what == 0) {
      ++row;
      if (!final && row == PatternRows) break;
      continue;
    }
    const int entry_channel = static_cast<int>(Bits(what, 0, EntryChannelBits)) + 1;
    highest = std::max(highest, entry_channel);
    const size_t size =
        (Bit(what, EntryNote) ? 2 : 0) + (Bit(what, EntryVolume) ? 1 : 0) + (Bit(what, EntryCommand) ? 2 : 0);
    const ByteView entry = packed.Slice(i, size);
    i += size;
    // A track holds 256 rows; later rows of a long final-layout pattern are never played.
    if (entry_channel != channel || row >= TrackRows) continue;

    NoteCell& cell = cells[row];
    size_t at = 0;
    if (Bit(what, EntryNote)) {
      const uint8_t note = static_cast<uint8_t>(entry.Byte(at) + (final ? 0 : 0x20));
      cell.Period = S3mPeriod(note);
      if (cell.Period != 0) load.MaxChannelUsed = std::max(load.MaxChannelUsed, entry_channel);
      cell.Instrument = entry.Byte(at + 1);
      if (cell.Instrument != 0) load.UsedSamples.set(cell.Instrument);
      at += 2;
    }
    if (Bit(what, EntryVolume)) {
      cell.Volume = std::min<uint8_t>(static_cast<uint8_t>(entry.Byte(at) + 1), 64);
      at += 1;
    }
    if (Bit(what, EntryCommand)) {
      PutCommand(cell, S3mCommand(entry.Byte(at), entry.Byte(at + 1), final), pattern, row);
    }
  }
  return highest;
}

bool UsedBySong(const ModuleObject& module, int pattern) {
  for (int order = 1; order <= module.SongLength; ++order) {
    if (module.OrderEntry(order) == pattern) return true;
  }
  return false;
}

void ReadS3mPatterns(S3mLoad& load) {
  ModuleObject& module = load.Module;
  std::pmr::vector<uint8_t> bytes(module.Memory());
  for (size_t p = 1; p <= load.PatternPointers.size(); ++p) {
    if (!UsedBySong(module, static_cast<int>(p))) continue;
    PatternObject& pattern = NeedPattern(module, p);
    SetPatternHeader(pattern, PatternRows);
    // A pattern at paragraph 0 would be the file's own header: it is an empty pattern.
    const uint16_t pointer = load.PatternPointers[p - 1];
    if (pointer == 0) continue;
    load.SeekParagraph(pointer);

    size_t size = MaxPackedSize;
    if (load.Final || load.Version >= BetaLengthVersion) {
      const auto length = static_cast<uint16_t>(load.File.ReadValue<uint16_t>() - 2);
      size = std::min<size_t>(length, MaxPackedSize);
    }
    bytes.resize(size);
    load.File.Read(bytes);
    if (!load.File.Ok()) {
      module.ErrorCode = LoadError::FileTooShort;
      return;
    }
    const ByteView packed(bytes);
    int highest = 1;
    for (int channel = 1; channel <= module.ChannelCount; ++channel) {
      TrackCells cells{};
      const int named = UnpackChannel(load, packed, channel, pattern, cells);
      if (channel == 1) highest = named;
      StoreTrack(module, pattern, channel, cells);
      if (channel > highest) break;
    }
  }
}

void ReadS3mSamples(S3mLoad& load) {
  ModuleObject& module = load.Module;
  for (size_t n = 1; n <= load.InstrumentPointers.size(); ++n) {
    SampleObject& sample = NeedSample(module, n);
    // An instrument at paragraph 0 would be the file's own header: there is no instrument.
    const uint16_t pointer = load.InstrumentPointers[n - 1];
    if (pointer == 0) continue;
    load.SeekParagraph(pointer);
    std::array<uint8_t, InstrumentSize> bytes{};
    load.File.Read(bytes);
    const ByteView record(bytes);
    if (record.Byte(InstrumentType) != SampleType) continue;

    sample.SetName(NameText(record, InstrumentName, InstrumentNameSize));
    SampleHeader header;
    header.Length = load.UsedSamples[n] ? static_cast<int32_t>(record.Long(InstrumentLength)) : 0;
    if (header.Length <= 0) {
      sample.SetHeader(std::nullopt, false);
      continue;
    }
    if (record.Byte(InstrumentFlags) != 0) {
      const auto begin = static_cast<int32_t>(record.Long(InstrumentLoopBegin));
      header.LoopStart = begin;
      header.LoopLength = Difference32(static_cast<int32_t>(record.Long(InstrumentLoopEnd)), begin);
    }
    ClampLoopCuttingLength(header);
    header.DefaultVolume = std::min<uint8_t>(record.Byte(InstrumentVolume), 64);
    header.SampleRate = record.Word(InstrumentRate);
    header.RefRate = load.Final ? 8363 : 8448;
    load.SeekParagraph(record.Word(InstrumentData));
    ReadSampleData(module, load.File, header, SampleEncoding::Guessed);
    sample.SetHeader(std::move(header), module.Settings().LowQuality);
  }
}

// What both layouts do once their tables are read.
void ReadS3mBody(S3mLoad& load) {
  ModuleObject& module = load.Module;
  while (module.SongLength > 1 && module.OrderEntry(module.SongLength) == 0) --module.SongLength;
  for (int order = 1; order < std::min<int>(module.LoadFirstOrder, MaxOrders + 1); ++order) {
    module.OrderList[order - 1] = 0;
  }
  ReadS3mPatterns(load);
  if (module.ErrorCode > LoadError::Loaded) return;
  ReadS3mSamples(load);
  if (module.ErrorCode > LoadError::FileTooShort) return;
  if (module.ChannelCount > load.MaxChannelUsed)
    module.ChannelCount = static_cast<uint8_t>(load.MaxChannelUsed);
}

void StartS3m(ModuleObject& module, uint8_t speed, uint8_t tempo) {
  module.ErrorCode = LoadError::Loaded;
  module.FastSlides = true;
  module.InitialSpeed = speed;
  module.InitialTempo = tempo;
  module.ChannelCount = MaxChannels;
  module.RestartPosition = 0;
}

// Takes the first `orders` entries of the order list as the song, cut to what the caller and the list
// take, each entry as a 1-based pattern number.
void TakeSong(ModuleObject& module, size_t orders) {
  module.SongLength = static_cast<uint16_t>(std::min<size_t>({orders, module.LoadMaxOrders, MaxOrders}));
  for (int k = 0; k < module.SongLength; ++k) module.OrderList[k] = OrderEntryOf(module.OrderList[k]);
}

}  // namespace

void LoadS3m(ModuleObject& module, Stream& stream, ByteView header) {
  module.FormatCode = ModuleFormat::ScreamTracker3;
  S3mLoad load{.Module = module, .File = stream, .Final = true, .Version = 0xFF};
  load.S3mBase = stream.Position();
  if (!header.Holds(Mark, "SCRM")) {
    module.ErrorCode = LoadError::None;
    return;
  }
  StartS3m(module, header.Byte(Speed), header.Byte(Tempo));
  module.SetTitle(NameText(header, Title, TitleSize));

  const uint16_t orders = header.Word(OrderCount);
  const uint16_t instruments = header.Word(InstrumentCount);
  const uint16_t patterns = header.Word(PatternCount);
  stream.Seek(load.S3mBase + OrderTable);
  stream.Read(std::span(module.OrderList).first(std::min<size_t>(orders, MaxOrders)));
  stream.Seek(load.S3mBase + OrderTable + orders);
  TakeSong(module, orders);
  load.InstrumentPointers = ReadPointers(stream, instruments, 2 * size_t{instruments});
  load.PatternPointers = ReadPointers(stream, patterns, 2 * size_t{patterns});
  ReadS3mBody(load);
}

void LoadS3mBeta(ModuleObject& module, Stream& stream, ByteView header) {
  module.FormatCode = ModuleFormat::ScreamTracker3Beta;
  S3mLoad load{.Module = module, .File = stream, .Final = false, .Version = header.Byte(BetaVersion)};
  load.S3mBase = stream.Position();
  if (!header.Holds(BetaMark, "SCRM")) {
    module.ErrorCode = LoadError::None;
    return;
  }
  StartS3m(module, HighNibble(header.Byte(BetaSpeed)), 125);
  module.SetTitle(NameText(header, Title, BetaTitleSize));

  const uint16_t patterns = header.Word(BetaPatternCount);
  const uint16_t instruments = header.Word(BetaInstrumentCount);
  const uint16_t orders = header.Word(BetaOrderCount);
  // Each table is read in whole paragraphs.
  auto table_size = [](uint16_t count) { return (size_t{count} * 2 + 15) & ~size_t{15}; };
  load.SeekParagraph(header.Word(BetaInstrumentTable));
  load.InstrumentPointers = ReadPointers(stream, instruments, table_size(instruments));
  load.SeekParagraph(header.Word(BetaPatternTable));
  load.PatternPointers = ReadPointers(stream, patterns, table_size(patterns));

  // 32 bytes, then a 5-byte entry for each order but the last, the pattern number first. The count takes
  // in an end that the table does not hold, so the song is the entries that are there.
  load.SeekParagraph(header.Word(BetaOrderTable));
  stream.Seek(stream.Position() + BetaOrderSkip);
  const size_t entries = orders == 0 ? 0 : orders - 1u;
  std::vector<uint8_t> bytes(entries * BetaOrderEntrySize);
  stream.Read(bytes);
  for (size_t k = 0; k < std::min(entries, MaxTable); ++k)
    module.OrderList[k] = bytes[k * BetaOrderEntrySize];
  TakeSong(module, entries);
  ReadS3mBody(load);
}

}  // namespace sonvexa
