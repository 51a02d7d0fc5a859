/*
 * Brings a loaded sample header into playable form and, for low quality, halves its sound data.
 * Rates and loop are settled first, because halving works on the stored header and scales data,
 * length, loop and rate together.
 */
#include "engine/module/sample_object.h"

#include <utility>

namespace sonvexa {

namespace {
// The largest sample that is halved: 65,520 bytes, the most that one real-mode block holds.
constexpr int32_t MaxHalvedLength = 65'520;
constexpr int32_t MinHalvedLength = 129;
constexpr int32_t MinHalvedLoop = 2'000;
}  // namespace

void KeepLoopInside(SampleHeader& header) {
  if (!header.Looped()) return;
  // The sum is taken in 64 bits, as two large 32-bit values could overflow.
  if (header.LoopStart < 0 || int64_t{header.LoopStart} + header.LoopLength > header.Length) {
    header.LoopLength = 0;
  }
}

void SampleObject::SetHeader(std::optional<SampleHeader> header, bool low_quality) {
  header_ = std::move(header);
  if (!header_) return;
  if (header_->RefRate == 0) {
    header_->RefRate = NeutralRate;
    header_->SampleRate = NeutralRate;
  }
  KeepLoopInside(*header_);
  if (low_quality) HalveQuality();
}

void SampleObject::HalveQuality() {
  if (!header_ || !header_->HasData()) return;
  SampleHeader& header = *header_;
  if (header.Length < MinHalvedLength || header.Length > MaxHalvedLength) return;
  if (header.LoopLength >= 1 && header.LoopLength < MinHalvedLoop) return;

  const size_t half = static_cast<size_t>(header.Length) / 2;
  // Byte i is written only after the pair 2i, 2i + 1 is read, so the halving can run in place; an
  // odd last byte is dropped, 129 bytes becoming 64.
  for (size_t i = 0; i < half; ++i) {
    // Integer division truncates toward zero, as the mean must.
    header.Data[i] = static_cast<int8_t>((header.Data[2 * i] + header.Data[2 * i + 1]) / 2);
  }
  header.Data.Shrink(half);
  header.Length /= 2;
  header.LoopStart /= 2;
  header.LoopLength /= 2;
  header.RefRate = static_cast<uint16_t>(header.RefRate * 2);
}

}  // namespace sonvexa
