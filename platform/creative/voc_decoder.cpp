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

// The format word of block 9.
bool PackingOfFormat(uint16_t format, uint8_t bits, VocPacking& packing) {
  if (format == 4 && bits == 16) {
    packing = VocPacking::Pcm16;
    return true;
  }
  return format <= 3 && (format != 0 || bits == 8) && PackingOf(static_cast<uint8_t>(format), packing);
}

bool IsAdpcm(VocPacking packing) {
  return packing == VocPacking::Adpcm4 || packing == VocPacking::Adpcm26 || packing == VocPacking::Adpcm2;
}

AdpcmShape ShapeOf(VocPacking packing) {
  switch (packing) {
    case VocPacking::Adpcm4: return {4, 2, 3};
    case VocPacking::Adpcm26: return {3, 3, 4};
    default: return {2, 4, 5};
  }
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
  return Skip(first - HeaderSize);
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
        if (!playable || length == 0) break;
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
        extended_ = PackingOf(pack, extended_packing_) && mode <= 1;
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
        const uint32_t rate = head[0] | head[1] << 8 | head[2] << 16 | static_cast<uint32_t>(head[3]) << 24;
        const uint8_t bits = head[4];
        const uint8_t channels = head[5];
        const uint16_t format = static_cast<uint16_t>(head[6] | head[7] << 8);
        VocPacking packing = VocPacking::Pcm8;
        if (!PackingOfFormat(format, bits, packing) || (channels != 1 && channels != 2) || rate == 0 ||
            length == 0) {
          break;
        }
        extended_ = false;
        StartSound({rate, channels}, packing, length);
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
  pending_codes_ = 0;
  pending_low_byte_ = -1;
}

uint8_t VocDecoder::DecodeAdpcm(uint8_t code, const AdpcmShape& shape) {
  const int sign_bit = 1 << (shape.Bits - 1);
  const int magnitude = code & (sign_bit - 1);
  const int difference = ((2 * magnitude + 1) << adpcm_step_) >> 1;
  adpcm_level_ = std::clamp(adpcm_level_ + ((code & sign_bit) != 0 ? -difference : difference), 0, 255);
  if (magnitude == sign_bit - 1) {
    adpcm_step_ = std::min(adpcm_step_ + 1, shape.MaxStep);
  } else if (magnitude == 0) {
    adpcm_step_ = std::max(adpcm_step_ - 1, 0);
  }
  return static_cast<uint8_t>(adpcm_level_);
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
    default: {
      const AdpcmShape shape = ShapeOf(packing_);
      if (need_reference_ && left_ > 0 && take()) {
        need_reference_ = false;
        adpcm_level_ = byte;
        adpcm_step_ = 0;
        out[made++] = byte;
      }
      while (made < out.size()) {
        if (pending_codes_ == 0) {
          if (left_ == 0 || !take()) break;
          code_byte_ = byte;
          pending_codes_ = static_cast<uint8_t>(shape.CodesPerByte);
        }
        --pending_codes_;
        uint8_t code = 0;
        if (packing_ == VocPacking::Adpcm26 && pending_codes_ == 0) {
          code = static_cast<uint8_t>((code_byte_ >> 6 & 3) << 1);  // the third code has two bits
        } else {
          code = static_cast<uint8_t>(code_byte_ >> (8 - shape.Bits) & ((1 << shape.Bits) - 1));
          code_byte_ = static_cast<uint8_t>(code_byte_ << shape.Bits);
        }
        out[made++] = DecodeAdpcm(code, shape);
      }
      break;
    }
  }
  return made;
}

size_t VocDecoder::Decode(std::span<uint8_t> out, VocFormat& format) {
  size_t made = 0;
  while (made < out.size() && !ended_) {
    if (left_ == 0 && pending_codes_ == 0) {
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
