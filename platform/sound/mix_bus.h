// Where the chips' outputs meet: 48 kHz stereo frames laid on machine time, summed as the chips produce
// them. A frame is handed on once every chip has been brought up to its end.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/pc/timeline.h"

namespace sonvexa {

constexpr int OutputRate = 48'000;

// Full scale is 1.0 on each side.
struct StereoFrame {
  float Left = 0;
  float Right = 0;
};

// A chip that makes its sound lazily, and must be brought up to a time before the frames there are taken.
class SoundSource {
 public:
  SoundSource() = default;
  virtual ~SoundSource() = default;
  SoundSource(const SoundSource&) = delete;
  SoundSource& operator=(const SoundSource&) = delete;

  virtual void RenderUntil(Clocks time) = 0;
};

class MixBus {
 public:
  // Frame n covers the machine time from n * ClocksPerSecond / OutputRate on, exactly: positions are
  // counted in clocks times OutputRate, so no rounding accumulates.
  static int64_t Position(Clocks time) { return time.count() * OutputRate; }
  static int64_t FrameAt(Clocks time) { return Position(time) / ClocksPerSecond; }

  void Attach(SoundSource& source) { sources_.push_back(&source); }
  void Detach(SoundSource& source) { std::erase(sources_, &source); }

  // Adds a level held over [from, to), weighted by how much of each frame it covers.
  void AddHeld(Clocks from, Clocks to, float left, float right);
  void AddFrame(int64_t frame, float left, float right);

  int64_t FirstOpenFrame() const { return first_; }

  // Brings every source up to `time` and moves the frames that have ended by then to `out`.
  void TakeFinished(Clocks time, std::vector<StereoFrame>& out);
  // Lets the frames that have ended by `time` go, unheard: a bus that nothing was laid on catches up.
  void SkipUntil(Clocks time);

 private:
  static constexpr size_t GrowthFrames = 1024;

  // Frame `frame`, which is open, with the open frames reaching at least that far.
  StereoFrame& At(int64_t frame) {
    const auto index = static_cast<size_t>(frame - first_);
    if (index >= open_.size()) Grow(index);
    return open_[index];
  }
  void Grow(size_t index);

  std::vector<SoundSource*> sources_;
  std::vector<StereoFrame> open_;  // open_[0] is frame first_
  int64_t first_ = 0;
};

}  // namespace sonvexa
