// A host that never waits, and keeps what the machine gives it for a test to look at.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/host/host.h"

namespace sonvexa::test {

class FakeClock final : public HostClock {
 public:
  std::chrono::nanoseconds Lead(std::chrono::nanoseconds /*machine_time*/) override { return {}; }
  void Sleep(std::chrono::nanoseconds /*duration*/) override {}
};

// Keeps every sample that reaches it.
class FakeSound final : public SoundOut {
 public:
  void Play(std::span<const int16_t> samples, std::chrono::nanoseconds until) override {
    Samples.insert(Samples.end(), samples.begin(), samples.end());
    PlayedUntil = until;
  }
  std::optional<std::chrono::nanoseconds> Lead(std::chrono::nanoseconds /*machine_time*/) override {
    return std::nullopt;
  }

  std::vector<int16_t> Samples;  // left, right, left, ...
  std::chrono::nanoseconds PlayedUntil{};
};

struct FakeHost {
  Host Interfaces() { return {.Clock = Clock, .Sound = Sound, .Terminal = Terminal}; }

  FakeClock Clock;
  FakeSound Sound;
  FakeTerminal Terminal;
};

}  // namespace sonvexa::test
