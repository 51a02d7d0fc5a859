// The output of a converter that holds each value until the next: a level that steps at machine times,
// laid on the mix bus with a gain for each side.
#pragma once

#include "platform/sound/mix_bus.h"

namespace sonvexa {

class HeldLevel {
 public:
  explicit HeldLevel(MixBus& bus) : bus_(&bus) {}

  float Level() const { return level_; }

  // Lays the level held so far up to `time`, then holds `level` from there.
  void Set(Clocks time, float level) {
    RenderUntil(time);
    level_ = level;
  }

  // The volume of each side.
  void SetGains(Clocks time, float left, float right) {
    RenderUntil(time);
    left_ = left;
    right_ = right;
  }

  // Which sides the level goes to, 0 or 1 each.
  void SetPan(Clocks time, float left, float right) {
    RenderUntil(time);
    pan_left_ = left;
    pan_right_ = right;
  }

  // Lays the level held so far up to `time`, and from there on on `bus`.
  void MoveTo(Clocks time, MixBus& bus) {
    RenderUntil(time);
    bus_ = &bus;
  }

  void RenderUntil(Clocks time) {
    if (time <= since_) return;
    bus_->AddHeld(since_, time, level_ * left_ * pan_left_, level_ * right_ * pan_right_);
    since_ = time;
  }

 private:
  MixBus* bus_;
  Clocks since_{};
  float level_ = 0;
  float left_ = 1;
  float right_ = 1;
  float pan_left_ = 1;
  float pan_right_ = 1;
};

}  // namespace sonvexa
