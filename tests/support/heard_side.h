// What reached the host, heard one side at a time: the strength of a frequency, the strongest one near a
// pitch, levels and the quietest stretch.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "platform/host/sound_out.h"

namespace sonvexa::test {

// One side of what reached the host, as numbers.
class Side {
 public:
  Side(const std::vector<int16_t>& samples, int side, size_t first_frame, size_t frames) {
    for (size_t i = first_frame; i < first_frame + frames && 2 * i + 1 < samples.size(); ++i) {
      values_.push_back(samples[2 * i + side] / 32768.0);
    }
  }

  size_t Size() const { return values_.size(); }

  // The power of one frequency, as the square of its amplitude.
  double PowerAt(double hz) const {
    // Goertzel's recurrence.
    const double w = 2 * std::numbers::pi * hz / SoundOut::Rate;
    const double k = 2 * std::cos(w);
    double s1 = 0;
    double s2 = 0;
    for (const double x : values_) {
      const double s0 = x + k * s1 - s2;
      s2 = s1;
      s1 = s0;
    }
    const double n = static_cast<double>(values_.size());
    return 4 * (s1 * s1 + s2 * s2 - k * s1 * s2) / (n * n);
  }

  // The power of the strongest frequency within 1% of `hz`: the DMA devices play a little sharp.
  double BandPower(double hz) const { return PowerAt(PeakNear(hz, 0.01)); }

  // The frequency near `hz` (within 3%) that is strongest.
  double PeakNear(double hz, double within = 0.03) const {
    double best = hz;
    double best_power = -1;
    for (double f = hz * (1 - within); f <= hz * (1 + within); f += hz * 0.001) {
      if (const double p = PowerAt(f); p > best_power) {
        best_power = p;
        best = f;
      }
    }
    return best;
  }

  double Rms(size_t from, size_t count) const {
    double sum = 0;
    for (size_t i = from; i < from + count && i < values_.size(); ++i) sum += values_[i] * values_[i];
    return std::sqrt(sum / static_cast<double>(count));
  }

  // The quietest stretch of `window` frames, against the whole: a dropout makes it small.
  double QuietestWindow(size_t window) const {
    double quietest = 1e9;
    for (size_t from = 0; from + window <= values_.size(); from += window / 2) {
      quietest = std::min(quietest, Rms(from, window));
    }
    return quietest / Rms(0, values_.size());
  }

  // The strongest tone between 9 and 23.5 kHz against the whole: a carrier or an image of one.
  double LoudestHigh() const {
    const Side part = Slice(0, std::min<size_t>(values_.size(), 8192));
    double loudest = 0;
    for (double f = 9'000; f <= 23'500; f += 25) loudest = std::max(loudest, part.PowerAt(f));
    return std::sqrt(loudest) / (std::sqrt(2.0) * Rms(0, values_.size()));
  }

 private:
  Side() = default;
  Side Slice(size_t from, size_t count) const {
    Side part;
    part.values_.assign(values_.begin() + static_cast<ptrdiff_t>(from),
                        values_.begin() + static_cast<ptrdiff_t>(from + count));
    return part;
  }

  std::vector<double> values_;
};

inline double Decibels(double ratio) { return 20 * std::log10(ratio); }

}  // namespace sonvexa::test
