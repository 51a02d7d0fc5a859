/*
 * Sums levels and single frames into a queue of open frames starting at first_, and releases them
 * from its front. Additions lengthen the queue on demand. Taking first makes the attached sources
 * render, because what arrives for a frame before first_ is dropped; skipping does not render.
 */
#include "platform/sound/mix_bus.h"

#include <algorithm>

namespace sonvexa {

void MixBus::Grow(size_t index) {
  // By many frames at a time, not by the two or three of each held level laid.
  open_.resize(std::max(index + 1, open_.size() + GrowthFrames));
}

void MixBus::AddFrame(int64_t frame, float left, float right) {
  if (frame < first_) return;  // already handed on
  StereoFrame& f = At(frame);
  f.Left += left;
  f.Right += right;
}

void MixBus::AddHeld(Clocks from, Clocks to, float left, float right) {
  if ((left == 0 && right == 0) || to <= from) return;
  // Positions count clocks times OutputRate, so one frame is ClocksPerSecond long. A hold from
  // frame 2.25 to 4.5 adds 0.75, 1 and 0.5 of its level to frames 2, 3 and 4.
  const int64_t begin = std::max(Position(from), first_ * ClocksPerSecond);
  const int64_t end = Position(to);
  if (begin >= end) return;
  constexpr float Scale = 1.0F / ClocksPerSecond;
  const int64_t first = begin / ClocksPerSecond;
  const int64_t last = (end - 1) / ClocksPerSecond;
  // Grows the queue before the iterator is taken, since a resize could invalidate it.
  At(last);
  const auto at = open_.begin() + (first - first_);
  if (first == last) {
    const float share = static_cast<float>(end - begin) * Scale;
    at->Left += left * share;
    at->Right += right * share;
    return;
  }
  // A part of the first frame, the whole of those between, a part of the last.
  const float head = static_cast<float>((first + 1) * ClocksPerSecond - begin) * Scale;
  at->Left += left * head;
  at->Right += right * head;
  const auto tail = at + (last - first);
  for (auto f = at + 1; f != tail; ++f) {
    f->Left += left;
    f->Right += right;
  }
  const float share = static_cast<float>(end - last * ClocksPerSecond) * Scale;
  tail->Left += left * share;
  tail->Right += right * share;
}

void MixBus::TakeFinished(Clocks time, std::vector<StereoFrame>& out) {
  for (SoundSource* source : sources_) source->RenderUntil(time);
  const int64_t end = FrameAt(time);
  if (end <= first_) return;
  const auto count = static_cast<size_t>(end - first_);
  // Frames that nothing was laid on go out as silence, so the output keeps pace with time.
  if (open_.size() < count) open_.resize(count);
  out.insert(out.end(), open_.begin(), open_.begin() + static_cast<ptrdiff_t>(count));
  open_.erase(open_.begin(), open_.begin() + static_cast<ptrdiff_t>(count));
  first_ = end;
}

void MixBus::SkipUntil(Clocks time) {
  const int64_t end = FrameAt(time);
  if (end <= first_) return;
  // The queue may be shorter than the skip; first_ still moves the whole way.
  const auto count = std::min(static_cast<size_t>(end - first_), open_.size());
  open_.erase(open_.begin(), open_.begin() + static_cast<ptrdiff_t>(count));
  first_ = end;
}

}  // namespace sonvexa
