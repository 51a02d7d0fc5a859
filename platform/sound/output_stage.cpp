#include "platform/sound/output_stage.h"

#include <algorithm>
#include <bit>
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
constexpr size_t Window = OutputStage::Lookahead - OutputStage::StillFrames;
// A rest this far from the DC would be heard as a thump.
constexpr float Thump = 0.03F;
// Rounds as lrint does in the default rounding mode, to the nearest and a half to even, without a call:
// below 2^22 in size, the sum with 1.5 * 2^23 holds the rounded value in the low bits of its mantissa.
int16_t ToSample(float x) {
  constexpr float Shift = 12'582'912.0F;
  constexpr int32_t ShiftBits = 0x4B40'0000;
  const float shifted = std::clamp(x, -1.0F, 1.0F) * 32767 + Shift;
  return static_cast<int16_t>(std::bit_cast<int32_t>(shifted) - ShiftBits);
}

// Closer than this is the same level; a filter's tail takes a while to come to exactly nothing.
constexpr float Unheard = 1e-6F;

bool Same(const StereoFrame& a, const StereoFrame& b) {
  return std::abs(a.Left - b.Left) < Unheard && std::abs(a.Right - b.Right) < Unheard;
}

}  // namespace

float OutputStage::SizeAt(size_t n, StereoFrame dc) const {
  if (n >= pending_.size()) return 0;
  return std::max(std::abs(pending_[n].Left - dc.Left), std::abs(pending_[n].Right - dc.Right));
}

void OutputStage::Process(std::span<const StereoFrame> frames, std::vector<int16_t>& out) {
  pending_.insert(pending_.end(), frames.begin(), frames.end());
  Run(Lookahead, out);
}

void OutputStage::MarkStillRuns() {
  const size_t n = pending_.size();
  ends_still_.resize(n);
  size_t run = same_run_;
  for (size_t i = marked_; i < n; ++i) {
    run = i > 0 && Same(pending_[i - 1], pending_[i]) ? run + 1 : 1;
    ends_still_[i] = run >= StillFrames ? 1 : 0;
  }
  same_run_ = run;
  marked_ = n;
}

size_t OutputStage::RestFrom(size_t k, size_t last) {
  // A still run begins at j when frame j + StillFrames - 1 ends one. The search's start only moves on,
  // and no frame that it has passed ends one, so each frame is looked at once.
  constexpr size_t Span = StillFrames - 1;
  const size_t end = std::min(last + Span, pending_.size() - 1);
  size_t scan = std::max(scan_, k + Span);
  while (scan <= end && ends_still_[scan] == 0) ++scan;
  scan_ = scan;
  return scan > end ? NoRest : scan - Span;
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
  MarkStillRuns();
  StereoFrame dc{left_.Dc, right_.Dc};
  if (!started_) {
    // The DC starts where the sound settles, a moment on.
    started_ = true;
    dc = pending_[std::min(n - 1, Window)];
    for (size_t j = 0; j < PeakLimiter::Attack; ++j) limiter_.Look(SizeAt(j, dc));
  }

  const size_t count = n - lookahead;
  const size_t written = out.size();
  out.resize(written + 2 * count);
  const auto samples = std::span(out).subspan(written);
  for (size_t k = 0; k < count; ++k) {
    const StereoFrame& x = pending_[k];
    // The limiter sees each frame a ramp's length before it is played, with the DC of now.
    limiter_.Look(SizeAt(k + PeakLimiter::Attack, dc));
    // Not while the sound fades in: the DC is then quick enough by itself.
    if (frames_since_start_ >= QuickDcFrames) {
      const size_t rest = RestFrom(k, k + Window);
      if (rest != NoRest && rest - k + 1 > follow_left_ &&
          (std::abs(pending_[rest].Left - dc.Left) > Thump ||
           std::abs(pending_[rest].Right - dc.Right) > Thump)) {
        // The DC goes with the sound the whole way to the rest, while what is heard fades from where it
        // stands to nothing: neither the last steps of the sound nor the rest's level are heard as a tick.
        follow_left_ = follow_frames_ = rest - k + 1;
        fade_from_ = {x.Left - dc.Left, x.Right - dc.Right};
      }
    }
    if (follow_left_ > 0) {
      --follow_left_;
      // 1 where it set out, 0 on the rest's first frame.
      const float share =
          follow_frames_ > 1 ? static_cast<float>(follow_left_) / static_cast<float>(follow_frames_ - 1) : 0;
      dc = {x.Left - fade_from_.Left * share, x.Right - fade_from_.Right * share};
    } else {
      const float rate = frames_since_start_ < QuickDcFrames ? QuickDc : SlowDc;
      dc.Left += (x.Left - dc.Left) * rate;
      dc.Right += (x.Right - dc.Right) * rate;
    }
    const float fade =
        frames_since_start_ < FadeInFrames ? static_cast<float>(frames_since_start_) / FadeInFrames : 1.0F;
    const float limit = limiter_.Next();
    left_.Last = (x.Left - dc.Left) * fade * limit;
    right_.Last = (x.Right - dc.Right) * fade * limit;
    samples[2 * k] = ToSample(left_.Last);
    samples[2 * k + 1] = ToSample(right_.Last);
    ++frames_since_start_;
  }
  left_.Dc = dc.Left;
  right_.Dc = dc.Right;
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<ptrdiff_t>(count));
  ends_still_.erase(ends_still_.begin(), ends_still_.begin() + static_cast<ptrdiff_t>(count));
  marked_ -= count;
  scan_ = scan_ > count ? scan_ - count : 0;
}

void OutputStage::FadeOut(std::vector<int16_t>& out) {
  Run(0, out);
  pending_.clear();
  ends_still_.clear();
  marked_ = 0;
  same_run_ = 0;
  scan_ = 0;
  if (!started_) return;
  for (int i = 1; i <= FadeOutFrames; ++i) {
    const float gain = 1 - static_cast<float>(i) / FadeOutFrames;
    out.push_back(ToSample(left_.Last * gain));
    out.push_back(ToSample(right_.Last * gain));
  }
  left_.Last = right_.Last = 0;
}

}  // namespace sonvexa
