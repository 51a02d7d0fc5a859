// The whole road of a known sound: a sequencer stand-in fills mix buffers with one tone in the left voice
// group and another in the right, the engine's own device plays them through the chips, and what reaches
// the host is measured.
#pragma once

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/output/sound_output.h"
#include "platform/sound/sound_system.h"
#include "tests/support/fake_host.h"
#include "tests/support/heard_side.h"

namespace sonvexa::test {

// Fills the three mix buffers at the tick rate, as the sequencer does, with voice 1 (left group) and
// voice 2 (right group) each playing a sine.
class ToneSequencer {
 public:
  static constexpr int TicksPerSecond = 150;
  static constexpr int MostFrames = 880;

  ToneSequencer(SoundOutput& output, double left_hz, double right_hz, int16_t amplitude)
      : output_(output), left_hz_(left_hz), right_hz_(right_hz), amplitude_(amplitude) {}

  void Start(uint16_t requested_rate) {
    rate_ = output_.CurrentDevice()->FitRate(requested_rate);
    output_.RequestedRate = rate_;
    output_.SetTickHandler([this] { Tick(); }, TicksPerSecond);
    for (int i = 0; i < 3; ++i) Fill();
    output_.StartOutput();
    output_.SetBufferSource([this]() -> MixBufferDesc* {
      MixBufferDesc& next = buffers_[handed_];
      if (next.State == MixBufferDesc::Free) return nullptr;
      handed_ = (handed_ + 1) % 3;
      return &next;
    });
  }

  uint16_t Rate() const { return rate_; }

 private:
  static constexpr uint8_t Filled = 2;

  void Tick() {
    while (buffers_[filling_].State == MixBufferDesc::Free) Fill();
  }

  void Fill() {
    MixBufferDesc& buffer = buffers_[filling_];
    std::array<MixFrame, MostFrames>& frames = frames_[filling_];
    filling_ = (filling_ + 1) % 3;
    spare_ += rate_;
    const int count = spare_ / TicksPerSecond;
    spare_ %= TicksPerSecond;
    for (int i = 0; i < count; ++i, ++frame_) {
      const double t = static_cast<double>(frame_) / rate_;
      frames[i].fill(0);
      frames[i][0] = static_cast<int16_t>(amplitude_ * std::sin(2 * std::numbers::pi * left_hz_ * t));
      frames[i][1] = static_cast<int16_t>(amplitude_ * std::sin(2 * std::numbers::pi * right_hz_ * t));
    }
    buffer = {
        .State = Filled, .FrameCount = static_cast<uint16_t>(count), .Rate = rate_, .Frames = frames.data()};
  }

  SoundOutput& output_;
  double left_hz_;
  double right_hz_;
  int16_t amplitude_;
  uint16_t rate_ = 0;
  std::array<MixBufferDesc, 3> buffers_{};
  std::array<std::array<MixFrame, MostFrames>, 3> frames_{};
  int filling_ = 0;
  int handed_ = 0;
  int spare_ = 0;
  int64_t frame_ = 0;
};

}  // namespace sonvexa::test
