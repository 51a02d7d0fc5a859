// What a program learns from its host at start: its arguments, environment and own path, the local
// time and the locale's conventions for dates and numbers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sonvexa::host {

// "NAME=value" texts, in the host's order.
std::vector<std::string> Environment();
// The running program's own file, with links resolved; empty when the host does not say.
std::string ProgramPath();

struct LocalTime {
  int Year = 1980, Month = 1, Day = 1;  // month and day from 1
  int Hour = 0, Minute = 0, Second = 0;
  int Hundredths = 0;
  int WeekDay = 0;  // 0 is Sunday
};

LocalTime ToLocalTime(int64_t seconds_since_1970);
// Seconds since 1970 of a local time; what mktime makes of it.
int64_t FromLocalTime(const LocalTime& time);
LocalTime Now();

// The conventions of the user's locale (LC_ALL, LC_TIME, LC_NUMERIC, LC_MONETARY as the host sets them).
struct LocaleConventions {
  std::string Territory;  // the locale name's territory, such as "IT" in it_IT.UTF-8; empty for C
  std::string DecimalSeparator = ".";
  std::string ThousandsSeparator = ",";
  std::string CurrencySymbol = "$";
  bool CurrencyFirst = true;
  bool CurrencySpaced = false;
  int CurrencyDigits = 2;
  std::string DateOrder = "MDY";  // the order of day, month and year in the locale's short date
  std::string DateSeparator = "-";
  std::string TimeSeparator = ":";
  bool Clock24 = false;
};

LocaleConventions Locale();

}  // namespace sonvexa::host
