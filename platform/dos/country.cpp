/*
 * Turns the host locale's conventions into a DOS country record and packs such a record into its
 * 34-byte block. FromLocale takes the code from a fixed table of territories and passes each text
 * through ToCodePage437, which gives either the whole text converted or the caller's fallback.
 * Block then puts the fields at fixed offsets, words low byte first.
 */
#include "platform/dos/country.h"

#include <algorithm>
#include <string_view>

#include "platform/pc/bits.h"

namespace sonvexa {
namespace {

struct Territory {
  std::string_view Names;  // ISO 3166 codes, blank-separated
  uint16_t Code;
};

// The countries that DOS knows, and the territories that use their conventions.
constexpr Territory Territories[] = {
    {"US", 1},
    {"CA", 2},
    {"MX AR CL CO PE VE EC BO PY UY CR PA GT HN SV NI DO CU PR", 3},
    {"NL", 31},
    {"BE", 32},
    {"FR LU MC", 33},
    {"ES", 34},
    {"HU", 36},
    {"RS HR SI BA MK ME", 38},
    {"IT SM VA", 39},
    {"CH LI", 41},
    {"CZ SK", 42},
    {"AT", 43},
    {"GB IE", 44},
    {"DK", 45},
    {"SE", 46},
    {"NO", 47},
    {"PL", 48},
    {"DE", 49},
    {"BR", 55},
    {"AU NZ ZA IN SG", 61},
    {"JP", 81},
    {"KR", 82},
    {"PT", 351},
    {"FI", 358},
    {"SA AE EG JO KW LB QA BH OM", 785},
    {"IL", 972},
};

// Compares two letters at a time along each list. A territory that is not two letters long, or
// stands in no list, gets 1.
uint16_t CodeOf(std::string_view territory) {
  if (territory.size() != 2) return 1;
  for (const Territory& entry : Territories) {
    for (std::string_view names = entry.Names; !names.empty();) {
      const std::string_view name = names.substr(0, 2);
      if (name == territory) return entry.Code;
      // A code and its blank are three characters, but the last code has no blank after it, so the
      // step is capped: "CZ SK" shrinks from 5 characters to 2 to 0.
      names.remove_prefix(std::min<size_t>(names.size(), 3));
    }
  }
  return 1;
}

// A locale's text in code page 437 where it has the character; `fallback` where it does not.
std::string ToCodePage437(std::string_view utf8, std::string_view fallback) {
  struct Glyph {
    std::string_view Utf8;
    char Cp437;
  };
  constexpr Glyph Glyphs[] = {{"\xC2\xA3", '\x9C'},     {"\xC2\xA5", '\x9D'}, {"\xC2\xA2", '\x9B'},
                              {"\xE2\x82\xA7", '\x9E'}, {"\xC2\xA0", ' '},    {"\xE2\x80\xAF", ' '}};
  std::string text;
  while (!utf8.empty()) {
    if (static_cast<uint8_t>(utf8.front()) < 0x80) {
      text += utf8.front();
      utf8.remove_prefix(1);
      continue;
    }
    const auto glyph = std::ranges::find_if(Glyphs, [&](const Glyph& g) { return utf8.starts_with(g.Utf8); });
    // One character without a counterpart gives up the whole text, so no caller gets part of a
    // symbol.
    if (glyph == std::end(Glyphs)) return std::string(fallback);
    text += glyph->Cp437;
    utf8.remove_prefix(glyph->Utf8.size());
  }
  return text;
}

}  // namespace

std::array<uint8_t, CountryInfo::BlockSize> CountryInfo::Block() const {
  std::array<uint8_t, BlockSize> block{};
  block[0] = LowByte(DateFormat);
  block[1] = HighByte(DateFormat);
  // At most four bytes go to offsets 2 to 5, so offset 6 stays zero and ends even a four-character
  // symbol.
  std::copy_n(Currency.begin(), std::min<size_t>(Currency.size(), 4), block.begin() + 2);
  block[7] = static_cast<uint8_t>(ThousandsSeparator);
  block[9] = static_cast<uint8_t>(DecimalSeparator);
  block[11] = static_cast<uint8_t>(DateSeparator);
  block[13] = static_cast<uint8_t>(TimeSeparator);
  block[15] = CurrencyFormat;
  block[16] = CurrencyDigits;
  block[17] = TimeFormat;
  block[18] = LowByte(CaseMap.Offset);
  block[19] = HighByte(CaseMap.Offset);
  block[20] = LowByte(CaseMap.Segment);
  block[21] = HighByte(CaseMap.Segment);
  block[22] = static_cast<uint8_t>(ListSeparator);
  return block;
}

CountryInfo CountryInfo::FromLocale(const host::LocaleConventions& locale) {
  CountryInfo country;
  country.Code = CodeOf(locale.Territory);
  country.DateFormat = locale.DateOrder == "DMY" ? 1 : locale.DateOrder == "YMD" ? 2 : 0;
  const std::string currency = ToCodePage437(locale.CurrencySymbol, "");
  country.Currency = currency.empty() || currency.size() > 4 ? "$" : currency;
  // The euro sign is not among the glyphs, so it converts to nothing and has just been set to "$"
  // above.
  if (currency.empty() && locale.CurrencySymbol == "\xE2\x82\xAC") country.Currency = "EUR";
  const auto single = [](const std::string& text, char fallback) {
    const std::string cp437 = ToCodePage437(text, std::string(1, fallback));
    return cp437.size() == 1 ? cp437[0] : fallback;
  };
  country.DecimalSeparator = single(locale.DecimalSeparator, '.');
  // Needs the decimal separator set first: when that is a comma the fallback here is a point, so
  // the fallback never equals it.
  country.ThousandsSeparator = single(locale.ThousandsSeparator, country.DecimalSeparator == ',' ? '.' : ',');
  country.DateSeparator = single(locale.DateSeparator, '-');
  country.TimeSeparator = single(locale.TimeSeparator, ':');
  // A symbol after the amount with a blank between gives 1 | 2 = 3.
  country.CurrencyFormat =
      static_cast<uint8_t>((locale.CurrencyFirst ? 0 : 1) | (locale.CurrencySpaced ? 2 : 0));
  country.CurrencyDigits = static_cast<uint8_t>(std::clamp(locale.CurrencyDigits, 0, 9));
  country.TimeFormat = locale.Clock24 ? 1 : 0;
  country.ListSeparator = country.DecimalSeparator == ',' ? ';' : ',';
  return country;
}

}  // namespace sonvexa
