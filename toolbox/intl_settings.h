// The country's conventions for dates and times, read once at start-up.
#pragma once

#include <cstdint>

#include "toolbox/country.h"
#include "toolbox/dos_util.h"

namespace sonvexa {

class IntlSettings {
 public:
  // Asks DOS for the current country's information.
  explicit IntlSettings(DosUtil& dos_util) {
    CountryRecord country;
    dos_util.GetCountry(0, country);
    ReadIntlSettings(country);
  }
  explicit IntlSettings(const CountryRecord& country) { ReadIntlSettings(country); }

  void ReadIntlSettings(const CountryRecord& country) {
    DateFormat = static_cast<uint8_t>(country.DateFormat());
    DateSeparator = country.DateSeparator();
    TimeSeparator = country.TimeSeparator();
    TimeFormat = country.TimeFormat();
  }

  bool Clock24() const { return (TimeFormat & 1) != 0; }

  uint8_t DateFormat = 0;  // see `date_format`
  char DateSeparator = 0;
  char TimeSeparator = 0;
  uint8_t TimeFormat = 0;  // bit 0: 24-hour clock
  uint16_t MinYear = 1900;
  uint16_t MaxYear = 2399;
};

}  // namespace sonvexa
