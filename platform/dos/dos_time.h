// DOS's packed file date and time, in local time.
//
// date  yyyyyyy- -------- years since 1980
//       -------m mmm----- month 1-12
//       -------- ---ddddd day 1-31
// time  hhhhh--- -------- hour
//       -----mmm mmm----- minute
//       -------- ---sssss seconds / 2
#pragma once

#include <cstdint>

#include "platform/pc/bits.h"

namespace sonvexa {

struct DosDateTime {
  uint16_t Date = 0x21;  // 1 January 1980
  uint16_t Time = 0;

  // The run time's packed form: date in the high word.
  uint32_t Packed() const { return MakeLong(Date, Time); }
  static DosDateTime FromPacked(uint32_t packed) { return {HighWord(packed), LowWord(packed)}; }

  int Year() const { return 1980 + static_cast<int>(Bits(Date, 9, 7)); }
  int Month() const { return static_cast<int>(Bits(Date, 5, 4)); }
  int Day() const { return static_cast<int>(Bits(Date, 0, 5)); }
  int Hour() const { return static_cast<int>(Bits(Time, 11, 5)); }
  int Minute() const { return static_cast<int>(Bits(Time, 5, 6)); }
  int Second() const { return 2 * static_cast<int>(Bits(Time, 0, 5)); }

  // Times before 1980 become 1 January 1980, after 2107 the last day of 2107.
  static DosDateTime FromHostTime(int64_t seconds_since_1970);
  int64_t ToHostTime() const;
};

}  // namespace sonvexa
