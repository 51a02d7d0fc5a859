// A small AMF module built byte by byte: four channels, one order of one track, one square-wave sample.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace sonvexa::testing {

inline std::vector<uint8_t> TinyAmf() {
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
  constexpr uint32_t SampleLength = 32;
  text("AMF", 3);
  bytes({14});  // version 1.4
  text("tiny amf", 32);
  bytes({1, 1});  // samples, orders
  word(1);        // tracks
  bytes({4});     // channels
  bytes({-63, 63, 63, -63});
  text("", 28);     // the other channels' pans
  bytes({125, 3});  // tempo, speed
  word(64);         // rows of order 0
  for (const int track : {1, 0, 0, 0}) word(track);
  bytes({1});  // sample 1: type, name, file name, index, length, rate, volume, loop
  text("square", 32);
  text("SQUARE.SMP", 13);
  dword(1);
  dword(SampleLength);
  word(8363);
  bytes({64});
  dword(0);
  dword(SampleLength);
  word(1);  // the track table
  word(2);  // track 1: two events of row, command, argument
  bytes({0});
  bytes({0, 48, 64});   // a note at volume 64
  bytes({0, 0x80, 0});  // instrument 1
  for (uint32_t n = 0; n < SampleLength; ++n) bytes({n < SampleLength / 2 ? 0x60 : -0x60});
  return file;
}

}  // namespace sonvexa::testing
