#include "platform/creative/voc_decoder.h"

#include <algorithm>
#include <string_view>

namespace sonvexa::creative {
namespace {

constexpr std::string_view Signature = "Creative Voice File\x1A";
constexpr size_t FirstBlockOffset = 0x14;

namespace block {
constexpr uint8_t End = 0;
constexpr uint8_t Sound = 1;
constexpr uint8_t More = 2;
constexpr uint8_t Silence = 3;
constexpr uint8_t Marker = 4;
constexpr uint8_t RepeatStart = 6;
constexpr uint8_t RepeatEnd = 7;
constexpr uint8_t Extended = 8;
constexpr uint8_t NewSound = 9;
}  // namespace block

constexpr uint16_t EndlessRepeat = 0xFFFF;
constexpr uint8_t SilentLevel = 0x80;

uint32_t RateOfTimeConstant(uint8_t time_constant) { return 1'000'000 / (256 - time_constant); }

// The packing byte of blocks 1 and 8; false for one the card does not have.
bool PackingOf(uint8_t code, VocPacking& packing) {
  switch (code) {
    case 0: packing = VocPacking::Pcm8; return true;
    case 1: packing = VocPacking::Adpcm4; return true;
    case 2: packing = VocPacking::Adpcm26; return true;
    case 3: packing = VocPacking::Adpcm2; return true;
    default: return false;
  }
}

bool IsAdpcm(VocPacking packing) {
  return packing == VocPacking::Adpcm4 || packing == VocPacking::Adpcm26 || packing == VocPacking::Adpcm2;
}

AdpcmPacking AdpcmOf(VocPacking packing) {
  switch (packing) {
    case VocPacking::Adpcm26: return AdpcmPacking::Bits26;
    case VocPacking::Adpcm2: return AdpcmPacking::Bits2;
    default: return AdpcmPacking::Bits4;
  }
}

// The packing and format of block 8; false for one that cannot be played.
bool ExtendedFormatOf(uint8_t pack, uint8_t mode, VocPacking& packing) {
  return PackingOf(pack, packing) && (mode == 0 || (mode == 1 && !IsAdpcm(packing)));
}

// The rate, bits, channels and format word at the head of block 9; false for a sound that cannot be
// played.
bool NewSoundFormatOf(std::span<const uint8_t, 12> head, VocFormat& format, VocPacking& packing) {
  format.Rate = head[0] | head[1] << 8 | head[2] << 16 | static_cast<uint32_t>(head[3]) << 24;
  const uint8_t bits = head[4];
  format.Channels = head[5];
  const uint16_t code = static_cast<uint16_t>(head[6] | head[7] << 8);
  if (format.Rate == 0 || (format.Channels != 1 && format.Channels != 2)) return false;
  if (code == 4) {
    packing = VocPacking::Pcm16;
    return bits == 16;
  }
  if (code > 3 || !PackingOf(static_cast<uint8_t>(code), packing)) return false;
  return IsAdpcm(packing) ? format.Channels == 1 : bits == 8;
}

}  // namespace

bool VocDecoder::ReadByte(uint8_t& value) {
  if (input_at_ == input_size_) {
    buffer_start_ += input_size_;
    input_at_ = 0;
    input_size_ = source_(input_);
    if (input_size_ == 0) return false;
  }
  value = input_[input_at_++];
  return true;
}

uint32_t VocDecoder::Position() const { return buffer_start_ + static_cast<uint32_t>(input_at_); }

bool VocDecoder::MoveTo(uint32_t position) {
  input_at_ = input_size_ = 0;
  buffer_start_ = position;
  return rewind_(position);
}

bool VocDecoder::Skip(uint32_t count) {
  const size_t buffered = input_size_ - input_at_;
  if (count <= buffered) {
    input_at_ += count;
    return true;
  }
  return MoveTo(Position() + count);
}

bool VocDecoder::ReadWord(uint16_t& value) {
  uint8_t low = 0;
  uint8_t high = 0;
  if (!ReadByte(low) || !ReadByte(high)) return false;
  value = static_cast<uint16_t>(low | high << 8);
  return true;
}

bool VocDecoder::Start() {
  std::array<uint8_t, HeaderSize> header{};
  for (uint8_t& byte : header) {
    if (!ReadByte(byte)) return false;
  }
  if (!std::equal(Signature.begin(), Signature.end(), header.begin())) return false;
  const uint16_t first = static_cast<uint16_t>(header[FirstBlockOffset] | header[FirstBlockOffset + 1] << 8);
  if (first < HeaderSize) return false;
  return Skip(first - HeaderSize) && AllSoundsPlayable();
}

// Walks the blocks once, reading only their heads, and comes back to the first. The walk takes each
// block once, whatever the repeats say, and ends where the blocks do or the file does.
bool VocDecoder::AllSoundsPlayable() {
  const uint32_t first = Position();
  bool extended = false;  // a block 8 gives the next sound block its format
  bool playable = true;
  while (playable) {
    uint8_t type = 0;
    std::array<uint8_t, 3> length_bytes{};
    if (!ReadByte(type) || type == block::End) break;
    bool read = true;
    for (uint8_t& byte : length_bytes) read = read && ReadByte(byte);
    if (!read) break;
    uint32_t length = length_bytes[0] | length_bytes[1] << 8 | static_cast<uint32_t>(length_bytes[2]) << 16;
    VocPacking packing = VocPacking::Pcm8;
    const auto head = [&](std::span<uint8_t> bytes) {
      if (length < bytes.size()) return false;
      length -= static_cast<uint32_t>(bytes.size());
      for (uint8_t& byte : bytes) read = read && ReadByte(byte);
      return read;
    };
    if (type == block::Sound) {
      std::array<uint8_t, 2> sound{};
      if (head(sound) && !extended) playable = PackingOf(sound[1], packing);
      extended = false;
    } else if (type == block::Extended) {
      std::array<uint8_t, 4> format{};
      if (head(format)) {
        playable = ExtendedFormatOf(format[2], format[3], packing);
        extended = true;
      }
    } else if (type == block::NewSound) {
      std::array<uint8_t, 12> sound{};
      VocFormat format;
      if (head(sound)) playable = NewSoundFormatOf(sound, format, packing);
      extended = false;
    }
    if (!read || !Skip(length)) break;
  }
  return MoveTo(first) && playable;
}

bool VocDecoder::NextBlock() {
  while (true) {
    uint8_t type = 0;
    if (!ReadByte(type) || type == block::End) return false;
    uint8_t length_bytes[3] = {};
    for (uint8_t& byte : length_bytes) {
      if (!ReadByte(byte)) return false;
    }
    uint32_t length = length_bytes[0] | length_bytes[1] << 8 | static_cast<uint32_t>(length_bytes[2]) << 16;

    switch (type) {
      case block::Sound: {
        uint8_t time_constant = 0;
        uint8_t pack = 0;
        if (length < 2 || !ReadByte(time_constant) || !ReadByte(pack)) break;
        length -= 2;
        VocPacking packing = VocPacking::Pcm8;
        bool playable = PackingOf(pack, packing);
        VocFormat format{RateOfTimeConstant(time_constant), 1};
        if (extended_) {
          format = extended_format_;
          packing = extended_packing_;
          playable = true;
          extended_ = false;
        }
        if (!playable) return false;
        if (length == 0) break;
        StartSound(format, packing, length);
        return true;
      }
      case block::More:
        // Continues the sound before, in its format; after a silence or at the start there is none.
        if (length == 0 || packing_ == VocPacking::Silence || format_.Rate == 0) break;
        left_ = length;
        samples_in_pass_ += length;
        return true;
      case block::Silence: {
        uint16_t frames = 0;
        uint8_t time_constant = 0;
        if (length < 3 || !ReadWord(frames) || !ReadByte(time_constant)) break;
        length -= 3;
        if (!Skip(length)) return false;
        VocFormat format{RateOfTimeConstant(time_constant), 1};
        StartSound(format, VocPacking::Silence, frames + 1U);
        return true;
      }
      case block::Marker:
        if (length >= 2 && ReadWord(marker_)) length -= 2;
        break;
      case block::RepeatStart: {
        uint16_t count = 0;
        if (length < 2 || !ReadWord(count)) break;
        length -= 2;
        if (!Skip(length)) return false;
        length = 0;
        repeating_ = true;
        endless_ = count == EndlessRepeat;
        repeat_count_ = count;
        repeat_start_ = Position();
        samples_in_pass_ = 0;
        break;
      }
      case block::RepeatEnd:
        if (!Skip(length)) return false;
        length = 0;
        // A pass without a sound would loop for ever in silence: the loop is left.
        if (repeating_ && samples_in_pass_ > 0 && (endless_ || repeat_count_ > 0)) {
          if (!endless_) --repeat_count_;
          samples_in_pass_ = 0;
          if (!MoveTo(repeat_start_)) return false;
        } else {
          repeating_ = false;
        }
        break;
      case block::Extended: {
        uint16_t time_constant = 0;
        uint8_t pack = 0;
        uint8_t mode = 0;
        if (length < 4 || !ReadWord(time_constant) || !ReadByte(pack) || !ReadByte(mode)) break;
        length -= 4;
        const int channels = mode == 1 ? 2 : 1;
        const uint32_t total = 256'000'000 / (65536 - time_constant);
        if (!ExtendedFormatOf(pack, mode, extended_packing_)) return false;
        extended_ = true;
        extended_format_ = {std::max<uint32_t>(total / channels, 1), channels};
        break;
      }
      case block::NewSound: {
        std::array<uint8_t, 12> head{};
        if (length < head.size()) break;
        bool read = true;
        for (uint8_t& byte : head) read = read && ReadByte(byte);
        if (!read) return false;
        length -= head.size();
        VocFormat format;
        VocPacking packing = VocPacking::Pcm8;
        if (!NewSoundFormatOf(head, format, packing)) return false;
        if (length == 0) break;
        extended_ = false;
        StartSound(format, packing, length);
        return true;
      }
      default: break;
    }
    if (!Skip(length)) return false;
  }
}

void VocDecoder::StartSound(VocFormat format, VocPacking packing, uint32_t length) {
  format_ = format;
  packing_ = packing;
  left_ = length;
  samples_in_pass_ += length;
  need_reference_ = IsAdpcm(packing);
  decoded_at_ = decoded_count_ = 0;
  pending_low_byte_ = -1;
}

size_t VocDecoder::DecodeSamples(std::span<uint8_t> out) {
  size_t made = 0;
  uint8_t byte = 0;
  const auto take = [&] {
    if (!ReadByte(byte)) {
      ended_ = true;
      left_ = 0;
      return false;
    }
    --left_;
    return true;
  };

  switch (packing_) {
    case VocPacking::Silence: {
      made = std::min<size_t>(out.size(), left_);
      std::fill_n(out.begin(), made, SilentLevel);
      left_ -= static_cast<uint32_t>(made);
      break;
    }
    case VocPacking::Pcm8:
      while (made < out.size() && left_ > 0 && take()) out[made++] = byte;
      break;
    case VocPacking::Pcm16:
      while (made < out.size() && left_ > 0 && take()) {
        if (pending_low_byte_ < 0) {
          pending_low_byte_ = byte;
        } else {
          out[made++] = static_cast<uint8_t>(byte ^ 0x80);
          pending_low_byte_ = -1;
        }
      }
      break;
    default:
      // The first byte of a sound is the level that its codes start from, and is heard as a sample.
      while (made < out.size()) {
        if (decoded_at_ == decoded_count_) {
          if (left_ == 0 || !take()) break;
          decoded_at_ = 0;
          if (need_reference_) {
            need_reference_ = false;
            adpcm_.SetReference(byte);
            decoded_[0] = byte;
            decoded_count_ = 1;
          } else {
            decoded_count_ = adpcm_.Decode(AdpcmOf(packing_), byte, decoded_);
          }
        }
        out[made++] = decoded_[decoded_at_++];
      }
      break;
  }
  return made;
}

size_t VocDecoder::Decode(std::span<uint8_t> out, VocFormat& format) {
  size_t made = 0;
  while (made < out.size() && !ended_) {
    if (left_ == 0 && decoded_at_ == decoded_count_) {
      if (!NextBlock()) {
        ended_ = true;
        break;
      }
      if (made > 0 && format_ != format) break;
      continue;
    }
    if (made == 0) format = format_;
    made += DecodeSamples(out.subspan(made));
  }
  return made;
}

}  // namespace sonvexa::creative
