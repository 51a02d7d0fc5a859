/*
 * Checks the lookup tables for error messages and country names, and the reading of date and time
 * settings from a raw country block. No DOS is needed, since the functions take plain codes or a
 * CountryRecord filled by hand.
 */
#include "toolbox/error_text.h"

#include <gmock/gmock.h>

#include "toolbox/country.h"
#include "toolbox/intl_settings.h"

namespace sonvexa {
namespace {

TEST(ErrorTextTest, EachLanguageHasItsOwnGapsAndDefault) {
  struct Case {
    uint8_t Code;
    std::string_view English;
    std::string_view Italian;
  };
  // The languages do not cover the same codes: 10 and 18 have a text only in Italian, 151 only in
  // English, and 7 in neither, so each language falls back to its own default.
  const Case cases[] = {
      {10, "Unknown error", "Ambiente non valido"},
      {151, "Bad drive request struct length", "Errore non riconosciuto"},
      {18, "Unknown error", "Non ci sono pi\x97 files"},
      {7, "Unknown error", "Errore non riconosciuto"},
      {150, "Disk is write-protected", "Il dischetto \x8a protetto dalla scrittura"},
      {203, "Heap overflow error", "Errore di overflow dello \"Heap\""},
      {0, "Operation completed", "Operazione completata con successo"},
      {255, "Ctrl-Break pressed", "Premuto Ctrl-Break"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ErrorMessage(c.Code, MessageLanguage::English), c.English) << int{c.Code};
    EXPECT_EQ(ErrorMessage(c.Code, MessageLanguage::Italian), c.Italian) << int{c.Code};
  }
}

TEST(ErrorTextTest, CountryNamesForKnownCodesOnly) {
  EXPECT_EQ(CountryName(39), "Italy");
  EXPECT_EQ(CountryName(972), "Israel");
  EXPECT_EQ(CountryName(61), "International English");
  EXPECT_FALSE(CountryName(40));
}

TEST(ErrorTextTest, IntlSettingsComeFromTheCountryBlock) {
  CountryRecord country;
  // Offsets follow the DOS country block: date format at 0, date separator at 11, time separator
  // at 13, and the clock format at 17, where 1 means 24 hours.
  country.Block[0] = 2;
  country.Block[11] = '.';
  country.Block[13] = ':';
  country.Block[17] = 1;
  const IntlSettings intl(country);
  EXPECT_EQ(intl.DateFormat, date_format::YearMonthDay);
  EXPECT_EQ(intl.DateSeparator, '.');
  EXPECT_EQ(intl.TimeSeparator, ':');
  EXPECT_TRUE(intl.Clock24());
  EXPECT_EQ(intl.MinYear, 1900);
  EXPECT_EQ(intl.MaxYear, 2399);
}

}  // namespace
}  // namespace sonvexa
