// A small AMF module built byte by byte: four channels, one order of one track, one square-wave sample.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace sonvexa::testing {

// Writes the fields of an AMF file in its byte order: little-endian words and longs, texts in fields of
// a fixed size.
struct AmfWriter {
  std::vector<uint8_t> File;

  void Bytes(std::initializer_list<int> values) {
    for (const int value : values) File.push_back(static_cast<uint8_t>(value));
  }
  void Word(uint32_t value) { Bytes({static_cast<int>(value & 0xFF), static_cast<int>(value >> 8 & 0xFF)}); }
  void Long(uint32_t value) {
    Word(value & 0xFFFF);
    Word(value >> 16);
  }
  void Text(std::string_view value, size_t size) {
    for (size_t n = 0; n < size; ++n) File.push_back(n < value.size() ? static_cast<uint8_t>(value[n]) : 0);
  }
};

inline std::vector<uint8_t> TinyAmf() {
  AmfWriter out;
  constexpr uint32_t SampleLength = 32;
  out.Text("AMF", 3);
  out.Bytes({14});  // version 1.4
  out.Text("tiny amf", 32);
  out.Bytes({1, 1});  // samples, orders
  out.Word(1);        // tracks
  out.Bytes({4});     // channels
  out.Bytes({-63, 63, 63, -63});
  out.Text("", 28);     // the other channels' pans
  out.Bytes({125, 3});  // tempo, speed
  out.Word(64);         // rows of order 0
  for (const int track : {1, 0, 0, 0}) out.Word(track);
  out.Bytes({1});  // sample 1: type, name, file name, index, length, rate, volume, loop
  out.Text("square", 32);
  out.Text("SQUARE.SMP", 13);
  out.Long(1);
  out.Long(SampleLength);
  out.Word(8363);
  out.Bytes({64});
  out.Long(0);
  out.Long(SampleLength);
  out.Word(1);  // the track table
  out.Word(2);  // track 1: two events of row, command, argument
  out.Bytes({0});
  out.Bytes({0, 48, 64});   // a note at volume 64
  out.Bytes({0, 0x80, 0});  // instrument 1
  for (uint32_t n = 0; n < SampleLength; ++n) out.Bytes({n < SampleLength / 2 ? 0x60 : -0x60});
  return out.File;
}

}  // namespace sonvexa::testing
