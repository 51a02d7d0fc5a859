/*
 * Turns a cell's effect code and parameter into changes to one channel's periods and volume, or to
 * the song's position, speed and tempo. RowEffects first undoes what an ended arpeggio or vibrato
 * left behind, copies the cell into the channel and runs the effect's row step, which stores
 * speeds, targets and depths in the ChannelRecord. TickEffect later looks up the same code in a
 * table and applies those stored values. BasePeriod is the lasting pitch and CurrentPeriod the one
 * heard, so an arpeggio or vibrato changes the latter alone. Row steps may replace channel.Effect,
 * which decides what the following ticks do.
 */
#include "engine/playback/effects.h"

#include <algorithm>
#include <cstdlib>

#include "engine/module/period_table.h"
#include "platform/pc/bits.h"

namespace sonvexa {
namespace {

constexpr uint8_t MaxVolume = 64;

// Note, x semitones up, y semitones up; a note beyond the period table takes its nearest entry.
void ArpeggioRow(ChannelRecord& channel, uint16_t period) {
  channel.ArpStep = 0;
  const int note = NoteOfPeriod(period);
  // Parameter 47h gives the note, the note 4 semitones up and the note 7 semitones up, in the
  // order ArpeggioTick plays them.
  channel.ArpPeriods = {period, NotePeriod(note + HighNibble(channel.Param)),
                        NotePeriod(note + LowNibble(channel.Param))};
}

// x semitones down, the note, y semitones up.
void OktalyzerArpeggioRow(ChannelRecord& channel, uint16_t period) {
  channel.ArpStep = 0;
  const int note = NoteOfPeriod(period);
  channel.ArpPeriods = {NotePeriod(note - HighNibble(channel.Param)), period,
                        NotePeriod(note + LowNibble(channel.Param))};
}

// Direction -1 makes the period smaller and so raises the pitch; +1 lowers it.
void SlideTick(ChannelRecord& channel, int direction) {
  channel.BasePeriod = static_cast<uint16_t>(channel.BasePeriod + direction * channel.SlideSpeed);
  channel.CurrentPeriod = channel.BasePeriod;
}

// The step is taken here, once, because the fine slide codes have an empty tick handler. With
// parameter 0 after an ordinary slide, the code changes to the coarse one instead, so that
// TickEffect does the sliding.
void FineSlideRow(ChannelRecord& channel, uint8_t coarse, int direction) {
  if (channel.Param != 0) {
    channel.SlideSpeed = channel.Param;
    channel.FineSlide = true;
  } else if (!channel.FineSlide) {
    channel.Effect = coarse;  // the kept speed slides on the ticks
  }
  if (channel.FineSlide) SlideTick(channel, direction);
}

void SlideRow(ChannelRecord& channel, uint8_t fine, int direction) {
  if (channel.Param != 0) {
    channel.SlideSpeed = channel.Param;
    channel.FineSlide = false;
  } else if (channel.FineSlide) {
    // A parameter of 0 repeats the kept fine slide: one step now, none on the ticks.
    channel.Effect = fine;
    SlideTick(channel, direction);
  }
}

void VolumeStep(ChannelRecord& channel) {
  uint8_t volume = static_cast<uint8_t>(channel.Volume + channel.VolSlide);
  // The sum wraps in 8 bits, so a result below zero also shows up as more than 64, and the slide's
  // sign tells the two apart: 3 - 5 becomes 254 and then 0, while 60 + 10 becomes 70 and then 64.
  if (volume > MaxVolume) volume = channel.VolSlide < 0 ? 0 : MaxVolume;
  channel.Volume = volume;
}

void VolumeSlideTick(ChannelRecord& channel) {
  // A fine slide has already taken its step in the row part; the flag keeps the ticks from
  // repeating it.
  if (!channel.FineVolSlide) VolumeStep(channel);
}

void VolumeSlideRow(ChannelRecord& channel) {
  const uint8_t param = channel.Param;
  if (param != 0) {
    channel.FineVolSlide = false;
    // The high digit wins when both are given: 52h slides up by 5, 03h slides down by 3.
    channel.VolSlide =
        param > 0x0F ? static_cast<int8_t>(HighNibble(param)) : static_cast<int8_t>(-LowNibble(param));
  } else if (channel.FineVolSlide) {
    VolumeStep(channel);
  }
}

void FineVolumeRow(ChannelRecord& channel, int direction) {
  if (channel.Param != 0) {
    channel.FineVolSlide = true;
    channel.VolSlide = static_cast<int8_t>(direction * LowNibble(channel.Param));
  }
  // With parameter 0 and an ordinary slide kept, nothing happens here; the tick handler carries
  // that slide on in its own direction.
  if (channel.FineVolSlide) VolumeStep(channel);
}

void PortamentoRow(ChannelRecord& channel, const NoteCell& cell) {
  if (cell.Period != 0) {
    channel.PortaTarget = cell.Period;
  } else if (channel.PortaTarget == 0) {
    // With no target yet, the channel's own period becomes the target, so the glide stays where it
    // is.
    channel.PortaTarget = channel.CurrentPeriod;
  }
  // PortaSpeed carries the direction in its sign, so a kept speed is stripped of it and signed
  // anew for this target.
  const int speed = channel.Param != 0 ? channel.Param : std::abs(int{channel.PortaSpeed});
  const auto toward = static_cast<int16_t>(channel.PortaTarget - channel.CurrentPeriod);
  channel.PortaSpeed = static_cast<int16_t>(toward >= 0 ? speed : -speed);
  // RowEffects has already put the new note into BasePeriod; the glide must start from the period
  // now playing.
  channel.BasePeriod = channel.CurrentPeriod;
}

void PortamentoTick(ChannelRecord& channel) {
  if (channel.PortaTarget == 0 || channel.PortaSpeed == 0) return;
  auto period = static_cast<uint16_t>(channel.BasePeriod + channel.PortaSpeed);
  if (channel.PortaSpeed >= 0) {
    if (period > channel.PortaTarget) period = channel.PortaTarget;
  } else if (period >= 0x8000 || period < channel.PortaTarget) {
    period = channel.PortaTarget;
  }
  channel.BasePeriod = period;
  channel.CurrentPeriod = period;
}

void VibratoRow(ChannelRecord& channel) {
  // A digit of 0 keeps the earlier depth or speed. Parameter 48h gives depth 8 and speed 16, a
  // full cycle in 16 ticks.
  if (LowNibble(channel.Param) != 0) channel.VibDepth = LowNibble(channel.Param);
  if (HighNibble(channel.Param) != 0) channel.VibSpeed = static_cast<uint8_t>(4 * HighNibble(channel.Param));
}

void VibratoTick(ChannelRecord& channel) {
  // Positions 0..127 walk the half sine in steps of four and 128..255 repeat it negated. At
  // position 64 and depth 8 the swing is 255 × 8 >> 7 = 15.
  int swing = (VibratoSine[(channel.VibPosition >> 2) & 31] * channel.VibDepth) >> 7;
  if (channel.VibPosition >= 128) swing = -swing;
  // BasePeriod stays untouched, so the swings do not add up.
  channel.CurrentPeriod = static_cast<uint16_t>(channel.BasePeriod + swing);
  channel.VibPosition = static_cast<uint8_t>(channel.VibPosition + channel.VibSpeed);
}

void JumpToOrder(SongControl& song, uint8_t order) {
  song.CurrentOrder = std::max<uint16_t>(order, 1);  // order positions start at 1
  song.CurrentRow = song.CurrentOrder <= song.PlayLastOrder ? 1 : PastSongEnd;
}

// The sequencer advances the position before effects run. A break in row 10 of position 3 finds
// row 11 and moves to position 4, row 1; in the pattern's last row it finds position 4, row 1
// already set.
void BreakPattern(SongControl& song) {
  // Row 1 means the sequencer, or a jump in this row, has already moved on to the next position.
  if (song.CurrentRow != 1) song.CurrentOrder = static_cast<uint16_t>(song.CurrentOrder + 1);
  // The break's own row is not followed: play goes on at row 1.
  song.CurrentRow = song.CurrentOrder > song.PlayLastOrder ? PastSongEnd : 1;
}

void SetSpeedOrTempo(SongControl& song, uint8_t param) {
  constexpr uint8_t HighestSpeed = 0x30;
  // Parameters 1..30h set the speed, larger ones the tempo, and 0 changes nothing.
  if (param > HighestSpeed) {
    song.SongTempo = param;
  } else if (param != 0) {
    song.SongSpeed = param;
  }
}

void ArpeggioTick(ChannelRecord& channel) {
  ++channel.ArpStep;
  // Steps 1, 2 and 3 play entries 0, 1 and 2, then the count starts over.
  if (channel.ArpStep >= 3) {
    channel.CurrentPeriod = channel.ArpPeriods[2];
    channel.ArpStep = 0;
  } else {
    channel.CurrentPeriod = channel.ArpPeriods[channel.ArpStep - 1];
  }
}

void ArpeggioWaveTick(ChannelRecord& channel) {
  constexpr std::array<uint8_t, 4> Wave{1, 2, 1, 0};  // note, up, note, down
  ++channel.ArpStep;
  if (channel.ArpStep >= Wave.size()) {
    channel.CurrentPeriod = channel.ArpPeriods[Wave.back()];
    channel.ArpStep = 0;
  } else {
    channel.CurrentPeriod = channel.ArpPeriods[Wave[channel.ArpStep - 1]];
  }
}

bool IsArpeggio(uint8_t effect) {
  return effect == Effect::Arpeggio || effect == Effect::OktArpeggioDownUp ||
         effect == Effect::OktArpeggioUpDown;
}

using TickHandler = void (*)(ChannelRecord&);

constexpr std::array<TickHandler, Effect::FirstUnknown> TickHandlers = [] {
  std::array<TickHandler, Effect::FirstUnknown> table{};
  // Codes without a tick part get an empty handler, so TickEffect can call an entry without
  // testing for null.
  for (auto& handler : table) handler = [](ChannelRecord&) {};
  table[Effect::Arpeggio] = ArpeggioTick;
  table[Effect::SlideUp] = [](ChannelRecord& channel) { SlideTick(channel, -1); };
  table[Effect::SlideDown] = [](ChannelRecord& channel) { SlideTick(channel, +1); };
  table[Effect::TonePortamento] = PortamentoTick;
  table[Effect::Vibrato] = VibratoTick;
  table[Effect::PortaVolumeSlide] = [](ChannelRecord& channel) {
    // The parameter belongs to the volume slide here; the glide uses the target and speed kept
    // from before.
    PortamentoTick(channel);
    VolumeSlideTick(channel);
  };
  table[Effect::VibratoVolumeSlide] = [](ChannelRecord& channel) {
    VibratoTick(channel);
    VolumeSlideTick(channel);
  };
  table[Effect::VolumeSlide] = VolumeSlideTick;
  table[Effect::FineVolumeUp] = VolumeSlideTick;
  table[Effect::FineVolumeDown] = VolumeSlideTick;
  table[Effect::OktArpeggioDownUp] = ArpeggioTick;
  table[Effect::OktArpeggioUpDown] = ArpeggioWaveTick;
  return table;
}();

}  // namespace

void RowEffects(SongControl& song, ChannelRecord& channel, const NoteCell& cell) {
  // An arpeggio or vibrato that ends leaves the plain period.
  const bool vibrato_goes_on = cell.Effect == Effect::Vibrato || cell.Effect == Effect::VibratoVolumeSlide;
  // channel.Effect is still the previous row's, so this must come before the cell is copied in. It
  // also gives PortamentoRow the plain period to start from.
  if (IsArpeggio(channel.Effect) ||
      ((channel.Effect == Effect::Vibrato || channel.Effect == Effect::VibratoVolumeSlide) &&
       !vibrato_goes_on)) {
    channel.CurrentPeriod = channel.BasePeriod;
  }
  if (cell.Period != 0) channel.BasePeriod = cell.Period;
  channel.Effect = cell.Effect;
  channel.Param = cell.Param;
  const uint16_t note = cell.Period != 0 ? cell.Period : channel.BasePeriod;

  switch (channel.Effect) {
    case Effect::Arpeggio: ArpeggioRow(channel, note); break;
    case Effect::OktArpeggioDownUp:
    case Effect::OktArpeggioUpDown: OktalyzerArpeggioRow(channel, note); break;
    case Effect::SlideUp: SlideRow(channel, Effect::FineSlideUp, -1); break;
    case Effect::SlideDown: SlideRow(channel, Effect::FineSlideDown, +1); break;
    case Effect::FineSlideUp: FineSlideRow(channel, Effect::SlideUp, -1); break;
    case Effect::FineSlideDown: FineSlideRow(channel, Effect::SlideDown, +1); break;
    case Effect::TonePortamento: PortamentoRow(channel, cell); break;
    case Effect::Vibrato: VibratoRow(channel); break;
    case Effect::PortaVolumeSlide:
    case Effect::VibratoVolumeSlide:
    case Effect::VolumeSlide: VolumeSlideRow(channel); break;
    case Effect::FineVolumeUp: FineVolumeRow(channel, +1); break;
    case Effect::FineVolumeDown: FineVolumeRow(channel, -1); break;
    case Effect::PositionJump: JumpToOrder(song, channel.Param); break;
    case Effect::SetVolume: channel.Volume = std::min(channel.Param, MaxVolume); break;
    case Effect::PatternBreak: BreakPattern(song); break;
    case Effect::SetSpeed: SetSpeedOrTempo(song, channel.Param); break;
    case Effect::Filter:
      if (song.FollowE0Filter) song.E0FilterFlag = channel.Param != 0;
      break;
    default: break;
  }

  // A tone portamento's note is its target and must not sound at once. The test reads the cell
  // because a row step may have changed channel.Effect.
  if (cell.Period != 0 && cell.Effect != Effect::TonePortamento) channel.CurrentPeriod = cell.Period;
}

void TickEffect(ChannelRecord& channel) {
  // Codes past the table do nothing, as in the row part's default case.
  if (channel.Effect < TickHandlers.size()) TickHandlers[channel.Effect](channel);
}

}  // namespace sonvexa
