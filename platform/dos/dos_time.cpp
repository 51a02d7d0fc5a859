/*
 * Converts between the host's seconds and DOS's packed local date and time, losing odd seconds on
 * the way in.
 */
#include "platform/dos/dos_time.h"

#include <algorithm>

#include "platform/host/host_system.h"

namespace sonvexa {

DosDateTime DosDateTime::FromHostTime(int64_t seconds_since_1970) {
  const host::LocalTime local = host::ToLocalTime(seconds_since_1970);
  if (local.Year < 1980) return {};
  if (local.Year > 2107) return {.Date = 127 << 9 | 12 << 5 | 31, .Time = 23 << 11 | 59 << 5 | 29};
  // 13:45:31 packs as 6DAFh, with 15 for the seconds, and reads back as 13:45:30.
  return {.Date = static_cast<uint16_t>((local.Year - 1980) << 9 | local.Month << 5 | local.Day),
          .Time = static_cast<uint16_t>(local.Hour << 11 | local.Minute << 5 | local.Second / 2)};
}

int64_t DosDateTime::ToHostTime() const {
  // The bits can hold month 0 or 15 and day 0, so both are brought into range first.
  return host::FromLocalTime({.Year = Year(),
                              .Month = std::clamp(Month(), 1, 12),
                              .Day = std::clamp(Day(), 1, 31),
                              .Hour = Hour(),
                              .Minute = Minute(),
                              .Second = Second()});
}

}  // namespace sonvexa
