/*
 * Moves machine time from alarm to alarm. Setting, cancelling or destroying an alarm runs
 * `FindNext`, so that `Step` has only one cached time to compare.
 */
#include "platform/pc/timeline.h"

#include <algorithm>
#include <utility>

namespace sonvexa {

void Timeline::RingNext() {
  Alarm& alarm = *next_;
  // An alarm set for a time already past does not turn the clock back.
  now_ = std::max(now_, alarm.due_);
  // Cancelled before the call, so that a callback which sets its own alarm again keeps the new
  // time.
  alarm.Cancel();
  alarm.ring_();
}

Clocks Timeline::NextDueBesides(const Alarm& other) const {
  Clocks due = Clocks::max();
  for (const Alarm* alarm : alarms_) {
    if (alarm != &other) due = std::min(due, alarm->due_);
  }
  return due;
}

void Timeline::FindNext() {
  next_ = nullptr;
  next_due_ = Clocks::max();
  for (Alarm* alarm : alarms_) {
    if (alarm->due_ < next_due_) {
      next_ = alarm;
      next_due_ = alarm->due_;
    }
  }
}

Alarm::Alarm(Timeline& timeline, std::function<void()> ring) : timeline_(timeline), ring_(std::move(ring)) {
  timeline_.alarms_.push_back(this);
}

Alarm::~Alarm() {
  std::erase(timeline_.alarms_, this);
  timeline_.FindNext();
}

void Alarm::SetAt(Clocks due) {
  due_ = due;
  timeline_.FindNext();
}

}  // namespace sonvexa
