/*
 * Turns host file names into DOS 8.3 names and matches such names against DOS patterns.
 * VerbatimShortName takes a name that is valid once in capitals; AliasOf builds one for any other
 * from its first usable characters, '~' and hash digits. An alias depends only on the name and the
 * level, so it comes out the same each time, and another level gives another hash. Matching pads
 * name and pattern to fixed columns and compares these one by one.
 */
#include "platform/dos/short_name.h"

#include <algorithm>
#include <cstdint>

namespace sonvexa {
namespace {

constexpr std::string_view SpecialChars = "!#$%&'()-@^_`{}~";
constexpr std::string_view HashDigits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr size_t AliasPrefixLength = 5;

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The extension is what follows the last dot, unless that dot begins the name (a hidden file).
size_t ExtensionDot(std::string_view name) {
  const size_t dot = name.rfind('.');
  return dot == std::string_view::npos || dot == 0 ? std::string_view::npos : dot;
}

std::string ShortChars(std::string_view text, size_t most) {
  std::string chars;
  for (const char c : text) {
    if (chars.size() == most) break;
    // Characters that a short name cannot hold are dropped, not replaced. '~' is dropped too,
    // although it is allowed, so that an alias has just the one before its hash digits.
    if (c != '~' && IsShortNameChar(c)) chars += Upper(c);
  }
  return chars;
}

// FNV-1a over the name, seeded by the level, so that each level has its own hash.
uint64_t Hash(std::string_view name, int level) {
  uint64_t hash = 0xCBF29CE484222325ULL ^ static_cast<uint64_t>(level) * 0x9E3779B97F4A7C15ULL;
  for (const char c : name) hash = (hash ^ static_cast<uint8_t>(c)) * 0x100000001B3ULL;
  return hash;
}

bool IsPart(std::string_view part, size_t most) {
  // Small letters fail here, so IsShortName expects a name that is in capitals already.
  return !part.empty() && part.size() <= most &&
         std::ranges::all_of(part, [](char c) { return IsShortNameChar(c) && Upper(c) == c; });
}

}  // namespace

bool IsShortNameChar(char c) {
  const char upper = Upper(c);
  return (upper >= 'A' && upper <= 'Z') || (c >= '0' && c <= '9') ||
         SpecialChars.find(c) != std::string_view::npos;
}

std::string UpperCase(std::string_view text) {
  std::string upper(text);
  std::ranges::transform(upper, upper.begin(), Upper);
  return upper;
}

// The name is split at its first dot, and a further dot fails as a character of the extension:
// A.B.C is refused, as are .A and A. for their empty part.
bool IsShortName(std::string_view name) {
  const size_t dot = name.find('.');
  if (dot == std::string_view::npos) return IsPart(name, ShortBaseLength);
  return IsPart(name.substr(0, dot), ShortBaseLength) && IsPart(name.substr(dot + 1), ShortExtensionLength);
}

std::string VerbatimShortName(std::string_view host_name) {
  std::string upper = UpperCase(host_name);
  // Empty can stand for "not valid" because IsShortName does not accept an empty name.
  return IsShortName(upper) ? upper : std::string();
}

std::string AliasOf(std::string_view host_name, int level) {
  const size_t dot = ExtensionDot(host_name);
  const std::string_view base = host_name.substr(0, dot);
  const std::string extension = dot == std::string_view::npos
                                    ? std::string()
                                    : ShortChars(host_name.substr(dot + 1), ShortExtensionLength);

  // Levels 0 to 4 keep up to 5, 4, 3, 2 and 1 characters, and higher ones stay at 1, which leaves
  // more room for hash digits. "Long File.text" at level 0 gives LONGF~, two digits and .TEX.
  std::string alias = ShortChars(base, AliasPrefixLength - std::min<size_t>(level, AliasPrefixLength - 1));
  // A base without a single usable character, such as one of spaces only, still gets something
  // before the '~'.
  if (alias.empty()) alias = "_";
  alias += '~';
  // The whole name goes in, with its case and the dropped characters, so that names with the same
  // first letters can get different digits.
  uint64_t hash = Hash(host_name, level);
  while (alias.size() < ShortBaseLength) {
    alias += HashDigits[hash % HashDigits.size()];
    hash /= HashDigits.size();
  }
  if (!extension.empty()) alias += '.' + extension;
  return alias;
}

std::string PaddedShortName(std::string_view name) {
  const size_t dot = name.find('.');
  // The smaller value also covers a name without a dot, where dot is npos. FILE.C becomes FILE and
  // four blanks, then C and two.
  std::string padded(name.substr(0, std::min(dot, ShortBaseLength)));
  padded.resize(ShortBaseLength, ' ');
  if (dot != std::string_view::npos) padded += name.substr(dot + 1, ShortExtensionLength);
  padded.resize(ShortBaseLength + ShortExtensionLength, ' ');
  return padded;
}

namespace {

// Padding a pattern part turns '*' into as many '?' as there is room for.
std::string PaddedPattern(std::string_view pattern) {
  const size_t dot = pattern.find('.');
  const auto pad = [](std::string_view part, size_t size) {
    std::string padded;
    for (const char c : part) {
      if (padded.size() == size) break;
      if (c == '*') {
        // What follows the star in the same part is ignored: A*B.C becomes A and seven '?', then C
        // and two blanks.
        padded.resize(size, '?');
        break;
      }
      padded += Upper(c);
    }
    padded.resize(size, ' ');
    return padded;
  };
  return pad(pattern.substr(0, dot), ShortBaseLength) +
         pad(dot == std::string_view::npos ? std::string_view() : pattern.substr(dot + 1),
             ShortExtensionLength);
}

}  // namespace

// The pattern is put in capitals on the way, the name is not, so it has to come in capitals. '?'
// also matches a padding blank: A?.TXT takes A.TXT.
bool MatchesPattern(std::string_view name, std::string_view pattern) {
  // As DOS does, "*" alone takes only names without an extension; "*.*" takes all.
  const auto matches = [](char n, char p) { return p == '?' || p == n; };
  return std::ranges::equal(PaddedShortName(name), PaddedPattern(pattern), matches);
}

}  // namespace sonvexa
