// The voice mixer: each channel's sample, resampled at the channel's pitch step and scaled by its
// volume, goes into that voice's own column of a mix buffer's frames; then one of four small post-filters
// smooths the column. Voices are not added together here: the output devices sum them into left and
// right.
#pragma once

#include <cstdint>
#include <span>

#include "engine/output/mix_buffer.h"

namespace sonvexa {

// One voice's word in each frame of a run of frames: voice v owns word v - 1 of every frame.
struct MixColumn {
  MixFrame* Frames = nullptr;
  int Word = 0;  // 0..15

  int16_t& operator[](int frame) const { return Frames[frame][Word]; }
  MixColumn From(int frame) const { return {Frames + frame, Word}; }
};

// What a voice plays: the sample's bytes and its loop, as the sequencer hands them over.
struct VoiceSample {
  std::span<const int8_t> Data;  // all the bytes there are
  int32_t Length = 0;            // bytes that play
  int32_t LoopStart = 0;
  int32_t LoopLength = 0;  // below 4: no loop
};

struct VoiceRecord {
  bool VoiceOn = false;  // the channel is switched on; set by the sequencer before each buffer
  bool Looped = false;
  bool Ended = false;      // a voice without a loop has played past its end
  uint64_t Position = 0;   // byte index × 256 + fraction of the next byte to play
  uint32_t SampleEnd = 0;  // bytes
  uint32_t LoopEnd = 0;    // bytes
  uint32_t VoiceLoopLength = 0;
  uint8_t StepFraction = 0;  // pitch step in 1/256 bytes per frame, set by the sequencer
  uint16_t StepInteger = 0;
  uint8_t VoiceVolume = 0;  // 0..127, set by the sequencer
  const int8_t* Data = nullptr;
};

// Sets the voice up to play the sample from its start; a voice without a sample writes silence. Lengths
// and loops that reach past the bytes there are are cut to them, so the mixer never reads outside.
void StartVoice(VoiceRecord& voice, const VoiceSample* sample);

// Resamples `frames` frames of the voice into its column.
void MixVoice(VoiceRecord& voice, MixColumn column, int frames);

enum class FilterType : uint8_t { None = 0, Quarter = 1, Half = 2, Mean = 3 };

// Filters `frames` values of a column in place; `history` is the column's last input value before them.
// Answers the last input value, the history of the next call.
int16_t PostFilter(MixColumn column, int frames, FilterType type, int16_t history);

}  // namespace sonvexa
