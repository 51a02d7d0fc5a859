// The last step before the host: the summed frames lose their DC, are kept below full scale by the peak
// limiter, fade in with
// the first sound and out at the end, and become signed 16-bit samples. Silence before the first sound
// is not passed on, so the audio device opens only when there is something to hear.
//
// A converter or chip that falls still on another level would thump as the DC catches up with it: the
// AdLib's carrier keyed off, a speaker whose first pulse is off its level. The stage looks a few
// milliseconds ahead, and where the sound comes to rest on a level away from its DC, the DC moves with it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/sound/mix_bus.h"
#include "platform/sound/peak_limiter.h"

namespace sonvexa {

class OutputStage {
 public:
  // Frames held back to look ahead.
  static constexpr size_t Lookahead = OutputRate / 100;

  bool Started() const { return started_; }
  size_t Held() const { return pending_.size(); }

  // Appends the samples of `frames`, left then right, to `out`, but for the last `Lookahead` frames.
  void Process(std::span<const StereoFrame> frames, std::vector<int16_t>& out);

  // Appends what is held back, then a short fade from where the sound stands to silence.
  void FadeOut(std::vector<int16_t>& out);

 private:
  struct Side {
    float Dc = 0;
    float Last = 0;    // the last output
    float Before = 0;  // the last input
  };

  void Run(size_t lookahead, std::vector<int16_t>& out);
  // The output for input `x`; `held`, where given, is what it is to be before the limiter.
  float Next(Side& side, float x, std::optional<float> held, float rate, float limit) const;
  // The larger side of pending frame `n` without its DC; 0 past the end.
  float SizeAt(size_t n) const;

  std::vector<StereoFrame> pending_;
  std::vector<uint32_t> still_;       // how many frames from each pending one on stay the same
  std::vector<uint32_t> next_still_;  // the first pending frame from each on that begins a long still run
  bool started_ = false;
  int64_t frames_since_start_ = 0;
  size_t follow_left_ = 0;  // frames the DC still goes with the sound, up to a rest
  size_t follow_frames_ = 0;
  StereoFrame fade_from_;  // what was heard when it set out
  Side left_;
  Side right_;
  PeakLimiter limiter_;
};

}  // namespace sonvexa
