/*
 * Translates between code page 437 bytes and Unicode through one table indexed by byte. Going to
 * Unicode is a plain lookup, followed by UTF-8 encoding for whole strings; going back is a search
 * of the same table, so the two directions can't drift apart. Nothing here keeps state between
 * calls.
 */
#include "platform/host/cp437.h"

#include <algorithm>
#include <array>

namespace sonvexa::cp437 {
namespace {

// The position is the byte value, so entries must not be moved. Bytes below 20h stand for their
// pictures, not for control codes, and byte 0 shares the blank of 20h, which matters to the search
// in FromGlyph.
constexpr std::array<char32_t, 256> Glyphs{
    U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',  // 00h
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',  // 08h
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',  // 10h
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',  // 18h
    U' ',      U'!',      U'"',      U'#',      U'$',      U'%',      U'&',      U'\'',      // 20h
    U'(',      U')',      U'*',      U'+',      U',',      U'-',      U'.',      U'/',       // 28h
    U'0',      U'1',      U'2',      U'3',      U'4',      U'5',      U'6',      U'7',       // 30h
    U'8',      U'9',      U':',      U';',      U'<',      U'=',      U'>',      U'?',       // 38h
    U'@',      U'A',      U'B',      U'C',      U'D',      U'E',      U'F',      U'G',       // 40h
    U'H',      U'I',      U'J',      U'K',      U'L',      U'M',      U'N',      U'O',       // 48h
    U'P',      U'Q',      U'R',      U'S',      U'T',      U'U',      U'V',      U'W',       // 50h
    U'X',      U'Y',      U'Z',      U'[',      U'\\',     U']',      U'^',      U'_',       // 58h
    U'`',      U'a',      U'b',      U'c',      U'd',      U'e',      U'f',      U'g',       // 60h
    U'h',      U'i',      U'j',      U'k',      U'l',      U'm',      U'n',      U'o',       // 68h
    U'p',      U'q',      U'r',      U's',      U't',      U'u',      U'v',      U'w',       // 70h
    U'x',      U'y',      U'z',      U'{',      U'|',      U'}',      U'~',      U'\u2302',  // 78h
    U'\u00C7', U'\u00FC', U'\u00E9', U'\u00E2', U'\u00E4', U'\u00E0', U'\u00E5', U'\u00E7',  // 80h
    U'\u00EA', U'\u00EB', U'\u00E8', U'\u00EF', U'\u00EE', U'\u00EC', U'\u00C4', U'\u00C5',  // 88h
    U'\u00C9', U'\u00E6', U'\u00C6', U'\u00F4', U'\u00F6', U'\u00F2', U'\u00FB', U'\u00F9',  // 90h
    U'\u00FF', U'\u00D6', U'\u00DC', U'\u00A2', U'\u00A3', U'\u00A5', U'\u20A7', U'\u0192',  // 98h
    U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u00AA', U'\u00BA',  // A0h
    U'\u00BF', U'\u2310', U'\u00AC', U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00BB',  // A8h
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556',  // B0h
    U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',  // B8h
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',  // C0h
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',  // C8h
    U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',  // D0h
    U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580',  // D8h
    U'\u03B1', U'\u00DF', U'\u0393', U'\u03C0', U'\u03A3', U'\u03C3', U'\u00B5', U'\u03C4',  // E0h
    U'\u03A6', U'\u0398', U'\u03A9', U'\u03B4', U'\u221E', U'\u03C6', U'\u03B5', U'\u2229',  // E8h
    U'\u2261', U'\u00B1', U'\u2265', U'\u2264', U'\u2320', U'\u2321', U'\u00F7', U'\u2248',  // F0h
    U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u207F', U'\u00B2', U'\u25A0', U'\u00A0',  // F8h
};

// Writes one, two or three bytes, which is enough because the table has no glyph above FFFFh.
// U+00E9 becomes C3 A9, and U+2591 becomes E2 96 91: the lead byte takes the top bits and each
// further byte the next six.
void AppendUtf8(std::string& text, char32_t glyph) {
  if (glyph < 0x80) {
    text += static_cast<char>(glyph);
  } else if (glyph < 0x800) {
    text += static_cast<char>(0xC0 | glyph >> 6);
    text += static_cast<char>(0x80 | (glyph & 0x3F));
  } else {
    text += static_cast<char>(0xE0 | glyph >> 12);
    text += static_cast<char>(0x80 | (glyph >> 6 & 0x3F));
    text += static_cast<char>(0x80 | (glyph & 0x3F));
  }
}

}  // namespace

char32_t Glyph(uint8_t byte) { return Glyphs[byte]; }

std::optional<uint8_t> FromGlyph(char32_t glyph) {
  // From 20h on, so that a typed blank is the blank and not the blank glyph of byte 0.
  const auto* found = std::find(Glyphs.begin() + 0x20, Glyphs.end(), glyph);
  // Counted from the start of the table and not of the search, so 'A' gives 41h.
  if (found != Glyphs.end()) return static_cast<uint8_t>(found - Glyphs.begin());
  // Only now the pictures of the low bytes: U+263A gives 1. Byte 0 is left out, so it is never
  // returned.
  found = std::find(Glyphs.begin() + 1, Glyphs.begin() + 0x20, glyph);
  if (found != Glyphs.begin() + 0x20) return static_cast<uint8_t>(found - Glyphs.begin());
  // The glyph is not in the code page; the caller decides what to do with it.
  return std::nullopt;
}

// Every byte is turned into its glyph, so a line feed in the text comes out as U+25D9 and does not
// break the line.
std::string ToUtf8(std::string_view text) {
  std::string utf8;
  // A lower bound only: each byte gives at least one byte of UTF-8 and at most three, so the
  // string may still grow.
  utf8.reserve(text.size());
  // The cast matters where char is signed: byte E9h would otherwise be negative and no index.
  for (const char byte : text) AppendUtf8(utf8, Glyph(static_cast<uint8_t>(byte)));
  return utf8;
}

}  // namespace sonvexa::cp437
