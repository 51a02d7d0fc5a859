#include "platform/host/host_system.h"

#include <langinfo.h>
#include <locale.h>
#include <sys/time.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "platform/host/host_files.h"

extern char** environ;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): the host's own

namespace sonvexa::host {
namespace {

LocalTime FromTm(const std::tm& tm) {
  return {.Year = tm.tm_year + 1900,
          .Month = tm.tm_mon + 1,
          .Day = tm.tm_mday,
          .Hour = tm.tm_hour,
          .Minute = tm.tm_min,
          .Second = tm.tm_sec,
          .WeekDay = tm.tm_wday};
}

// The territory of a locale name such as it_IT.UTF-8@euro.
std::string TerritoryOf(std::string_view name) {
  const size_t underscore = name.find('_');
  if (underscore == std::string_view::npos) return {};
  std::string_view territory = name.substr(underscore + 1);
  territory = territory.substr(0, territory.find_first_of(".@"));
  std::string upper;
  for (const char c : territory) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

// The first of d, m and y order and the first other character in a strftime date format such as %d/%m/%Y.
void ReadDateFormat(std::string_view format, LocaleConventions& locale) {
  std::string order;
  std::string separator;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size()) {
      const char field = static_cast<char>(std::tolower(static_cast<unsigned char>(format[++i])));
      if (field == 'd' || field == 'e') order += 'D';
      if (field == 'm') order += 'M';
      if (field == 'y') order += 'Y';
    } else if (separator.empty() && !order.empty()) {
      separator = format[i];
    }
  }
  if (order.size() == 3) locale.DateOrder = order;
  if (!separator.empty()) locale.DateSeparator = separator;
}

}  // namespace

std::vector<std::string> Environment() {
  std::vector<std::string> variables;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) variables.emplace_back(*entry);
  return variables;
}

std::string ProgramPath() { return RealPath("/proc/self/exe"); }

LocalTime ToLocalTime(int64_t seconds_since_1970) {
  const std::time_t t = seconds_since_1970;
  std::tm tm{};
  localtime_r(&t, &tm);
  return FromTm(tm);
}

int64_t FromLocalTime(const LocalTime& time) {
  std::tm tm{};
  tm.tm_year = time.Year - 1900;
  tm.tm_mon = time.Month - 1;
  tm.tm_mday = time.Day;
  tm.tm_hour = time.Hour;
  tm.tm_min = time.Minute;
  tm.tm_sec = time.Second;
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

LocalTime Now() {
  timeval now{};
  gettimeofday(&now, nullptr);
  LocalTime time = ToLocalTime(now.tv_sec);
  time.Hundredths = static_cast<int>(now.tv_usec / 10'000);
  return time;
}

LocaleConventions Locale() {
  LocaleConventions locale;
  // The country follows the language of messages, since it also chooses the language of error texts.
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* name = getenv(variable);
    if (name == nullptr || *name == 0) continue;
    locale.Territory = TerritoryOf(name);
    break;
  }
  // A locale that is not installed leaves the conventions of C.
  const std::unique_ptr<std::remove_pointer_t<locale_t>, void (*)(locale_t)> host(
      newlocale(LC_ALL_MASK, "", nullptr), freelocale);
  if (!host) return locale;
  const auto info = [&](nl_item item) { return std::string(nl_langinfo_l(item, host.get())); };
  if (const std::string decimal = info(RADIXCHAR); !decimal.empty()) locale.DecimalSeparator = decimal;
  locale.ThousandsSeparator = info(THOUSEP);
  if (const std::string currency = info(CRNCYSTR); !currency.empty()) {
    // A leading '-' puts the symbol first, '+' after the amount, '.' in place of the decimal point.
    locale.CurrencyFirst = currency[0] != '+';
    locale.CurrencySymbol = currency.substr(1);
  }
  ReadDateFormat(info(D_FMT), locale);
  const std::string time_format = info(T_FMT);
  locale.Clock24 = time_format.find("%H") != std::string::npos || time_format.find("%T") != std::string::npos;
  return locale;
}

}  // namespace sonvexa::host
