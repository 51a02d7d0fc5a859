// The last step before the host: the summed frames lose their DC, are kept below full scale, fade in with the
// first sound and out at the end, and become signed 16-bit samples. Silence before the first sound is not
// passed on, so the audio device opens only when there is something to hear.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/sound/mix_bus.h"

namespace sonvexa {

class OutputStage {
 public:
  bool Started() const { return started_; }

  // Appends the samples of `frames`, left then right, to `out`.
  void Process(std::span<const StereoFrame> frames, std::vector<int16_t>& out);

  // Appends a short fade from where the sound stands to silence.
  void FadeOut(std::vector<int16_t>& out);

 private:
  struct Side {
    float Dc = 0;
    float Last = 0;
  };

  float Next(Side& side, float x, float rate) const;

  bool started_ = false;
  int64_t frames_since_start_ = 0;
  Side left_;
  Side right_;
};

}  // namespace sonvexa
