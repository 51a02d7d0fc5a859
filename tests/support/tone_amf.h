// An AMF module built byte by byte that holds one tone on each side: channel 1, panned full left, and
// channel 2, panned full right, each play a looped sine from the first row on, to the end of the song.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string_view>
#include <vector>

namespace sonvexa::testing {

constexpr uint32_t SinePeriod = 64;  // bytes of the looped sample: one period of the sine
constexpr uint16_t SineRate = 8363;  // Hz at which the sample is played at its own note
constexpr uint8_t SampleNote = 60;   // the note that plays a sample at its own rate
constexpr double SineHz = static_cast<double>(SineRate) / SinePeriod;

inline std::vector<uint8_t> ToneAmf(uint8_t left_note, uint8_t right_note) {
  std::vector<uint8_t> file;
  auto bytes = [&](std::initializer_list<int> values) {
    for (const int value : values) file.push_back(static_cast<uint8_t>(value));
  };
  auto word = [&](uint32_t value) {
    bytes({static_cast<int>(value & 0xFF), static_cast<int>(value >> 8 & 0xFF)});
  };
  auto dword = [&](uint32_t value) {
    word(value & 0xFFFF);
    word(value >> 16);
  };
  auto text = [&](std::string_view value, size_t size) {
    for (size_t n = 0; n < size; ++n) file.push_back(n < value.size() ? static_cast<uint8_t>(value[n]) : 0);
  };
  text("AMF", 3);
  bytes({14});  // version 1.4
  text("two tones", 32);
  bytes({1, 1});  // samples, orders
  word(2);        // tracks
  bytes({2});     // channels
  bytes({-63, 63});
  text("", 30);     // the other channels' pans
  bytes({125, 6});  // tempo, speed
  word(64);         // rows of order 0
  word(1);          // its tracks, one a channel
  word(2);
  bytes({1});  // sample 1: type, name, file name, index, length, rate, volume, loop
  text("sine", 32);
  text("SINE.SMP", 13);
  dword(1);
  dword(SinePeriod);
  word(SineRate);
  bytes({64});
  dword(0);
  dword(SinePeriod);
  word(1);  // the track table
  word(2);
  for (const uint8_t note : {left_note, right_note}) {
    word(2);  // two events of row, command, argument
    bytes({0});
    bytes({0, note, 48});  // the note at volume 48
    bytes({0, 0x80, 0});   // instrument 1
  }
  // The format's samples are unsigned.
  for (uint32_t n = 0; n < SinePeriod; ++n) {
    bytes({static_cast<int>(128 + std::lround(100 * std::sin(2 * std::numbers::pi * n / SinePeriod)))});
  }
  return file;
}

}  // namespace sonvexa::testing
