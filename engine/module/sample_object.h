// A sample of a module: its name, and once a loader has stored one, its header with the sound data.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/module/sample_data.h"

namespace sonvexa {

// The rates a sample plays by when its loader gives none: the period is then played as it stands.
inline constexpr uint16_t NeutralRate = 8192;

struct SampleHeader {
  int32_t Length = 0;         // bytes of sound data
  int32_t LoopStart = 0;      // bytes from the start of the data
  int32_t LoopLength = 0;     // bytes; below 4 (also negative) = no loop
  uint8_t DefaultVolume = 0;  // 0..64
  // A period p plays as p * RefRate / SampleRate. SampleRate may be 0 when a file says so.
  uint16_t RefRate = 0;
  uint16_t SampleRate = 0;
  // Empty, or exactly Length signed 8-bit samples in one block of the module's memory.
  SampleData Data;

  bool HasData() const { return !Data.empty(); }
  bool Looped() const { return LoopLength >= 4; }
};

// A loop that does not lie within the data (one that starts before it, or ends past it once the
// format's own clamps are done) is dropped, so that no voice leaves its sample.
void KeepLoopInside(SampleHeader& header);

class SampleObject {
 public:
  const std::string& NameText() const { return name_; }
  void SetName(std::string_view text) { name_ = text; }

  // The header, or none for a sample that plays nothing.
  const SampleHeader* Header() const { return header_ ? &*header_ : nullptr; }
  SampleHeader* Header() { return header_ ? &*header_ : nullptr; }

  // Replaces the header and takes over its data. A reference rate of 0 makes both rates neutral, a loop
  // outside the data is dropped, and under Low Quality the sample is then halved.
  void SetHeader(std::optional<SampleHeader> header, bool low_quality);
  void FreeData() { header_.reset(); }

  // Halves a sample in one block of 129..65,520 bytes that has no loop or one of at least 2,000 bytes:
  // each byte pair becomes its mean, and the reference rate doubles, so the pitch stays.
  void HalveQuality();

 private:
  std::string name_;
  std::optional<SampleHeader> header_;
};

}  // namespace sonvexa
