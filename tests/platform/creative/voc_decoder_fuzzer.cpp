// Reads any bytes as a voice file: every call either gives samples of a format that can be played or
// reports the end, and the reader never leaves the file.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "platform/creative/voc_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Most inputs are blocks after a good header; those that begin with the signature stand alone.
  static constexpr char Header[] = "Creative Voice File\x1A\x1A\x00\x0A\x01\x29\x11";
  std::vector<uint8_t> file;
  if (size < 19 || std::memcmp(data, Header, 19) != 0) file.assign(Header, Header + sizeof Header - 1);
  file.insert(file.end(), data, data + size);
  size_t at = 0;
  sonvexa::creative::VocDecoder decoder(
      [&](std::span<uint8_t> out) {
        const size_t count = at < file.size() ? std::min(out.size(), file.size() - at) : 0;
        std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(at), count, out.begin());
        at += count;
        return count;
      },
      [&](uint32_t position) {
        at = position;
        return true;
      });
  if (!decoder.Start()) return 0;
  std::array<uint8_t, 1024> samples{};
  // An endless loop in the file plays for ever; a bounded number of calls shows that it makes progress.
  for (int call = 0; call < 4096; ++call) {
    sonvexa::creative::VocFormat format;
    const size_t made = decoder.Decode(samples, format);
    if (made == 0) {
      if (!decoder.Ended()) __builtin_trap();
      break;
    }
    if (made > samples.size() || format.Rate == 0 || (format.Channels != 1 && format.Channels != 2)) {
      __builtin_trap();
    }
  }
  return 0;
}
