// A small four-channel MOD built byte by byte: two positions, one looped square-wave sample.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace sonvexa::kit::testing {

struct TinyModOptions {
  uint8_t Speed = 3;       // F command on the first row
  int Positions = 2;       // each plays pattern 0, whose last row breaks to the next position
  bool BreakEarly = true;  // pattern break on row 3, so a position lasts four rows
};

inline std::vector<uint8_t> TinyMod(TinyModOptions options = {}) {
  constexpr size_t SampleLength = 32;
  std::vector<uint8_t> file(1084 + 1024 + SampleLength, 0);
  const std::string_view title = "tiny tune";
  std::copy(title.begin(), title.end(), file.begin());
  // Sample 1: name, length in words, finetune, volume, loop start and loop length in words.
  const size_t record = 20;
  const std::string_view name = "square";
  std::copy(name.begin(), name.end(), file.begin() + record);
  file[record + 23] = SampleLength / 2;
  file[record + 25] = 64;
  file[record + 29] = SampleLength / 2;
  file[950] = static_cast<uint8_t>(options.Positions);
  file[951] = 127;
  const std::string_view tag = "M.K.";
  std::copy(tag.begin(), tag.end(), file.begin() + 1080);
  // Row 0, channels 1 and 2: sample 1 at period 428 (C-2); channel 1 also sets the speed.
  auto cell = [&](int row, int channel) { return file.begin() + 1084 + row * 16 + channel * 4; };
  for (int channel = 0; channel < 2; ++channel) {
    auto at = cell(0, channel);
    at[0] = 0x01;
    at[1] = 0xAC;
    at[2] = 0x10;
  }
  cell(0, 0)[2] = 0x1F;
  cell(0, 0)[3] = options.Speed;
  if (options.BreakEarly) cell(3, 3)[2] = 0x0D;
  for (size_t n = 0; n < SampleLength; ++n) file[2108 + n] = n < SampleLength / 2 ? 0x60 : 0xA0;
  return file;
}

}  // namespace sonvexa::kit::testing
