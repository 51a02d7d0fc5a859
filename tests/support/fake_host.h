// A host that never waits, and keeps what the machine gives it for a test to look at.
#pragma once

#include "platform/host/host.h"

namespace sonvexa::test {

class FakeClock final : public HostClock {
 public:
  std::chrono::nanoseconds Lead(std::chrono::nanoseconds /*machine_time*/) override { return {}; }
  void Sleep(std::chrono::nanoseconds /*duration*/) override {}
};

struct FakeHost {
  Host Interfaces() { return {.Clock = Clock}; }

  FakeClock Clock;
};

}  // namespace sonvexa::test
