#include "platform/sound/mix_bus.h"

#include <algorithm>

namespace sonvexa {

StereoFrame& MixBus::At(int64_t frame) {
  const auto index = static_cast<size_t>(frame - first_);
  if (index >= open_.size()) open_.resize(index + 1);
  return open_[index];
}

void MixBus::AddFrame(int64_t frame, float left, float right) {
  if (frame < first_) return;  // already handed on
  StereoFrame& f = At(frame);
  f.Left += left;
  f.Right += right;
}

void MixBus::AddHeld(Clocks from, Clocks to, float left, float right) {
  if ((left == 0 && right == 0) || to <= from) return;
  int64_t begin = std::max(Position(from), first_ * ClocksPerSecond);
  const int64_t end = Position(to);
  constexpr float Scale = 1.0F / ClocksPerSecond;
  if (begin >= end) return;
  // The open frames reach the last one at once; from the first, the frames follow one another.
  At((end - 1) / ClocksPerSecond);
  int64_t frame = begin / ClocksPerSecond;
  int64_t frame_start = frame * ClocksPerSecond;
  for (auto f = open_.begin() + (frame - first_); begin < end; ++f) {
    const int64_t frame_end = std::min(end, frame_start + ClocksPerSecond);
    const float share = static_cast<float>(frame_end - begin) * Scale;
    f->Left += left * share;
    f->Right += right * share;
    begin = frame_end;
    frame_start += ClocksPerSecond;
  }
}

void MixBus::TakeFinished(Clocks time, std::vector<StereoFrame>& out) {
  for (SoundSource* source : sources_) source->RenderUntil(time);
  const int64_t end = FrameAt(time);
  if (end <= first_) return;
  const auto count = static_cast<size_t>(end - first_);
  if (open_.size() < count) open_.resize(count);
  out.insert(out.end(), open_.begin(), open_.begin() + static_cast<ptrdiff_t>(count));
  open_.erase(open_.begin(), open_.begin() + static_cast<ptrdiff_t>(count));
  first_ = end;
}

void MixBus::SkipUntil(Clocks time) {
  const int64_t end = FrameAt(time);
  if (end <= first_) return;
  const auto count = std::min(static_cast<size_t>(end - first_), open_.size());
  open_.erase(open_.begin(), open_.begin() + static_cast<ptrdiff_t>(count));
  first_ = end;
}

}  // namespace sonvexa
