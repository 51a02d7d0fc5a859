#include "platform/sound/output_stage.h"

#include <algorithm>
#include <cmath>

namespace sonvexa {
namespace {

// A level below this is silence.
constexpr float Silence = 1e-5F;
// The DC follows the sound within about 3 ms while it fades in over 10 ms, so that a converter that
// starts off the middle does not thump; after that it follows within 80 ms, below anything heard.
constexpr int64_t FadeInFrames = OutputRate / 100;
constexpr int64_t QuickDcFrames = OutputRate / 50;
const float QuickDc = 1 - std::exp(-1.0F / (0.003F * OutputRate));
const float SlowDc = 1 - std::exp(-1.0F / (0.080F * OutputRate));
constexpr int FadeOutFrames = OutputRate / 100;

// Above this the sound is bent softly towards full scale instead of being cut off there.
constexpr float Knee = 0.75F;

float Limit(float x) {
  const float size = std::abs(x);
  if (size <= Knee) return x;
  const float bent = Knee + (1 - Knee) * std::tanh((size - Knee) / (1 - Knee));
  return std::copysign(bent, x);
}

int16_t ToSample(float x) { return static_cast<int16_t>(std::lround(Limit(x) * 32767)); }

}  // namespace

float OutputStage::Next(Side& side, float x, float rate) const {
  side.Dc += (x - side.Dc) * rate;
  const float gain = std::min(1.0F, static_cast<float>(frames_since_start_) / FadeInFrames);
  side.Last = (x - side.Dc) * gain;
  return side.Last;
}

void OutputStage::Process(std::span<const StereoFrame> frames, std::vector<int16_t>& out) {
  for (const StereoFrame& frame : frames) {
    if (!started_) {
      if (std::abs(frame.Left) < Silence && std::abs(frame.Right) < Silence) continue;
      started_ = true;
      left_.Dc = frame.Left;
      right_.Dc = frame.Right;
    }
    const float rate = frames_since_start_ < QuickDcFrames ? QuickDc : SlowDc;
    out.push_back(ToSample(Next(left_, frame.Left, rate)));
    out.push_back(ToSample(Next(right_, frame.Right, rate)));
    ++frames_since_start_;
  }
}

void OutputStage::FadeOut(std::vector<int16_t>& out) {
  if (!started_) return;
  for (int i = 1; i <= FadeOutFrames; ++i) {
    const float gain = 1 - static_cast<float>(i) / FadeOutFrames;
    out.push_back(ToSample(left_.Last * gain));
    out.push_back(ToSample(right_.Last * gain));
  }
  left_.Last = right_.Last = 0;
}

}  // namespace sonvexa
