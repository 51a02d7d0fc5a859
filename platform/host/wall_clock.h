// The host clock of a real program: the machine keeps pace with the host's monotonic clock, or, with
// SONVEXA_CLOCK=fast, runs as fast as it can.
#pragma once

#include <chrono>
#include <vector>

#include "platform/host/host_clock.h"
#include "platform/host/host_terminal.h"

namespace sonvexa {

class WallClock final : public HostClock {
 public:
  explicit WallClock(bool fast = false);

  std::chrono::nanoseconds Lead(std::chrono::nanoseconds machine_time) override;
  // Ends early when one of the watched files has input, so that a key is seen at once.
  void Sleep(std::chrono::nanoseconds duration) override;

  // The terminal's input, for example. The file must stay open while it is watched.
  void WakeOn(int fd) { wake_fds_.push_back(fd); }
  // Sleeps on the terminal, which wakes for a key and knows when its input has ended.
  void WakeOn(HostTerminal& terminal) { terminal_ = &terminal; }

 private:
  bool fast_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::vector<int> wake_fds_;
  HostTerminal* terminal_ = nullptr;
};

}  // namespace sonvexa
