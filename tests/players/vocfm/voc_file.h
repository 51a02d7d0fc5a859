// Voice files that the tests build block by block.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

namespace sonvexa::test {

class VocFile {
 public:
  VocFile() {
    const std::string signature = "Creative Voice File\x1A";
    bytes_.assign(signature.begin(), signature.end());
    Word(26);
    Word(0x010A);
    Word(static_cast<uint16_t>(~0x010A + 0x1234));
  }

  // A sine of `hz` as unsigned 8-bit samples.
  static std::vector<uint8_t> Tone(double hz, double rate, int frames) {
    std::vector<uint8_t> samples;
    for (int i = 0; i < frames; ++i) {
      samples.push_back(
          static_cast<uint8_t>(128 + std::lround(100 * std::sin(2 * std::numbers::pi * hz * i / rate))));
    }
    return samples;
  }

  VocFile& Block(uint8_t type, const std::vector<uint8_t>& body) {
    bytes_.push_back(type);
    const auto length = static_cast<uint32_t>(body.size());
    for (int shift = 0; shift < 24; shift += 8) bytes_.push_back(static_cast<uint8_t>(length >> shift));
    bytes_.insert(bytes_.end(), body.begin(), body.end());
    return *this;
  }

  VocFile& Sound(uint8_t time_constant, const std::vector<uint8_t>& samples, uint8_t packing = 0) {
    std::vector<uint8_t> body{time_constant, packing};
    body.insert(body.end(), samples.begin(), samples.end());
    return Block(1, body);
  }

  std::vector<uint8_t> End() {
    std::vector<uint8_t> file = bytes_;
    file.push_back(0);
    return file;
  }

 private:
  void Word(uint16_t value) {
    bytes_.push_back(static_cast<uint8_t>(value));
    bytes_.push_back(static_cast<uint8_t>(value >> 8));
  }

  std::vector<uint8_t> bytes_;
};

// What reached the host's speakers: the left channel, at 48 kHz.
struct Heard {
  static constexpr double Rate = 48000;
  std::vector<double> Left;

  // Seconds from the first to the last sample above a tenth of full scale.
  double SoundingSeconds() const {
    size_t first = Left.size();
    size_t last = 0;
    for (size_t i = 0; i < Left.size(); ++i) {
      if (std::abs(Left[i]) > 3276) {
        first = std::min(first, i);
        last = i;
      }
    }
    return first < last ? static_cast<double>(last - first) / Rate : 0;
  }

  // The root mean square level between two times; of what moves only, when `about_the_mean`.
  double Rms(double from, double to, bool about_the_mean = false) const {
    const auto first = static_cast<size_t>(from * Rate);
    const size_t end = std::min(Left.size(), static_cast<size_t>(to * Rate));
    if (end <= first) return 0;
    double mean = 0;
    if (about_the_mean) {
      for (size_t i = first; i < end; ++i) mean += Left[i];
      mean /= static_cast<double>(end - first);
    }
    double sum = 0;
    for (size_t i = first; i < end; ++i) sum += (Left[i] - mean) * (Left[i] - mean);
    return std::sqrt(sum / static_cast<double>(end - first));
  }

  // The pitch from the rising zero crossings between two times, each found between its two samples.
  double Pitch(double from, double to) const {
    double first = -1;
    double last = -1;
    int crossings = 0;
    for (auto i = static_cast<size_t>(from * Rate); i + 1 < Left.size() && i < to * Rate; ++i) {
      if (Left[i] < 0 && Left[i + 1] >= 0) {
        const double at = static_cast<double>(i) + Left[i] / (Left[i] - Left[i + 1]);
        if (first < 0) first = at;
        last = at;
        ++crossings;
      }
    }
    return crossings > 1 ? (crossings - 1) * Rate / (last - first) : 0;
  }
};

}  // namespace sonvexa::test
