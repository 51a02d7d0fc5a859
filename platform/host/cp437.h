// Code page 437, the PC's character set, and the Unicode glyph that shows each of its 256 bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sonvexa::cp437 {

// The glyph of a byte as the VGA's ROM font draws it: 0 and FFh are blanks, 1 to 1Fh and 7Fh are the
// picture characters, never control codes.
char32_t Glyph(uint8_t byte);

// The byte whose glyph is `glyph`; none for a glyph outside the code page.
std::optional<uint8_t> FromGlyph(char32_t glyph);

// A text of code page 437 bytes as UTF-8, every byte shown as its glyph.
std::string ToUtf8(std::string_view text);

}  // namespace sonvexa::cp437
