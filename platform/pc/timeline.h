// Machine time, and the alarms with which chips ask to be woken.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

namespace sonvexa {

// Machine time counts the interval timer's input clock, so timer periods are exact. One is 0.84 us.
constexpr int64_t ClocksPerSecond = 1'193'182;
using Clocks = std::chrono::duration<int64_t, std::ratio<1, ClocksPerSecond>>;

template <typename Rep, typename Period>
constexpr Clocks ToClocks(std::chrono::duration<Rep, Period> duration) {
  // Through floating point, because the integer conversion overflows within hours.
  return std::chrono::round<Clocks>(std::chrono::duration<double, Clocks::period>(duration));
}

constexpr std::chrono::nanoseconds ToNanoseconds(Clocks clocks) {
  return std::chrono::round<std::chrono::nanoseconds>(std::chrono::duration<double, std::nano>(clocks));
}

class Alarm;

class Timeline {
 public:
  Clocks Now() const { return now_; }
  // When the first alarm other than `other` is due; Clocks::max() when none is set.
  Clocks NextDueBesides(const Alarm& other) const;

  // Moves on to the first alarm that is due by `limit` and rings it. False when there is none: time has
  // then reached `limit`.
  bool Step(Clocks limit) {
    if (next_due_ <= limit) {
      RingNext();
      return true;
    }
    if (now_ < limit) now_ = limit;
    return false;
  }

 private:
  friend class Alarm;

  void RingNext();
  void FindNext();

  Clocks now_{};
  Clocks next_due_ = Clocks::max();
  Alarm* next_ = nullptr;
  std::vector<Alarm*> alarms_;
};

// Rings once for each time it is set, whether or not interrupts are enabled.
class Alarm {
 public:
  Alarm(Timeline& timeline, std::function<void()> ring);
  ~Alarm();
  Alarm(const Alarm&) = delete;
  Alarm& operator=(const Alarm&) = delete;

  void SetAt(Clocks due);
  void SetAfter(Clocks delay) { SetAt(timeline_.Now() + delay); }
  void Cancel() { SetAt(Clocks::max()); }
  bool IsSet() const { return due_ != Clocks::max(); }

 private:
  friend class Timeline;

  Timeline& timeline_;
  std::function<void()> ring_;
  Clocks due_ = Clocks::max();
};

}  // namespace sonvexa
