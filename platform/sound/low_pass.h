// A Butterworth low-pass of even order, as a cascade of second-order sections.
#pragma once

#include <array>
#include <cmath>
#include <numbers>
#include <span>

namespace sonvexa {

template <int Order>
class LowPass {
  static_assert(Order % 2 == 0);

 public:
  LowPass(double cutoff_hz, double rate_hz) {
    const double w = 2 * std::numbers::pi * cutoff_hz / rate_hz;
    for (int k = 0; k < Order / 2; ++k) {
      const double q = 1 / (2 * std::cos(std::numbers::pi * (2 * k + 1) / (2 * Order)));
      const double alpha = std::sin(w) / (2 * q);
      const double a0 = 1 + alpha;
      Section& s = sections_[k];
      s.B1 = static_cast<float>((1 - std::cos(w)) / a0);
      s.B0 = s.B2 = s.B1 / 2;
      s.A1 = static_cast<float>(-2 * std::cos(w) / a0);
      s.A2 = static_cast<float>((1 - alpha) / a0);
    }
  }

  // As if `x` had stood at the input for ever.
  void Settle(float x) {
    for (Section& s : sections_) {
      s.Z2 = (s.B2 - s.A2) * x;
      s.Z1 = (s.B1 - s.A1) * x + s.Z2;
    }
  }

  // True once what is left of the past lies below anything that can be heard (about -140 dB), which
  // is then let go: a silent input now gives silence.
  bool Resting() {
    for (Section& s : sections_) {
      if (std::abs(s.Z1) > RestLevel || std::abs(s.Z2) > RestLevel) return false;
    }
    for (Section& s : sections_) s.Z1 = s.Z2 = 0;
    return true;
  }

  float operator()(float x) {
    for (Section& s : sections_) x = s.Step(x);
    return x;
  }

  // Filters a block in place, with the sections' coefficients and states held in locals for it.
  void Run(std::span<float> block) {
    std::array<Section, Order / 2> sections = sections_;
    for (float& x : block) {
      for (Section& s : sections) x = s.Step(x);
    }
    sections_ = sections;
  }

 private:
  struct Section {
    float B0 = 0, B1 = 0, B2 = 0, A1 = 0, A2 = 0;
    float Z1 = 0, Z2 = 0;

    float Step(float x) {
      const float y = B0 * x + Z1;
      Z1 = B1 * x - A1 * y + Z2;
      Z2 = B2 * x - A2 * y;
      return y;
    }
  };

  static constexpr float RestLevel = 1e-7F;

  std::array<Section, Order / 2> sections_{};
};

}  // namespace sonvexa
