// A small MOD built byte by byte: any number of channels and positions, 31 named instruments of which
// the first few hold a short looped square wave, notes of instrument 1 on chosen rows, the speed and
// tempo set on the first row, and a pattern break where a short position is wanted.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sonvexa::testing {

struct TinyModOptions {
  int Channels = 4;
  std::vector<uint8_t> Orders = {0};  // the pattern at each position
  int SampledInstruments = 1;         // instruments 1 to this one have data; the rest of the 31 have none
  uint8_t Speed = 6;                  // on row 0 of every pattern, channel 1
  uint8_t Tempo = 125;                // on row 0 of every pattern, channel 2
  std::vector<int> NoteRows = {0, 32};
  int NoteChannels = 64;        // channels 1 to this one get the notes
  std::optional<int> BreakRow;  // a pattern break on this row of every pattern, last channel
  std::string_view Title = "tiny tune";
};

constexpr size_t TinySampleLength = 32;  // bytes
constexpr size_t TinyPatternsAt = 1084;  // after 31 sample records, the order table and the tag

// Byte n of instrument i's data, a signed square wave: its level tells the instruments apart.
inline uint8_t TinySampleByte(int instrument, size_t n) {
  return static_cast<uint8_t>(n < TinySampleLength / 2 ? 0x60 + instrument : 0xA0 - instrument);
}

inline std::vector<uint8_t> TinyMod(const TinyModOptions& options = {}) {
  std::vector<uint8_t> file(TinyPatternsAt, 0);
  std::copy(options.Title.begin(), options.Title.end(), file.begin());
  for (int i = 1; i <= 31; ++i) {
    const size_t record = 20 + static_cast<size_t>(i - 1) * 30;
    const std::string name = "instrument " + std::to_string(i);
    std::copy(name.begin(), name.end(), file.begin() + static_cast<ptrdiff_t>(record));
    if (i > options.SampledInstruments) continue;
    file[record + 23] = TinySampleLength / 2;  // length in words
    file[record + 25] = 64;                    // volume
    file[record + 29] = TinySampleLength / 2;  // a loop over the whole sample, in words
  }
  file[950] = static_cast<uint8_t>(options.Orders.size());
  file[951] = 127;
  int patterns = 0;
  for (size_t p = 0; p < options.Orders.size(); ++p) {
    file[952 + p] = options.Orders[p];
    patterns = std::max(patterns, options.Orders[p] + 1);
  }
  const std::string tag = options.Channels == 4   ? "M.K."
                          : options.Channels < 10 ? std::to_string(options.Channels) + "CHN"
                                                  : std::to_string(options.Channels) + "CH";
  std::copy(tag.begin(), tag.end(), file.begin() + 1080);

  const size_t pattern_size = 64 * static_cast<size_t>(options.Channels) * 4;
  file.resize(TinyPatternsAt + static_cast<size_t>(patterns) * pattern_size, 0);
  for (int p = 0; p < patterns; ++p) {
    const auto cell = [&](int row, int channel) {
      return &file[TinyPatternsAt + p * pattern_size +
                   static_cast<size_t>(row * options.Channels + channel) * 4];
    };
    for (const int row : options.NoteRows) {
      for (int c = 0; c < std::min(options.Channels, options.NoteChannels); ++c) {
        uint8_t* at = cell(row, c);
        at[0] = 0x01;  // period 428, C-2, of instrument 1
        at[1] = 0xAC;
        at[2] = 0x10;
      }
    }
    cell(0, 0)[2] |= 0x0F;
    cell(0, 0)[3] = options.Speed;
    if (options.Channels > 1) {
      cell(0, 1)[2] |= 0x0F;
      cell(0, 1)[3] = options.Tempo;
    }
    if (options.BreakRow) cell(*options.BreakRow, options.Channels - 1)[2] |= 0x0D;
  }
  for (int i = 1; i <= options.SampledInstruments; ++i) {
    for (size_t n = 0; n < TinySampleLength; ++n) file.push_back(TinySampleByte(i, n));
  }
  return file;
}

}  // namespace sonvexa::testing
