// The advanced player's playing screen. AdvDisplayTick runs from the kit's timer service, in interrupt
// context, about 40 times a second: it does the fade-out, notices the song's end and writes the header's
// changing values. The channel view and the instrument grid are drawn by the play loop itself, from the
// kit's snapshot of each channel, so the two never write the same cells.
#include <array>

#include "players/advanced/advanced_player.h"
#include "players/common/playing_header.h"
#include "players/common/screen_text.h"

namespace sonvexa {
namespace {

// What the channel view shows for the kit's effect commands 128 (none) to 150.
constexpr std::array<std::string_view, 23> EffectNameTable{"",  "F",  "C",  "6",  "3",  "3", "3", "7",
                                                           "0", "4",  "5",  "6",  "D",  "B", "8", "E9",
                                                           "9", "EA", "E5", "EC", "ED", "F", "3"};
constexpr uint8_t FirstEffect = 128;

constexpr int LastRowOfPattern = 64;  // rows counted from 1
constexpr int GridColumns = 3;
constexpr size_t NameWidth = 20;

std::string_view EffectName(uint8_t effect) {
  const int index = effect - FirstEffect;
  return index >= 0 && index < static_cast<int>(EffectNameTable.size()) ? EffectNameTable[index] : "";
}

// L, M or R for a pan of -63..63; none for any other value.
std::string_view PanLetter(int8_t pan) {
  if (pan >= -63 && pan <= -1) return "L";
  if (pan == 0) return "M";
  if (pan >= 1 && pan <= 63) return "R";
  return "";
}

}  // namespace

void AdvancedPlayer::AdvClearPanel() { frame_.BlankPanel(); }

void AdvancedPlayer::AdvShowMemoryLine() {
  const uint32_t free = rt_.Heap.MaxAvail();
  header::ShowMemoryLine(units_.Video, start_max_avail_,
                         start_max_avail_ > free ? start_max_avail_ - free : 0, free);
}

void AdvancedPlayer::AdvDrawHeader() {
  AdvShowMemoryLine();
  frame_.WriteHeaderLabels();
  VideoOutput& video = units_.Video;
  const kit::ModuleRecord& record = module_->Record;
  header::WriteText(video, header::Title, record.NameText().substr(0, 21));
  header::WriteText(video, header::Format, kit::ModuleTypeName(record.Type));
  ScreenText card;
  card.Add('#').Number(current_card_.Id).Add(':').Add(current_card_.NameText());
  header::WriteText(video, header::Device, card.View());
}

std::string AdvancedPlayer::CardVersionText() const {
  return IntToStr(HighByte(current_card_.Version)) + "." + IntToStrZ(LowByte(current_card_.Version), 2);
}

void AdvancedPlayer::AdvDisplayTick() {
  if (fade_active_ && fade_busy_ == 0) {
    ++fade_busy_;
    FadeStep();
    --fade_busy_;
  }
  if (display_busy_ != 0) return;
  ++display_busy_;
  // The kit remembers the rows it played since the last look, so that a last row shorter than the time
  // between two looks still ends the song; an end that passed while a page held the routine out ends it
  // at the first look after, as it does when the kit stops there. The kit is asked also while the stop is
  // off, so that / does not meet an end from an earlier pass.
  const bool last_row_played = kit_.PlayerReachedRow(module_->Record.PositionCount - 1, LastRowOfPattern - 1);
  song_end_reached_ = stop_at_end_ && last_row_played;
  DrawStatus();
  --display_busy_;
}

// The volume goes down by one for every 256 that the fade speed adds up to; the step that finds it at 0
// ends the fade-out.
void AdvancedPlayer::FadeStep() {
  fade_accumulator_ = static_cast<uint16_t>(fade_accumulator_ + config_.FadeSpeed * 4);
  for (int step = fade_accumulator_ / 256; step > 0; --step) {
    fade_done_ = true;
    if (master_volume_ > 0) {
      --master_volume_;
      kit_.MixerSetMasterVolume(master_volume_);
      fade_done_ = false;
    }
  }
  fade_accumulator_ %= 256;
}

void AdvancedPlayer::DrawStatus() {
  VideoOutput& video = units_.Video;
  const kit::ModuleRecord& record = module_->Record;
  const int position = kit_.PlayerPosition();
  const std::vector<uint8_t>& patterns = module_->PositionPatterns;
  const int pattern = position >= 0 && position < static_cast<int>(patterns.size()) ? patterns[position] : 0;
  ScreenText text;
  text.Number(position + 1, 3).Add('/').Number(record.PositionCount, 3).Add('/');
  text.Number(kit_.PlayerRow() + 1, 3).Add(" (").Number(pattern + 1, 3).Add(')');
  header::WriteText(video, header::Position, text.View());

  header::DrawVolumeBar(video, master_volume_ / 3);
  header::WriteNumber(video, header::Percent, master_volume_ * 100 / MostVolume, 3);
  const uint16_t speed_tempo = kit_.PlayerSpeedTempo();
  header::WriteNumber(video, header::Speed, LowByte(speed_tempo), 3);
  header::WriteNumber(video, header::Tempo, HighByte(speed_tempo), 3);
  header::WriteNumber(video, header::Rate, kit_.MixerMixRate(), 5);
  header::WriteOnOff(video, header::OutputFilter, true);
  header::WriteOnOff(video, header::Loop, !stop_at_end_);
}

std::string_view AdvancedPlayer::InstrumentName(int number) const {
  const std::vector<kit::InstrumentRecord>& instruments = module_->Instruments;
  if (number < 1 || number > static_cast<int>(instruments.size())) return {};
  return instruments[number - 1].NameText().substr(0, NameWidth);
}

void AdvancedPlayer::DrawChannelView() {
  VideoOutput& video = units_.Video;
  for (int c = 1; c <= shown_channels_; ++c) {
    const auto y = static_cast<uint8_t>(c + 9);
    // Muted and nothing else: the number and the name turn grey and keep what they showed.
    if (kit_.PlayerChannelState(c - 1) == kit::ChannelMuted) {
      video.SetAttrRun(4, y, 1, 8, 25, false);
      continue;
    }
    video.FastWriteAttr(4, y, ScreenText().Number(c, 2).View(), 0x1F);
    const kit::ChannelSnapshot snap = kit_.PlayerChannelSnapshot(c - 1);
    if (snap.Note != 0) {
      video.FastWriteAttr(7, y, ScreenText().Add(InstrumentName(snap.Instrument + 1)).PadTo(NameWidth).View(),
                          0x1B);
      video.FastWriteAttr(32, y, kit::NoteText(snap.Note), 0x1C);
    }
    // The level falls with the ticks since the note started.
    const uint8_t volume = kit_.MixerChannelVolume(c - 1);
    uint8_t& level = level_meters_[c - 1];
    level = volume != 0 && snap.TicksSinceNote < 63 ? static_cast<uint8_t>(63 - snap.TicksSinceNote) : 0;
    video.FastWriteChars(36, y, ScreenText().Add(static_cast<char>(meter_char_), level / 2).PadTo(32).View());
    video.FastWriteAttr(69, y, ScreenText().Number(volume, 3).View(), 0x17);
    video.FastWriteAttr(73, y, "- ", 0x1D);
    video.FastWriteAttr(73, y, EffectName(snap.Effect), 0x1D);
    video.FastWriteAttr(76, y, PanLetter(snap.Pan), 0x1E);
  }
}

void AdvancedPlayer::DrawSampleGrid() {
  VideoOutput& video = units_.Video;
  const int rows = frame_.PanelRows;
  const int count = module_->Record.InstrumentCount;
  const auto place = [rows](int n) {
    return std::pair<uint8_t, uint8_t>(static_cast<uint8_t>((n - 1) / rows * 25 + 3),
                                       static_cast<uint8_t>((n - 1) % rows + 10));
  };
  for (int n = 1; n <= GridColumns * rows && n <= count; ++n) {
    const auto [x, y] = place(n);
    video.FastWriteAttr(x, y, InstrumentName(n), 0x1F);
  }
  // The instruments that the channels play stand out; a channel that has played nothing names the first.
  for (int c = 1; c <= module_->Record.ChannelCount; ++c) {
    const int s = kit_.PlayerChannelSnapshot(c - 1).Instrument + 1;
    if (s > GridColumns * rows || s > count) continue;
    const auto [x, y] = place(s);
    video.FastWriteAttr(x, y, InstrumentName(s), 0x4E);
  }
}

}  // namespace sonvexa
