/*
 * Turns a DOS country code into an English name by searching a fixed table.
 */
#include "toolbox/country.h"

#include <algorithm>

namespace sonvexa {
namespace {

struct Country {
  uint16_t Code;
  std::string_view Name;
};

// The search is linear, so the order does not matter, but a code entered twice would give its
// first name.
constexpr auto Countries = std::to_array<Country>({
    {1, "United States"}, {2, "Canadian-French"}, {3, "Latin America"},
    {31, "Netherlands"},  {32, "Belgium"},        {33, "France"},
    {34, "Spain"},        {36, "Hungary"},        {38, "Yugoslavia"},
    {39, "Italy"},        {41, "Switzerland"},    {42, "Czechoslovakia"},
    {43, "Austria"},      {44, "United Kingdom"}, {45, "Denmark"},
    {46, "Sweden"},       {47, "Norway"},         {48, "Poland"},
    {49, "Germany"},      {55, "Brazil"},         {61, "International English"},
    {81, "Japan"},        {82, "Korea"},          {351, "Portugal"},
    {358, "Finland"},     {785, "Middle East"},   {972, "Israel"},
});

}  // namespace

// The view points at a string literal and stays valid for the whole run. 39 gives "Italy"; 40
// gives no value.
std::optional<std::string_view> CountryName(uint16_t code) {
  const auto found = std::ranges::find(Countries, code, &Country::Code);
  if (found == Countries.end()) return std::nullopt;
  return found->Name;
}

}  // namespace sonvexa
