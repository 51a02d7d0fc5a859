// Music files that the tests build byte by byte: a header, instruments and events.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace sonvexa::test {

using Instrument = std::array<uint8_t, 16>;
// A sine: the modulator is silent, the carrier full and sustained.
inline constexpr Instrument Sine{0x21, 0x21, 0x3F, 0x00, 0xF0, 0xF0, 0x0F, 0x0F, 0, 0, 0x00, 0, 0, 0, 0, 0};
// The same with the modulator full, for the drums that sound one operator: the modulator's half.
inline constexpr Instrument Drum{0x21, 0x21, 0x00, 0x00, 0xF0, 0xF0, 0x0F, 0x0F, 0, 0, 0x00, 0, 0, 0, 0, 0};

// A music file: the header, instruments and the events as given.
inline std::vector<uint8_t> CmfFile(const std::vector<uint8_t>& events, uint16_t ticks_per_second = 100,
                                    const std::vector<Instrument>& instruments = {Sine}) {
  constexpr uint16_t HeaderSize = 40;
  const auto count = static_cast<uint16_t>(instruments.size());
  std::vector<uint8_t> file(HeaderSize, 0);
  const auto word = [&](size_t at, uint16_t value) {
    file[at] = static_cast<uint8_t>(value);
    file[at + 1] = static_cast<uint8_t>(value >> 8);
  };
  file[0] = 'C';
  file[1] = 'T';
  file[2] = 'M';
  file[3] = 'F';
  word(4, 0x0101);
  word(6, HeaderSize);
  word(8, static_cast<uint16_t>(HeaderSize + 16 * count));
  word(10, 48);
  word(12, ticks_per_second);
  word(36, count);
  word(38, 120);
  for (const Instrument& instrument : instruments)
    file.insert(file.end(), instrument.begin(), instrument.end());
  file.insert(file.end(), events.begin(), events.end());
  return file;
}

// A4 (440 Hz) on channel 0 for a second at 100 ticks, the note-off in running status, then the end.
inline const std::vector<uint8_t> OneSecondOfA{0x00, 0xC0, 0x00, 0x00, 0x90, 69,   0x7F,
                                               0x64, 69,   0x00, 0x0A, 0xFF, 0x2F, 0x00};

}  // namespace sonvexa::test
