// The last step before the host: the summed frames lose their DC, are kept below full scale by the peak
// limiter, fade in with the first sound and out at the end, and become signed 16-bit samples. Silence
// before the first sound is not passed on, so the audio device opens only when there is something to hear.
//
// A converter or chip that falls still on another level would thump as the DC catches up with it: the
// AdLib's carrier keyed off, a speaker whose first pulse is off its level. The stage looks a few
// milliseconds ahead, and where the sound comes to rest on a level away from its DC, the DC moves with it.
//
// Every frame costs about the same: which frames end a still run is noted once as they come in, and the
// search for the next rest only moves forward.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/sound/mix_bus.h"
#include "platform/sound/peak_limiter.h"

namespace sonvexa {

class OutputStage {
 public:
  // Frames held back to look ahead.
  static constexpr size_t Lookahead = OutputRate / 100;
  // Sound that stays the same this long has come to rest.
  static constexpr size_t StillFrames = OutputRate / 500;

  bool Started() const { return started_; }
  size_t Held() const { return pending_.size(); }

  // Appends the samples of `frames`, left then right, to `out`, but for the last `Lookahead` frames.
  void Process(std::span<const StereoFrame> frames, std::vector<int16_t>& out);

  // Appends what is held back, then a short fade from where the sound stands to silence.
  void FadeOut(std::vector<int16_t>& out);

 private:
  struct Side {
    float Dc = 0;
    float Last = 0;  // the last output
  };

  void Run(size_t lookahead, std::vector<int16_t>& out);
  // The larger side of pending frame `n` without the DC `dc`; 0 past the end.
  float SizeAt(size_t n, StereoFrame dc) const;
  // Notes for the frames that came since which of them end a still run.
  void MarkStillRuns();
  // The first pending frame from `k` on, no further than `last`, that begins a still run; `NoRest` when
  // there is none.
  static constexpr size_t NoRest = SIZE_MAX;
  size_t RestFrom(size_t k, size_t last);

  std::vector<StereoFrame> pending_;
  // For each pending frame, whether it is the last of `StillFrames` that stay the same; known for the
  // first `marked_` of them.
  std::vector<uint8_t> ends_still_;
  size_t marked_ = 0;
  size_t same_run_ = 0;  // how many frames up to the last marked one stay the same
  size_t scan_ = 0;      // no pending frame before this one, and at or after the search's start, ends one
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
