// The effect processor: one set of effects for every module format. The loaders translate their
// formats' commands into the codes below; the sequencer runs an effect's row part when a row starts and
// its tick part once per mixed buffer, and both change the channel's periods and volume and the song's
// position, speed and tempo.
#pragma once

#include <array>
#include <cstdint>

#include "engine/module/effect_code.h"
#include "engine/module/note_cell.h"
#include "engine/module/sample_object.h"

namespace sonvexa {

// FFFFh in `CurrentRow`: the song has played past its last order position.
constexpr uint16_t PastSongEnd = 0xFFFF;

// The song state that effects change: the sequencer's, which the player's keys write too.
struct SongControl {
  uint8_t SongSpeed = 6;      // ticks per row
  uint16_t SongTempo = 125;   // 125 = one tick per buffer
  uint16_t CurrentRow = 1;    // 1-based row the next row start plays, or PastSongEnd
  uint16_t CurrentOrder = 1;  // 1-based order position the next row start plays
  uint16_t PlayLastOrder = 0;
  bool FollowE0Filter = false;  // E0 sets the filter flag only while this is set; nothing sets it
  bool E0FilterFlag = false;
};

struct ChannelRecord {
  uint8_t Instrument = 1;     // sample number last given
  uint16_t BasePeriod = 800;  // what slides change and arpeggio and vibrato swing around
  uint8_t Effect = 0;         // of the current row
  uint8_t Param = 0;
  const SampleHeader* Header = nullptr;
  uint8_t Volume = 0;            // 0..64
  uint16_t CurrentPeriod = 800;  // played in this buffer
  uint16_t EffectivePeriod = 0;  // scaled by the sample's rates
  int16_t PortaSpeed = 0;        // per tick, positive toward larger periods
  uint16_t PortaTarget = 0;      // 0 = none
  uint8_t ArpStep = 0;
  std::array<uint16_t, 3> ArpPeriods{};
  uint8_t VibPosition = 0;    // 256 steps a cycle
  uint8_t VibDepth = 0;       // 0..15
  uint8_t VibSpeed = 0;       // 4 × the speed digit
  uint16_t SlideSpeed = 0;    // kept for slides with parameter 0
  int8_t VolSlide = 0;        // kept for slides with parameter 0
  bool FineSlide = false;     // the kept slide speed is a fine slide's
  bool FineVolSlide = false;  // the kept volume slide is a fine one
};

// Half a sine wave scaled to 255, 32 steps.
constexpr std::array<uint8_t, 32> VibratoSine{0,   24,  49,  74,  97,  120, 141, 161, 180, 197, 212,
                                              224, 235, 244, 250, 253, 255, 253, 250, 244, 235, 224,
                                              212, 197, 180, 161, 141, 120, 97,  74,  49,  24};

// The row part of the cell's effect; the channel's voice and volume are already set from the cell.
void RowEffects(SongControl& song, ChannelRecord& channel, const NoteCell& cell);

// The tick part of the channel's effect, once per mixed buffer.
void TickEffect(ChannelRecord& channel);

}  // namespace sonvexa
