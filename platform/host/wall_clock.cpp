/*
 * Reports how far machine time is ahead of host time since construction, and waits out a span on
 * the terminal or on watched descriptors.
 */
#include "platform/host/wall_clock.h"

#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cerrno>

namespace sonvexa {

WallClock::WallClock(bool fast) : fast_(fast) {}

std::chrono::nanoseconds WallClock::Lead(std::chrono::nanoseconds machine_time) {
  if (fast_) return {};
  // Negative when the machine lags: 50 ms of machine time after 30 ms on the host gives 20 ms,
  // after 60 ms it gives -10 ms.
  return machine_time - (std::chrono::steady_clock::now() - start_);
}

void WallClock::Sleep(std::chrono::nanoseconds duration) {
  if (fast_ || duration <= std::chrono::nanoseconds::zero()) return;
  // One watched descriptor is enough to bypass the terminal.
  if (terminal_ != nullptr && wake_fds_.empty()) return terminal_->Wait(duration);
  // With nothing to wake it, a sleep without a limit would never end.
  if (wake_fds_.empty()) duration = std::min(duration, std::chrono::nanoseconds(std::chrono::seconds(1)));
  const timespec timeout{.tv_sec = static_cast<time_t>(duration.count() / 1'000'000'000),
                         .tv_nsec = static_cast<long>(duration.count() % 1'000'000'000)};
  std::vector<pollfd> fds;
  for (const int fd : wake_fds_) fds.push_back({.fd = fd, .events = POLLIN, .revents = 0});
  // The longest duration stands for no limit.
  ppoll(fds.data(), fds.size(), duration == std::chrono::nanoseconds::max() ? nullptr : &timeout, nullptr);
}

}  // namespace sonvexa
