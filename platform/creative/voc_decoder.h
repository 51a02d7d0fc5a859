// Reads a Creative Voice file block by block from any byte source and turns its sound into 8-bit
// unsigned samples at one rate and channel count per run, in constant memory.
//
// File:   0  "Creative Voice File" 1Ah      14h  offset of the first block (word)
//         16h version (word)                18h  check word: ~version + 1234h
// Block:  0  type                           1    length of what follows (24 bits)
//   0  end of the sound
//   1  sound: time constant, packing, then the samples  (packing 0 8-bit, 1 4-bit, 2 2.6-bit, 3 2-bit ADPCM)
//   2  more samples of the sound before
//   3  silence: length - 1 (word), time constant
//   4  marker (word)                        5  text, zero-terminated
//   6  repeat start: count - 1 (word; FFFFh: endless)   7  repeat end
//   8  extended: time constant (word, for all channels), packing, mode (0 mono, 1 stereo); sets the
//      format of the next sound block
//   9  sound: rate (long), bits, channels, format (word: 0 8-bit, 1-3 the packings of block 1, 4 16-bit
//      signed), 4 reserved bytes, then the samples
//
// The card's ADPCM packings are mono. A file with a sound in any other packing or format (A-law, mu-law,
// the 16-bit ADPCM of format 200h) is refused whole before any of it plays.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <utility>

#include "platform/sound/adpcm.h"

namespace sonvexa::creative {

// The samples that follow share one rate and channel count.
struct VocFormat {
  uint32_t Rate = 0;  // frames a second
  int Channels = 1;
  bool operator==(const VocFormat&) const = default;
};

enum class VocPacking : uint8_t { Pcm8, Adpcm4, Adpcm26, Adpcm2, Pcm16, Silence };

class VocDecoder {
 public:
  static constexpr size_t HeaderSize = 26;

  // Reads at most the span's size and gives the count read; 0 at the end of the file or on an error.
  using Source = std::function<size_t(std::span<uint8_t>)>;
  // Moves the source to an absolute position in the file; false when that fails.
  using Rewind = std::function<bool(uint32_t)>;

  VocDecoder(Source source, Rewind rewind) : source_(std::move(source)), rewind_(std::move(rewind)) {}

  // Checks the file header and moves to the first block. False for what is not a voice file, or for one
  // with a sound that cannot be played.
  bool Start();

  // Fills `out` with samples of one format, as many as there are before the format changes or the sound
  // ends; gives the count (0 at the end) and the format of those samples in `format`.
  size_t Decode(std::span<uint8_t> out, VocFormat& format);

  bool Ended() const { return ended_; }
  // The last marker passed (0 when none yet).
  uint16_t Marker() const { return marker_; }

 private:
  bool NextBlock();
  bool AllSoundsPlayable();
  void StartSound(VocFormat format, VocPacking packing, uint32_t length);
  bool ReadByte(uint8_t& value);
  bool ReadWord(uint16_t& value);
  bool Skip(uint32_t count);
  bool MoveTo(uint32_t position);
  uint32_t Position() const;
  size_t DecodeSamples(std::span<uint8_t> out);

  Source source_;
  Rewind rewind_;
  std::array<uint8_t, 4096> input_{};
  size_t input_at_ = 0;
  size_t input_size_ = 0;
  uint32_t buffer_start_ = 0;  // file offset of input_[0]

  bool ended_ = false;
  uint32_t left_ = 0;  // bytes of the current block's samples (or frames of silence) still to come
  VocPacking packing_ = VocPacking::Pcm8;
  VocFormat format_;
  bool extended_ = false;  // a block 8 set the format of the next sound block
  VocFormat extended_format_;
  VocPacking extended_packing_ = VocPacking::Pcm8;
  uint16_t marker_ = 0;

  // ADPCM: the reference byte comes first in a sound block, then the codes.
  bool need_reference_ = false;
  AdpcmDecoder adpcm_;
  AdpcmDecoder::Samples decoded_{};  // the samples of the last byte, those from decoded_at_ still to come
  int decoded_at_ = 0;
  int decoded_count_ = 0;
  int pending_low_byte_ = -1;  // 16-bit samples: the low byte read, waiting for its high byte

  // Repeat: where the loop's first block starts and how often it is still to be played.
  uint32_t repeat_start_ = 0;
  uint16_t repeat_count_ = 0;
  bool repeating_ = false;
  bool endless_ = false;
  uint32_t samples_in_pass_ = 0;  // a pass of the loop that holds no sound leaves it
};

}  // namespace sonvexa::creative
