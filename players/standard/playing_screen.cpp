// The standard player's playing screen: the memory line, the header with its status values, the
// fade-out that N starts, and the lower area's views. DisplayTick runs from the sequencer's tick, in
// interrupt context, and writes straight into video memory at fixed places.
#include <algorithm>

#include "engine/module/period_table.h"
#include "players/common/playing_header.h"
#include "players/common/screen_text.h"
#include "players/standard/standard_player.h"
#include "toolbox/str_util.h"

namespace sonvexa {
namespace {

// Columns of the gain figures under the score. They lie 13 apart, the width of a channel's cell:
// note 3, blank, instrument 2, blank, effect 3, separator 3.
constexpr std::array<uint8_t, 4> ScoreColumns{16, 29, 42, 55};
constexpr std::string_view RowSeparator = " \xB3 ";
// The row number with its two separators takes 8 characters, and four cells follow: 8 + 4 * 13 =
// 60.
constexpr int ScoreLineWidth = 60;
constexpr int PlayingScreenRow = 17;  // the score page shows the row being played here

constexpr std::string_view HexDigits = "0123456789ABCDEF";

bool IsFourChannelFormat(ModuleFormat format) {
  switch (format) {
    case ModuleFormat::ModEdit:
    case ModuleFormat::NoiseTracker:
    case ModuleFormat::StarTrekker:
    case ModuleFormat::SoundTracker15:
    case ModuleFormat::ScreamTracker2: return true;
    default: return false;
  }
}

}  // namespace

// The hook is off meanwhile so that a tick cannot draw into the area being blanked. It is on
// afterwards whatever it was before, so a caller that needs it off must switch it off after this
// call.
void StandardPlayer::ClearPanel() {
  sequencer_.HookEnabled = false;
  frame_.BlankPanel();
  sequencer_.HookEnabled = true;
}

void StandardPlayer::ShowMemoryLine() {
  HeapGroup& heaps = units_.Memory.AllHeaps;
  header::ShowMemoryLine(units_.Video, heaps.Size(), heaps.Size() - heaps.MemAvail(), heaps.MemAvail());
}

void StandardPlayer::DrawHeader() {
  ShowMemoryLine();
  frame_.WriteHeaderLabels();
  VideoOutput& video = units_.Video;
  header::WriteText(video, header::Title, Cut(module_.TitleString, 21));
  header::WriteText(video, header::Format, module_.FormatName());
  header::WriteText(video, header::Device,
                    "#" + IntToStr(device_number_) + ":" + output_.CurrentDevice()->GetName());
  const bool mono = settings_.MonoMode && IsFourChannelFormat(module_.FormatCode);
  header::WriteText(video, header::Stereo, mono ? " Mono " : "Stereo");
}

// The two counters keep a tick that arrives during an earlier one from entering the same part
// twice. They are separate, and the fade comes first, so that a tick which finds the drawing still
// busy skips the drawing but has already taken its fade step.
void StandardPlayer::DisplayTick() {
  if (!sequencer_.IsPlaying) return;
  if (fade_active_ && fade_busy_ == 0) {
    ++fade_busy_;
    FadeStep();
    --fade_busy_;
  }
  if (display_busy_ != 0) return;
  ++display_busy_;
  DrawStatus();
  // Views 0 to 3 are the score page's own number. The view Nothing matches no branch, so the tick
  // then writes the header alone.
  if (frame_.ViewMode <= 3) {
    DrawScorePage(frame_.ViewMode);
  } else if (frame_.ViewMode == view_mode::Channels) {
    DrawChannelView();
  } else if (frame_.ViewMode == view_mode::SampleNames) {
    DrawSampleGrid();
  }
  --display_busy_;
}

// FadeSpeed counts in 256ths of a volume step per tick, and the remainder is carried over. At 100
// the sum goes 100, 200, 300: the third tick takes one step and keeps 44.
void StandardPlayer::FadeStep() {
  fade_accumulator_ = static_cast<uint16_t>(fade_accumulator_ + config_.FadeSpeed);
  for (int step = fade_accumulator_ / 256; step > 0; --step) {
    // Assumed done until a gain above 0 is found. The flag therefore holds one step after the
    // gains reach 0: a gain of 1 falls to 0 in one step, and the next one reports the end.
    fade_done_ = true;
    for (uint8_t& gain : settings_.ChannelGain) {
      if (gain > 0) {
        --gain;
        fade_done_ = false;
      }
    }
    if (config_.MasterVolume > 0) --config_.MasterVolume;
  }
  fade_accumulator_ %= 256;
}

void StandardPlayer::DrawStatus() {
  VideoOutput& video = units_.Video;
  if (const RowRecord* row = sequencer_.CurrentRowRecord; row != nullptr) {
    ScreenText position;
    // Order 3 of 20 at row 17, with pattern entry 5, reads "003/020/017 (005)".
    position.Number(row->Order, 3).Add('/').Number(module_.SongLength, 3).Add('/').Number(row->Row, 3);
    position.Add(" (").Number(module_.OrderEntry(row->Order), 3).Add(')');
    header::WriteText(video, header::Position, position.View());
  }
  // Full volume, 255, gives 21 cells, the whole bar; 128 gives 10 cells and, below, 50 percent.
  header::DrawVolumeBar(video, config_.MasterVolume / 12);
  header::WriteNumber(video, header::Percent, config_.MasterVolume * 100 / 255, 3);
  header::WriteNumber(video, header::Speed, sequencer_.SongSpeed, 3);
  header::WriteNumber(video, header::Tempo, sequencer_.SongTempo, 3);
  header::WriteNumber(video, header::Rate, output_.RequestedRate, 5);
  header::WriteNumber(video, header::FilterOn, static_cast<uint32_t>(sequencer_.FilterTypeE0On), 1);
  header::WriteNumber(video, header::FilterOff, static_cast<uint32_t>(sequencer_.FilterTypeE0Off), 1);
  header::WriteOnOff(video, header::OutputFilter, output_.Settings.MonoOutputFilter);
  header::WriteOnOff(video, header::Loop, sequencer_.SongLoops);
}

// Samples count from 1, and a cell's instrument 0 means that none is given; such a number gives
// null, which callers must check for.
const SampleObject* StandardPlayer::SampleOrNone(int number) const {
  return number >= 1 ? module_.FindSample(static_cast<size_t>(number)) : nullptr;
}

void StandardPlayer::DrawScorePage(uint8_t page) {
  const RowRecord* record = sequencer_.CurrentRowRecord;
  if (record == nullptr) return;
  VideoOutput& video = units_.Video;
  const int current = record->Row;
  const int order = record->Order;
  const int first = page * 4 + 1;
  const int last = std::min<int>(module_.ChannelCount, first + 3);
  const PatternObject* pattern = module_.PatternAtOrder(order);
  const int rows = pattern != nullptr ? pattern->Rows : 0;
  const auto gain_row = static_cast<uint8_t>(frame_.LastRow - 1);
  // The range puts the current row at screen row 17 with six rows above it. With 15 panel rows it
  // covers screen rows 11 to 23, leaving row 10 to the channel numbers and row 24 to the gains.
  for (int i = current - 6; i <= current + frame_.PanelRows - 9; ++i) {
    const auto y = static_cast<uint8_t>(i - current + PlayingScreenRow);
    ScreenText line;
    // Pattern rows count from 1. Positions before the first or after the last are blanked, and
    // without a pattern `rows` is 0, so this takes every line.
    if (i < 1 || i > rows) {
      video.FastWriteAttr(5, y, line.PadTo(ScoreLineWidth).View(), 0x1F);
      continue;
    }
    line.Add(RowSeparator).Add(HexDigits[i >> 4 & 0xF]).Add(HexDigits[i & 0xF]).Add(RowSeparator);
    for (int c = first; c <= last; ++c) {
      const NoteCell cell = module_.ReadNoteCell(order, i, c);
      const std::string note = PeriodNoteName(cell.Period);
      line.Add(note == "C 0" ? std::string_view("---") : std::string_view(note).substr(0, 3)).Add(' ');
      if (cell.Instrument == 0) {
        line.Add("--");
      } else {
        line.Number(cell.Instrument, 2);
      }
      const std::string effect = EffectCodeText(cell.Effect);
      line.Add(' ').Add(std::string_view(effect).substr(0, 2));
      if (cell.Effect == 0) {
        line.Add("--");
      } else if (effect.size() >= 2) {
        // A code of two characters leaves room for one digit, so the parameter's high half is not
        // shown: 3Ah appears as A here, but as 3A after a code of one character.
        line.Add(HexDigits[LowNibble(cell.Param)]);
      } else {
        line.Add(HexDigits[HighNibble(cell.Param)]).Add(HexDigits[LowNibble(cell.Param)]);
      }
      // Since the width is never above the present size, this cuts at 60 and adds no blanks.
      line.Add(RowSeparator).PadTo(std::min(line.Size(), size_t{ScoreLineWidth}));
      video.FastWriteAttr(ScoreColumns[c - first], gain_row,
                          ScreenText().Number(settings_.ChannelGain[c - 1], 3).View(), 0x1A);
    }
    video.FastWriteAttr(5, y, line.View(), i == current ? 0x70 : 0x1F);
  }
}

void StandardPlayer::DrawChannelView() {
  const RowRecord* record = sequencer_.CurrentRowRecord;
  if (record == nullptr) return;
  VideoOutput& video = units_.Video;
  for (int c = 1; c <= shown_channels_; ++c) {
    const auto y = static_cast<uint8_t>(c + 9);
    // A channel that is off keeps its level, so its meter goes on from there when it is switched
    // on again.
    if (!sequencer_.ChannelEnabled[c - 1]) {
      video.SetAttrRun(4, y, 1, 8, 25, false);
      continue;
    }
    const NoteCell cell = module_.ReadNoteCell(record->Order, record->Row, c);
    video.FastWriteAttr(4, y, ScreenText().Number(c, 2).View(), 0x1F);
    uint8_t& level = level_meters_[c - 1];
    if (cell.Period != 0) {
      const SampleObject* sample = SampleOrNone(cell.Instrument);
      const SampleHeader* header = sample != nullptr ? sample->Header() : nullptr;
      const int volume = header != nullptr ? header->DefaultVolume : 0;
      // Maps volume 0 to 64 onto the meter's 0 to 255: 32 gives 127, and 64 gives 255. The minimum
      // holds larger volumes within the byte.
      level = static_cast<uint8_t>(volume == 0 ? 0 : std::min(volume * 4 - 1, 255));
      video.FastWriteAttr(
          7, y, ScreenText().Add(sample != nullptr ? sample->NameText() : "").PadTo(22).View(), 0x1B);
      video.FastWriteAttr(32, y, PeriodNoteName(cell.Period), 0x1C);
    } else if (level >= 15) {
      // Each draw on a row without a note takes 15 off, so 255 reaches 0 after 17 draws.
      level = static_cast<uint8_t>(level - 15);
    }
    // Eight levels make one cell, 31 at most; the blanks up to 32 wipe what a higher level left.
    video.FastWriteChars(36, y, ScreenText().Add(static_cast<char>(meter_char_), level / 8).PadTo(32).View());
    video.FastWriteAttr(69, y, ScreenText().Number(settings_.ChannelGain[c - 1], 3).View(), 0x17);
    video.FastWriteAttr(73, y, ScreenText().Add(EffectCodeText(cell.Effect)).Add(' ').View(), 0x1D);
    video.FastWriteAttr(76, y, std::string_view(&channel_letters_[c - 1], 1), 0x1E);
  }
}

void StandardPlayer::DrawSampleGrid() {
  VideoOutput& video = units_.Video;
  const int rows = frame_.PanelRows;
  const auto name_of = [&](int n) {
    const SampleObject* sample = SampleOrNone(n);
    return sample != nullptr ? std::string_view(sample->NameText()).substr(0, 22) : std::string_view();
  };
  const auto place = [&](int n) {
    // Fills three columns, 25 characters apart, from top to bottom. With 15 rows, sample 17 comes
    // to column 28, row 11.
    return std::pair<uint8_t, uint8_t>(static_cast<uint8_t>((n - 1) / rows * 25 + 3),
                                       static_cast<uint8_t>((n - 1) % rows + 10));
  };
  // Writing the names in the plain colour first takes away the highlight of the row played before.
  for (int n = 1; n <= 3 * rows; ++n) {
    const auto [x, y] = place(n);
    video.FastWriteAttr(x, y, name_of(n), 0x1F);
  }
  const RowRecord* record = sequencer_.CurrentRowRecord;
  if (record == nullptr) return;
  for (int c = 1; c <= module_.ChannelCount; ++c) {
    const int s = module_.ReadNoteCell(record->Order, record->Row, c).Instrument;
    // Skips cells without an instrument and samples beyond the grid, which have no place in it.
    if (s < 1 || s > 3 * rows) continue;
    const auto [x, y] = place(s);
    video.FastWriteAttr(x, y, name_of(s), 0x70);
  }
}

}  // namespace sonvexa
