// The host's sense of time, which the machine keeps pace with.
#pragma once

#include <chrono>

namespace sonvexa {

class HostClock {
 public:
  virtual ~HostClock() = default;

  // How far a machine that has run for `machine_time` is ahead of the host; negative when it is behind.
  // A clock that never makes the machine wait answers zero.
  virtual std::chrono::nanoseconds Lead(std::chrono::nanoseconds machine_time) = 0;

  // Sleeps for `duration`, or less when the user does something; nanoseconds::max() sleeps until then.
  virtual void Sleep(std::chrono::nanoseconds duration) = 0;
};

}  // namespace sonvexa
