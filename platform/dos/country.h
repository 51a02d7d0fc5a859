// The country information of function 38h, taken from the user's locale.
//
// The 34-byte block:
//   00h  word     date format: 0 month-day-year, 1 day-month-year, 2 year-month-day
//   02h  5 bytes  currency symbol, zero-terminated
//   07h  2 bytes  thousands separator, zero-terminated; 09h decimal, 0Bh date, 0Dh time separator
//   0Fh  byte     currency format: bit 0 the symbol follows the amount, bit 1 a blank between them
//   10h  byte     digits after the decimal separator
//   11h  byte     time format: bit 0 a 24-hour clock
//   12h  dword    far address of the case-map routine
//   16h  2 bytes  data-list separator, zero-terminated
//   18h  10 bytes reserved
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/host/host_system.h"
#include "platform/pc/far_ptr.h"

namespace sonvexa {

struct CountryInfo {
  static constexpr size_t BlockSize = 34;

  uint16_t Code = 1;  // the international telephone code, as DOS uses it
  uint16_t DateFormat = 0;
  std::string Currency = "$";  // code page 437, at most 4 characters
  char ThousandsSeparator = ',';
  char DecimalSeparator = '.';
  char DateSeparator = '-';
  char TimeSeparator = ':';
  uint8_t CurrencyFormat = 0;
  uint8_t CurrencyDigits = 2;
  uint8_t TimeFormat = 0;
  FarPtr CaseMap;  // DOS puts its own routine here
  char ListSeparator = ',';

  std::array<uint8_t, BlockSize> Block() const;

  // The country of a locale's territory, with the locale's separators and formats; the United States for
  // a locale without one.
  static CountryInfo FromLocale(const host::LocaleConventions& locale);
};

}  // namespace sonvexa
