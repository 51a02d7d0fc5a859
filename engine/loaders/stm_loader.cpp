// Scream Tracker 2 modules: "!Scream!" or "BMOD2STM" at 20, four channels, 31 instruments, patterns of
// 64 rows, then the sample data in order.
#include <algorithm>

#include "engine/loaders/loader_kit.h"
#include "engine/loaders/loaders.h"
#include "engine/loaders/sample_reader.h"
#include "platform/pc/bits.h"

namespace sonvexa {

namespace {

constexpr size_t Title = 0;
constexpr size_t TitleSize = 20;
constexpr size_t Mark = 20;
constexpr size_t Speed = 32;  // in the high four bits
constexpr size_t PatternCount = 33;
constexpr size_t Instruments = 48;
constexpr size_t InstrumentSize = 32;
constexpr int InstrumentCount = 31;
// The orders follow the instrument records: 48 + 31 * 32 = 1,040.
constexpr size_t OrderTable = 1'040;
constexpr int OrderTableSize = 128;
constexpr uint8_t NoOrder = 99;
// Directly behind the orders: 1,040 + 128 = 1,168. This lies inside the 2,048 bytes already read
// as the header, so the stream has to go back to it.
constexpr size_t FirstPattern = 1'168;

// An instrument.
constexpr size_t InstrumentName = 0;
constexpr size_t InstrumentNameSize = 14;
constexpr size_t InstrumentLength = 16;
constexpr size_t InstrumentLoopStart = 18;
constexpr size_t InstrumentLoopEnd = 20;
constexpr size_t InstrumentVolume = 22;
constexpr size_t InstrumentRate = 24;
constexpr uint16_t NoLoopEnd = 0xFFFF;

constexpr int Channels = 4;
constexpr size_t CellSize = 4;

// Translates a command of 0..15 into the engine's code. Those without a counterpart here are moved
// up by 35, so 9 becomes 44 and 15 becomes 50, clear of the codes the engine acts on.
Command StmCommand(uint8_t command, uint8_t x) {
  switch (command) {
    case 0: return {Effect::None, x};
    // The speed sits in the high four bits, as in the header: 60h means 6.
    case 1: return {Effect::SetSpeed, HighNibble(x)};
    // The file counts order positions from 0, the engine from 1.
    case 2: return {Effect::PositionJump, static_cast<uint8_t>(x + 1)};
    case 3: return {Effect::PatternBreak, x};
    case 4: return {Effect::VolumeSlide, x};
    case 5: return {Effect::SlideDown, x};
    case 6: return {Effect::SlideUp, x};
    case 7: return {Effect::TonePortamento, x};
    case 8: return {Effect::Vibrato, x};
    case 10: return {Effect::Arpeggio, x};
    default: return {static_cast<uint8_t>(command + Effect::FirstUnknown), x};
  }
}

// b0 note (FFh none; octave in the high four bits, 0..7), b1 instrument in its high five bits, volume
// (b1 and 07h) + ((b2 and F0h) shr 1), command b2 and 0Fh, parameter b3.
NoteCell StmCell(ByteView cell, PatternObject& pattern, int row) {
  NoteCell note;
  const uint8_t b0 = cell.Byte(0);
  const uint8_t b1 = cell.Byte(1);
  const uint8_t b2 = cell.Byte(2);
  // FFh leaves out both instrument and period, but the volume and command below are still taken.
  if (b0 != 0xFF) {
    note.Instrument = b1 >> 3;
    const int octave = HighNibble(b0);
    const int semitone = LowNibble(b0);
    // 24h is octave 2, semitone 4, so note 28. A byte of 0 or a semitone of 12..15 sets no period,
    // yet the instrument above stays.
    if (octave <= 7 && semitone <= 11 && b0 != 0) note.Period = NotePeriod(octave * 12 + semitone);
  }
  // The two parts make 0..127: b1 = 05h and b2 = 43h give 5 + 32 = 37, stored as 38. 63 and 64
  // both become 64, and anything above 64 sets no volume.
  const int volume = (b1 & 0x07) + ((b2 & 0xF0) >> 1);
  if (volume < 64) note.Volume = static_cast<uint8_t>(volume + 1);
  if (volume == 64) note.Volume = 64;
  PutCommand(note, StmCommand(LowNibble(b2), cell.Byte(3)), pattern, row);
  return note;
}

void ReadStmSampleHeaders(ModuleObject& module, ByteView header) {
  for (int n = 1; n <= InstrumentCount; ++n) {
    const ByteView record = header.Slice(Instruments + (n - 1) * InstrumentSize, InstrumentSize);
    SampleObject& sample = NeedSample(module, n);
    sample.SetName(NameText(record, InstrumentName, InstrumentNameSize));
    SampleHeader sample_header;
    sample_header.Length = record.Word(InstrumentLength);
    // An empty instrument keeps its name but gets no header here. It has no bytes in the file, so
    // ReadSamplesInOrder can pass over it without moving the stream.
    if (sample_header.Length == 0) continue;
    const uint16_t loop_start = record.Word(InstrumentLoopStart);
    const uint16_t loop_end = record.Word(InstrumentLoopEnd);
    // Only a start of 0 together with an end of FFFFh means no loop. Otherwise the end becomes a
    // length: 100 to 1,100 gives 1,000.
    if (loop_start != 0 || loop_end != NoLoopEnd) {
      sample_header.LoopStart = loop_start;
      sample_header.LoopLength = loop_end - loop_start;
    }
    sample_header.DefaultVolume = std::min<uint8_t>(record.Byte(InstrumentVolume), 64);
    sample_header.SampleRate = record.Word(InstrumentRate);
    sample_header.RefRate = 8448;
    ClampLoopCuttingLength(sample_header);
    sample.SetHeader(std::move(sample_header), module.Settings().LowQuality);
  }
}

// The stream must stand at the first pattern; StmCell decodes each cell.
void ReadStmPatterns(ModuleObject& module, Stream& stream, int count) {
  ReadPatternBlocks(module, stream,
                    {.Count = count, .Channels = Channels, .CellSize = CellSize, .Copies = FourChannelCopies},
                    StmCell);
}

}  // namespace

void LoadStm(ModuleObject& module, Stream& stream, ByteView header) {
  module.FormatCode = ModuleFormat::ScreamTracker2;
  // Counted from the start of the module, where RunLoaders puts the stream. It does so again
  // before each loader, so moving it ahead of the check does not disturb the next one.
  stream.Seek(stream.Position() + FirstPattern);
  if (!header.Holds(Mark, "!Scream!") && !header.Holds(Mark, "BMOD2STM")) {
    module.ErrorCode = LoadError::None;
    return;
  }
  // Set before the parts are read, so that a failure in one of them can replace it with a higher
  // code, which the checks below look for.
  module.ErrorCode = LoadError::Loaded;
  module.SetTitle(NameText(header, Title, TitleSize));
  module.FastSlides = true;
  module.InitialSpeed = HighNibble(header.Byte(Speed));
  module.InitialTempo = 125;
  // Must be known before any pattern is made, because ModuleObject::Pattern sizes new patterns by
  // it.
  module.ChannelCount = Channels;

  TakeOrdersUpToLast(module, header.Slice(OrderTable, OrderTableSize), NoOrder);
  module.RestartPosition = 1;

  ReadStmSampleHeaders(module, header);
  if (module.ErrorCode > LoadError::Loaded) return;
  ReadStmPatterns(module, stream, header.Byte(PatternCount));
  if (module.ErrorCode > LoadError::Loaded) return;
  // Relies on the pattern reading having left the stream at the first sample byte.
  ReadSamplesInOrder(module, stream, InstrumentCount, SampleEncoding::Signed);
}

}  // namespace sonvexa
