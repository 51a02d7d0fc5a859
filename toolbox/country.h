// The country information that DOS gives (function 38h), with an English name for the country.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/pc/byte_view.h"

namespace sonvexa {

constexpr size_t CountryBlockSize = 34;
constexpr size_t MostCountryNameLength = 25;
constexpr uint16_t ItalyCountryCode = 39;

namespace date_format {
constexpr uint8_t MonthDayYear = 0;
constexpr uint8_t DayMonthYear = 1;
constexpr uint8_t YearMonthDay = 2;
}  // namespace date_format

// The record that `DosUtil::GetCountry` fills: the block as DOS gives it, its code and an English name.
struct CountryRecord {
  // The block as DOS 3.0 and later lay it out:
  //   0 date format (word)   2 currency symbol (5, zero-ended)   7 thousands separator (2)
  //   9 decimal separator (2)   11 date separator (2)   13 time separator (2)   15 currency format
  //   16 digits after the decimal separator   17 time format (bit 0: 24-hour clock)
  //   18 case map routine (far pointer)   22 data-list separator (2)   24-33 reserved
  std::array<uint8_t, CountryBlockSize> Block{};
  uint16_t Code = 0;
  std::string Name;  // left as it was for a code that the table does not know

  uint16_t DateFormat() const { return View().Word(0); }
  char DateSeparator() const { return static_cast<char>(Block[11]); }
  char TimeSeparator() const { return static_cast<char>(Block[13]); }
  uint8_t TimeFormat() const { return Block[17]; }

 private:
  ByteView View() const { return ByteView(Block); }
};

// The English name of one of the 27 countries that the suite knows.
std::optional<std::string_view> CountryName(uint16_t code);

}  // namespace sonvexa
