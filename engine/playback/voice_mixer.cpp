/*
 * Turns a voice's sample into one column of the mix buffer. StartVoice resets the whole record,
 * switch, step and volume included, so these have to be set between it and MixVoice. MixVoice
 * carries the position from buffer to buffer in fixed point and plays in runs counted beforehand,
 * so Resample needs no end check for each frame. PostFilter then works on the finished column and
 * depends on its caller to keep the history between calls.
 */
#include "engine/playback/voice_mixer.h"

#include <algorithm>

namespace sonvexa {
namespace {

constexpr int FractionBits = 8;
constexpr int MinLoopLength = 4;

void Silence(MixColumn column, int frames) {
  for (int i = 0; i < frames; ++i) column[i] = 0;
}

// Plays `frames` frames from `position` without looking at any end; the caller has counted them.
uint64_t Resample(const int8_t* data, uint64_t position, uint64_t step, int volume, MixColumn column,
                  int frames) {
  const auto play = [&](int frame) {
    // The product fits 16 bits: at volume 127 the lowest is -128 * 127 = -16256.
    column[frame] = static_cast<int16_t>(data[position >> FractionBits] * volume);
    position += step;
  };
  int frame = 0;
  for (; frame + 4 <= frames; frame += 4) {
    play(frame);
    play(frame + 1);
    play(frame + 2);
    play(frame + 3);
  }
  for (; frame < frames; ++frame) play(frame);
  return position;
}

// Frames that play before `position` reaches `end`: the first at `position` itself, which lies below.
uint64_t FramesBefore(uint64_t end, uint64_t position, uint64_t step) {
  // Rounds up, and needs a step above 0. With end 2560, position 2000 and step 384 it gives 943 /
  // 384 = 2: frames play at 2000 and 2384, and the next position, 2768, is past the end.
  return (end - position + step - 1) / step;
}

}  // namespace

void StartVoice(VoiceRecord& voice, const VoiceSample* sample) {
  voice = VoiceRecord{};
  if (sample == nullptr) return;
  // Only bytes that exist play: a length or loop beyond the data is cut to it.
  const int64_t available = static_cast<int64_t>(sample->Data.size());
  const int64_t length = std::clamp<int64_t>(sample->Length, 0, available);
  voice.Data = sample->Data.data();
  voice.SampleEnd = static_cast<uint32_t>(length);
  if (sample->LoopLength >= MinLoopLength) {
    // A negative loop start moves to 0 while the end stays, so the loop gets shorter; it is
    // measured again below.
    const int64_t start = std::max<int64_t>(sample->LoopStart, 0);
    const int64_t end = std::clamp<int64_t>(int64_t{sample->LoopStart} + sample->LoopLength, 0, available);
    if (end - start >= MinLoopLength) {
      voice.Looped = true;
      voice.LoopEnd = static_cast<uint32_t>(end);
      voice.VoiceLoopLength = static_cast<uint32_t>(end - start);
      return;
    }
  }
  // Nothing to play: the first frame would already lie past the end.
  voice.Ended = length == 0;
}

void MixVoice(VoiceRecord& voice, MixColumn column, int frames) {
  if (!voice.VoiceOn || voice.Ended || voice.VoiceVolume == 0 || voice.Data == nullptr) {
    Silence(column, frames);
    return;
  }
  const uint64_t step = (uint64_t{voice.StepInteger} << FractionBits) | voice.StepFraction;
  const int volume = voice.VoiceVolume;
  uint64_t position = voice.Position;

  if (voice.Looped) {
    const uint64_t end = uint64_t{voice.LoopEnd} << FractionBits;
    const uint64_t length = uint64_t{voice.VoiceLoopLength} << FractionBits;
    const uint64_t start = end - length;
    int done = 0;
    while (done < frames) {
      // The remainder keeps the overshoot, and with it the pitch, even when a step is longer than
      // the loop. For a loop over bytes 6 to 9, position 2768 becomes 1536 + 1232 % 1024 = 1744.
      if (position >= end) position = start + (position - start) % length;
      // A step of 0 holds one byte for the rest of the buffer and must not reach the division in
      // FramesBefore.
      const int run = step == 0 ? frames - done
                                : static_cast<int>(std::min<uint64_t>(FramesBefore(end, position, step),
                                                                      static_cast<uint64_t>(frames - done)));
      position = Resample(voice.Data, position, step, volume, column.From(done), run);
      done += run;
    }
    if (position >= end) position = start + (position - start) % length;
  } else {
    const uint64_t end = uint64_t{voice.SampleEnd} << FractionBits;
    const uint64_t before = position >= end ? 0 : step == 0 ? frames : FramesBefore(end, position, step);
    const int run = static_cast<int>(std::min<uint64_t>(before, static_cast<uint64_t>(frames)));
    position = Resample(voice.Data, position, step, volume, column, run);
    voice.Ended = position >= end;
    Silence(column.From(run), frames - run);
  }
  voice.Position = position;
}

int16_t PostFilter(MixColumn column, int frames, FilterType type, int16_t history) {
  if (type != FilterType::Quarter && type != FilterType::Half && type != FilterType::Mean) return history;
  // 16-bit arithmetic throughout, wrapping; >> on a signed value is the arithmetic shift.
  const auto w = [](int value) { return static_cast<int16_t>(value); };
  int16_t p = history;
  for (int i = 0; i < frames; ++i) {
    int16_t& value = column[i];
    // Kept before the write below, because the next frame needs the unfiltered input as its
    // history.
    const int16_t x = value;
    switch (type) {
      case FilterType::Quarter: {
        // A steady input of 1000 gives a = 625 and comes out as 625 + 313 + 39 = 977, close to its
        // old level.
        const int16_t a = w(w((p >> 2) + x) >> 1);
        value = w(a + w(w(a + 1) >> 1) + w(w(a + 8) >> 4));
        break;
      }
      case FilterType::Half: {
        const int16_t a = w(w((p >> 1) + x) >> 1);
        value = w(a + w(w(a + 2) >> 2) + w(w(a + 8) >> 4));
        break;
      }
      default: value = w(w(p + x) >> 1); break;
    }
    p = x;
  }
  return p;
}

}  // namespace sonvexa
