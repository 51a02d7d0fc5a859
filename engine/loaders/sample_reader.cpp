/*
 * Reads sample bytes into a block held by the sample's header, then converts them in place to
 * signed form. ReadSamplesInOrder calls ReadSampleData for each sample with data, and
 * LooksUnsigned decides when the encoding is a guess. The stream position carries over between
 * samples, so the headers must be set first.
 */
#include "engine/loaders/sample_reader.h"

#include <algorithm>

#include "engine/loaders/loader_kit.h"
#include "platform/pc/bits.h"

namespace sonvexa {

namespace {
// The guess looks at no more than the first 65,520 bytes, the most that one real-mode block holds.
constexpr size_t GuessedSpan = 65'520;

// Within 0..63 or 192..255: near zero when read as signed.
bool NearSignedZero(uint8_t byte) { return Bit(static_cast<uint8_t>(byte - 64), 7); }
}  // namespace

bool LooksUnsigned(std::span<const int8_t> data) {
  data = data.first(std::min(data.size(), GuessedSpan));
  uint32_t signed_crossings = 0;
  uint32_t unsigned_crossings = 0;
  for (size_t i = 1; i < data.size(); ++i) {
    const auto before = static_cast<uint8_t>(data[i - 1]);
    const auto after = static_cast<uint8_t>(data[i]);
    if (Bit(before, 7) == Bit(after, 7)) continue;
    const bool before_near = NearSignedZero(before);
    const bool after_near = NearSignedZero(after);
    // FFh to 02h counts as signed and 7Eh to 81h as unsigned; 3Fh to 90h has only one byte near
    // zero and counts for neither.
    if (before_near && after_near) ++signed_crossings;
    if (!before_near && !after_near) ++unsigned_crossings;
  }
  // A tie counts as signed, which also settles empty and constant data.
  return unsigned_crossings > signed_crossings;
}

void ReadSampleData(ModuleObject& module, Stream& stream, SampleHeader& header, SampleEncoding encoding) {
  header.Data = SampleData(module.Memory(), static_cast<size_t>(header.Length));
  std::span<int8_t> data = header.Data.Bytes();
  stream.Read(std::span(reinterpret_cast<uint8_t*>(data.data()), data.size()));

  if (encoding == SampleEncoding::Guessed) {
    encoding = LooksUnsigned(data) ? SampleEncoding::Unsigned : SampleEncoding::Signed;
  }
  switch (encoding) {
    case SampleEncoding::Unsigned:
      // Flipping bit 7 equals adding 80h modulo 256: 80h becomes 0, FFh becomes 127.
      for (int8_t& byte : data) byte = static_cast<int8_t>(static_cast<uint8_t>(byte) ^ 0x80);
      break;
    case SampleEncoding::Delta: {
      // The sum wraps at 8 bits: 7Fh then 02h gives 127, then 81h, which is -127.
      uint8_t sum = 0;
      for (int8_t& byte : data) {
        sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(byte));
        byte = static_cast<int8_t>(sum);
      }
      break;
    }
    default: break;
  }
}

void ReadSamplesInOrder(ModuleObject& module, Stream& stream, int count, SampleEncoding encoding) {
  for (int n = 1; n <= count; ++n) {
    SampleObject& sample = NeedSample(module, n);
    SampleHeader* header = sample.Header();
    if (header == nullptr || header->Length <= 0) continue;
    ReadSampleData(module, stream, *header, encoding);
    // Halving waits for the read, which must take the full length so that the next sample starts
    // at its own bytes.
    if (module.Settings().LowQuality) sample.HalveQuality();
  }
}

}  // namespace sonvexa
