// The real things behind `Host`, as a program's entry builds them.
#pragma once

#include <cstdlib>
#include <string_view>

#include "platform/host/host.h"
#include "platform/host/wall_clock.h"

namespace sonvexa {

struct RealHost {
  Host Interfaces() { return {.Clock = Clock}; }

  WallClock Clock{FastClockWanted()};

 private:
  static bool FastClockWanted() {
    const char* clock = std::getenv("SONVEXA_CLOCK");
    return clock != nullptr && std::string_view(clock) == "fast";
  }
};

}  // namespace sonvexa
