// A small MOD built byte by byte for the advanced player: any number of channels and positions, a few
// looped samples, and the speed and tempo set on the first row.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sonvexa::test {

struct TinyModuleOptions {
  int Channels = 4;
  std::vector<uint8_t> Orders = {0};  // the pattern at each position
  int SampledInstruments = 1;         // instruments 1.. this one have data; the rest of the 31 have none
  uint8_t Speed = 6;
  uint8_t Tempo = 125;
};

constexpr size_t TinySampleLength = 32;  // bytes

// Byte n of instrument i's data: a square wave whose level tells the instruments apart.
inline uint8_t TinySampleByte(int instrument, size_t n) {
  return static_cast<uint8_t>(n < TinySampleLength / 2 ? 0x10 + instrument : 0xF0 - instrument);
}

inline std::vector<uint8_t> TinyModule(const TinyModuleOptions& options = {}) {
  std::vector<uint8_t> file(1084, 0);
  const std::string title = "tiny advanced";
  std::copy(title.begin(), title.end(), file.begin());
  for (int i = 1; i <= 31; ++i) {
    const size_t record = 20 + (i - 1) * 30;
    const std::string name = "instrument " + std::to_string(i);
    std::copy(name.begin(), name.end(), file.begin() + static_cast<ptrdiff_t>(record));
    if (i > options.SampledInstruments) continue;
    file[record + 23] = TinySampleLength / 2;  // length in words
    file[record + 25] = 64;                    // volume
    file[record + 29] = TinySampleLength / 2;  // loop over the whole sample
  }
  file[950] = static_cast<uint8_t>(options.Orders.size());
  file[951] = 127;
  uint8_t patterns = 0;
  for (size_t p = 0; p < options.Orders.size(); ++p) {
    file[952 + p] = options.Orders[p];
    patterns = std::max<uint8_t>(patterns, options.Orders[p] + 1);
  }
  const std::string tag = options.Channels == 4   ? "M.K."
                          : options.Channels < 10 ? std::to_string(options.Channels) + "CHN"
                                                  : std::to_string(options.Channels) + "CH";
  std::copy(tag.begin(), tag.end(), file.begin() + 1080);

  // Every pattern: a note of instrument 1 on every channel at row 0 and row 32; channel 1 sets the speed
  // and channel 2 the tempo on row 0.
  const size_t pattern_size = 64 * static_cast<size_t>(options.Channels) * 4;
  file.resize(1084 + patterns * pattern_size, 0);
  for (int p = 0; p < patterns; ++p) {
    for (int row : {0, 32}) {
      for (int c = 0; c < options.Channels; ++c) {
        uint8_t* cell = &file[1084 + p * pattern_size + (row * options.Channels + c) * 4];
        cell[0] = 0x01;  // period 428, C-2
        cell[1] = 0xAC;
        cell[2] = 0x10;  // instrument 1
        if (row == 0 && c == 0) {
          cell[2] |= 0x0F;
          cell[3] = options.Speed;
        } else if (row == 0 && c == 1) {
          cell[2] |= 0x0F;
          cell[3] = options.Tempo;
        }
      }
    }
  }
  for (int i = 1; i <= options.SampledInstruments; ++i) {
    for (size_t n = 0; n < TinySampleLength; ++n) file.push_back(TinySampleByte(i, n));
  }
  return file;
}

}  // namespace sonvexa::test
