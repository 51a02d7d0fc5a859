// An AMF module built byte by byte that holds one tone on each side: channel 1, panned full left, and
// channel 2, panned full right, each play a looped sine from the first row on, to the end of the song.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string_view>
#include <vector>

#include "tests/support/tiny_amf.h"

namespace sonvexa::testing {

constexpr uint32_t SinePeriod = 64;  // bytes of the looped sample: one period of the sine
constexpr uint16_t SineRate = 8363;  // Hz at which the sample is played at its own note
constexpr uint8_t SampleNote = 60;   // the note that plays a sample at its own rate
constexpr double SineHz = static_cast<double>(SineRate) / SinePeriod;

inline std::vector<uint8_t> ToneAmf(uint8_t left_note, uint8_t right_note) {
  AmfWriter out;
  out.Text("AMF", 3);
  out.Bytes({14});  // version 1.4
  out.Text("two tones", 32);
  out.Bytes({1, 1});  // samples, orders
  out.Word(2);        // tracks
  out.Bytes({2});     // channels
  out.Bytes({-63, 63});
  out.Text("", 30);     // the other channels' pans
  out.Bytes({125, 6});  // tempo, speed
  out.Word(64);         // rows of order 0
  out.Word(1);          // its tracks, one a channel
  out.Word(2);
  out.Bytes({1});  // sample 1: type, name, file name, index, length, rate, volume, loop
  out.Text("sine", 32);
  out.Text("SINE.SMP", 13);
  out.Long(1);
  out.Long(SinePeriod);
  out.Word(SineRate);
  out.Bytes({64});
  out.Long(0);
  out.Long(SinePeriod);
  out.Word(1);  // the track table
  out.Word(2);
  for (const uint8_t note : {left_note, right_note}) {
    out.Word(2);  // two events of row, command, argument
    out.Bytes({0});
    out.Bytes({0, note, 48});  // the note at volume 48
    out.Bytes({0, 0x80, 0});   // instrument 1
  }
  // The format's samples are unsigned.
  for (uint32_t n = 0; n < SinePeriod; ++n) {
    out.Bytes({static_cast<int>(128 + std::lround(100 * std::sin(2 * std::numbers::pi * n / SinePeriod)))});
  }
  return out.File;
}

}  // namespace sonvexa::testing
