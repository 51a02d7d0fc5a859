#include "platform/sound/output_stage.h"

#include <algorithm>
#include <cmath>

namespace sonvexa {
namespace {

// A level below this is silence.
constexpr float Silence = 1e-5F;
// The DC follows the sound within about 3 ms while it fades in over 10 ms; after that it follows within
// 80 ms, below anything heard.
constexpr int64_t FadeInFrames = OutputRate / 100;
constexpr int64_t QuickDcFrames = OutputRate / 50;
const float QuickDc = 1 - std::exp(-1.0F / (0.003F * OutputRate));
const float SlowDc = 1 - std::exp(-1.0F / (0.080F * OutputRate));
constexpr int FadeOutFrames = OutputRate / 100;
// Sound that stays the same this long has come to rest.
constexpr uint32_t StillFrames = OutputRate / 500;
constexpr size_t Window = OutputStage::Lookahead - StillFrames;
// A rest this far from the DC would be heard as a thump.
constexpr float Thump = 0.03F;
int16_t ToSample(float x) { return static_cast<int16_t>(std::lrint(std::clamp(x, -1.0F, 1.0F) * 32767)); }

// Closer than this is the same level; a filter's tail takes a while to come to exactly nothing.
constexpr float Unheard = 1e-6F;

bool Same(const StereoFrame& a, const StereoFrame& b) {
  return std::abs(a.Left - b.Left) < Unheard && std::abs(a.Right - b.Right) < Unheard;
}

}  // namespace

float OutputStage::Next(Side& side, float x, std::optional<float> held, float rate, float limit) const {
  if (held) {
    side.Dc = x - *held;
  } else {
    side.Dc += (x - side.Dc) * rate;
  }
  side.Before = x;
  const float gain = std::min(1.0F, static_cast<float>(frames_since_start_) / FadeInFrames);
  side.Last = (x - side.Dc) * gain * limit;
  return side.Last;
}

float OutputStage::SizeAt(size_t n) const {
  if (n >= pending_.size()) return 0;
  return std::max(std::abs(pending_[n].Left - left_.Dc), std::abs(pending_[n].Right - right_.Dc));
}

void OutputStage::Process(std::span<const StereoFrame> frames, std::vector<int16_t>& out) {
  pending_.insert(pending_.end(), frames.begin(), frames.end());
  Run(Lookahead, out);
}

void OutputStage::Run(size_t lookahead, std::vector<int16_t>& out) {
  if (!started_) {
    // Silence before the first sound is never passed on, so it needs no looking ahead through: an idle
    // program's slices end here.
    const auto first_sound = std::find_if(pending_.begin(), pending_.end(), [](const StereoFrame& x) {
      return std::abs(x.Left) >= Silence || std::abs(x.Right) >= Silence;
    });
    pending_.erase(pending_.begin(), first_sound);
  }
  const size_t n = pending_.size();
  if (n <= lookahead) return;
  still_.resize(n);
  next_still_.resize(n + 1);
  next_still_[n] = UINT32_MAX;
  for (size_t i = n; i-- > 0;) {
    still_[i] = i + 1 < n && Same(pending_[i], pending_[i + 1]) ? still_[i + 1] + 1 : 1;
    next_still_[i] = still_[i] >= StillFrames ? static_cast<uint32_t>(i) : next_still_[i + 1];
  }

  size_t k = 0;
  for (; k + lookahead < n; ++k) {
    const StereoFrame& x = pending_[k];
    if (!started_) {
      if (std::abs(x.Left) < Silence && std::abs(x.Right) < Silence) continue;
      // The DC starts where the sound settles, a moment on.
      started_ = true;
      const StereoFrame& settled = pending_[std::min(n - 1, k + Window)];
      left_ = {.Dc = settled.Left, .Before = x.Left};
      right_ = {.Dc = settled.Right, .Before = x.Right};
      for (size_t j = 0; j < PeakLimiter::Attack; ++j) limiter_.Look(SizeAt(k + j));
    }
    // The limiter sees each frame a ramp's length before it is played, with the DC of now.
    limiter_.Look(SizeAt(k + PeakLimiter::Attack));
    const uint32_t rest = next_still_[k];
    // Not while the sound fades in: the DC is then quick enough by itself.
    if (frames_since_start_ >= QuickDcFrames && rest <= k + Window && rest - k + 1 > follow_left_ &&
        (std::abs(pending_[rest].Left - left_.Dc) > Thump ||
         std::abs(pending_[rest].Right - right_.Dc) > Thump)) {
      // The DC goes with the sound the whole way to the rest, while what is heard fades from where it
      // stands to nothing: neither the last steps of the sound nor the rest's level are heard as a tick.
      follow_left_ = follow_frames_ = rest - k + 1;
      fade_from_ = {x.Left - left_.Dc, x.Right - right_.Dc};
    }
    std::optional<float> held_left;
    std::optional<float> held_right;
    if (follow_left_ > 0) {
      --follow_left_;
      // 1 where it set out, 0 on the rest's first frame.
      const float share =
          follow_frames_ > 1 ? static_cast<float>(follow_left_) / static_cast<float>(follow_frames_ - 1) : 0;
      held_left = fade_from_.Left * share;
      held_right = fade_from_.Right * share;
    }
    const float rate = frames_since_start_ < QuickDcFrames ? QuickDc : SlowDc;
    const float limit = limiter_.Next();
    out.push_back(ToSample(Next(left_, x.Left, held_left, rate, limit)));
    out.push_back(ToSample(Next(right_, x.Right, held_right, rate, limit)));
    ++frames_since_start_;
  }
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<ptrdiff_t>(k));
}

void OutputStage::FadeOut(std::vector<int16_t>& out) {
  Run(0, out);
  pending_.clear();
  if (!started_) return;
  for (int i = 1; i <= FadeOutFrames; ++i) {
    const float gain = 1 - static_cast<float>(i) / FadeOutFrames;
    out.push_back(ToSample(left_.Last * gain));
    out.push_back(ToSample(right_.Last * gain));
  }
  left_.Last = right_.Last = 0;
}

}  // namespace sonvexa
