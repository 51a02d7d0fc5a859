// The 8.3 names under which DOS programs see host names.
//
// A host name that is a valid 8.3 name when written in capitals stands for itself. Any other gets an
// alias made of up to five of its leading characters, a tilde, a few characters of a hash of the whole
// name, and its extension: "Song of the Sea.mod" may become SONGO~K4.MOD. The alias is a function of the
// name alone, so it is the same in every process. Where two names in one directory would meet on one
// alias, the directory listing moves both to their next level (see directory_listing.h).
#pragma once

#include <string>
#include <string_view>

namespace sonvexa {

constexpr size_t ShortBaseLength = 8;
constexpr size_t ShortExtensionLength = 3;
constexpr size_t ShortNameLength = ShortBaseLength + 1 + ShortExtensionLength;

// Letters and digits and ! # $ % & ' ( ) - @ ^ _ ` { } ~; a lower-case letter counts as its capital.
bool IsShortNameChar(char c);

// DOS compares names in capitals.
std::string UpperCase(std::string_view text);

// True for one to eight name characters, then optionally a dot and one to three more, in capitals.
bool IsShortName(std::string_view name);

// The capitals of a host name that is a valid 8.3 name; empty for any other.
std::string VerbatimShortName(std::string_view host_name);

// The alias of a host name at one level, from 0; the deeper levels trade leading characters for hash
// characters, so that they are ever less likely to meet.
constexpr int AliasLevels = 5;
std::string AliasOf(std::string_view host_name, int level);

// "SONG.MOD" as its blank-padded 11 characters "SONG    MOD", as a search pattern or FCB holds it.
std::string PaddedShortName(std::string_view name);

// Whether a short name matches a DOS search pattern such as *.MOD or SONG?.*: '?' matches one character
// or a blank, "*" the rest of its part.
bool MatchesPattern(std::string_view name, std::string_view pattern);

}  // namespace sonvexa
