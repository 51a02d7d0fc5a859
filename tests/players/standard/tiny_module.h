// A small module for the standard player's tests.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace sonvexa::test {

// A four-channel module of one pattern: a note of a short looped sample on every fourth row.
inline std::vector<uint8_t> TinyModule() {
  std::vector<uint8_t> bytes(20 + 31 * 30, 0);
  const std::string title = "tiny";
  std::copy(title.begin(), title.end(), bytes.begin());
  const size_t record = 20;  // sample 1
  const std::string name = "square";
  std::copy(name.begin(), name.end(), bytes.begin() + record);
  bytes[record + 23] = 16;  // 32 bytes
  bytes[record + 25] = 64;  // volume
  bytes[record + 29] = 16;  // loop of 32 bytes
  bytes.push_back(1);       // song length
  bytes.push_back(127);
  bytes.resize(bytes.size() + 128, 0);
  for (const char c : std::string("M.K.")) bytes.push_back(static_cast<uint8_t>(c));
  for (int row = 0; row < 64; ++row) {
    for (int channel = 0; channel < 4; ++channel) {
      const bool note = row % 4 == 0 && channel == 0;
      bytes.push_back(0);
      bytes.push_back(note ? 214 : 0);  // period 214
      bytes.push_back(note ? 0x10 : 0);
      bytes.push_back(0);
    }
  }
  for (int i = 0; i < 32; ++i) bytes.push_back(i < 16 ? 0x40 : 0xC0);
  return bytes;
}

}  // namespace sonvexa::test
