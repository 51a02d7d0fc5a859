// Makes a stroked font file (.CHR) from a Hershey font in the .jhf text format, for the intro's renderer.
//
//   make_chr SOURCE.jhf CAPITAL_HEIGHT NAME OUTPUT.CHR
//
// A .jhf file holds one glyph a record: a 5-character number, a 3-character count of coordinate pairs,
// then the pairs, each coordinate a letter that stands for its distance from 'R'. The first pair is the
// glyph's left and right edge; " R" lifts the pen; y grows downwards. Records may wrap onto further lines.
// The glyphs stand for the codes from 32 on.
//
// The .CHR file is a 128-byte header that the renderer skips, then the font data:
//   byte 1-2    number of characters        byte 4   code of the first character
//   byte 5-6    offset of the stroke data   byte 8   capital height (above the baseline)
//   byte 10     descender depth, as a negative number
//   from 16     an offset into the stroke data for each character, then a width (advance) for each
//   strokes     2 bytes each: x in bits 0-6 of the first, y in bits 0-6 of the second (7-bit two's
//               complement, y upwards from the baseline); bit 7 of each is an opcode bit:
//               (1, 0) move, (1, 1) draw, (0, 0) end of the character
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int HeaderSize = 128;
constexpr int FontHeaderSize = 16;
constexpr int FirstCode = 32;
constexpr int LastCode = 126;  // the .jhf files also hold a block for 127, which the suite does not use
constexpr int PointMin = -64;
constexpr int PointMax = 63;

struct Point {
  int X = 0;
  int Y = 0;
};

// One stroke of the pen: the pen goes down at the first point.
using Path = std::vector<Point>;

struct Glyph {
  int Left = 0;
  int Right = 0;
  std::vector<Path> Paths;
};

int Coordinate(char c) { return c - 'R'; }

std::optional<std::vector<Glyph>> ReadHershey(const std::string& file_name) {
  std::ifstream file(file_name, std::ios::binary);
  if (!file) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::erase_if(text, [](char c) { return c == '\n' || c == '\r'; });

  std::vector<Glyph> glyphs;
  size_t at = 0;
  while (at + 8 <= text.size()) {
    const int pairs = std::atoi(text.substr(at + 5, 3).c_str());
    at += 8;
    if (pairs < 1 || at + 2 * static_cast<size_t>(pairs) > text.size()) return std::nullopt;
    Glyph glyph{.Left = Coordinate(text[at]), .Right = Coordinate(text[at + 1])};
    Path path;
    for (int n = 1; n < pairs; ++n) {
      const char a = text[at + 2 * n];
      const char b = text[at + 2 * n + 1];
      if (a == ' ' && b == 'R') {
        if (!path.empty()) glyph.Paths.push_back(std::move(path));
        path.clear();
      } else {
        path.push_back({Coordinate(a), Coordinate(b)});
      }
    }
    if (!path.empty()) glyph.Paths.push_back(std::move(path));
    glyphs.push_back(std::move(glyph));
    at += 2 * static_cast<size_t>(pairs);
  }
  return glyphs;
}

void PutWord(std::vector<uint8_t>& out, size_t at, int value) {
  out[at] = static_cast<uint8_t>(value & 0xFF);
  out[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

class FontWriter {
 public:
  FontWriter(const std::vector<Glyph>& glyphs, int capital_height) : glyphs_(glyphs) {
    // The capital H gives the baseline and the height of capitals in the source's units.
    const Glyph& h = glyphs_['H' - FirstCode];
    int top = 0;
    for (const Path& path : h.Paths) {
      for (const Point& p : path) {
        top = std::min(top, p.Y);
        baseline_ = std::max(baseline_, p.Y);
      }
    }
    scale_ = static_cast<double>(capital_height) / (baseline_ - top);
    capital_height_ = capital_height;
  }

  // Empty, with a message on standard error, when a glyph does not fit the format.
  std::vector<uint8_t> Data() {
    const int count = LastCode - FirstCode + 1;
    std::vector<uint8_t> strokes;
    std::vector<int> offsets;
    std::vector<int> widths;
    int lowest = 0;
    for (int code = FirstCode; code <= LastCode; ++code) {
      const Glyph& glyph = glyphs_[code - FirstCode];
      offsets.push_back(static_cast<int>(strokes.size()));
      widths.push_back(Scaled(glyph.Right - glyph.Left));
      for (const Path& path : glyph.Paths) {
        bool first = true;
        for (const Point& p : path) {
          const int x = Scaled(p.X - glyph.Left);
          const int y = Scaled(baseline_ - p.Y);
          if (x < PointMin || x > PointMax || y < PointMin || y > PointMax) {
            std::cerr << "make_chr: the glyph for code " << code << " does not fit 7 bits at this size\n";
            return {};
          }
          lowest = std::min(lowest, y);
          strokes.push_back(static_cast<uint8_t>(0x80 | (x & 0x7F)));
          strokes.push_back(static_cast<uint8_t>((first ? 0 : 0x80) | (y & 0x7F)));
          first = false;
        }
      }
      strokes.push_back(0);
      strokes.push_back(0);
    }
    if (std::ranges::any_of(widths, [](int w) { return w < 0 || w > 255; })) {
      std::cerr << "make_chr: a width does not fit a byte at this size\n";
      return {};
    }

    const int strokes_at = FontHeaderSize + 3 * count;
    std::vector<uint8_t> data(strokes_at);
    PutWord(data, 1, count);
    data[4] = FirstCode;
    PutWord(data, 5, strokes_at);
    data[8] = static_cast<uint8_t>(capital_height_);
    data[10] = static_cast<uint8_t>(lowest);
    for (int i = 0; i < count; ++i) {
      PutWord(data, FontHeaderSize + 2 * i, offsets[i]);
      data[FontHeaderSize + 2 * count + i] = static_cast<uint8_t>(widths[i]);
    }
    data.insert(data.end(), strokes.begin(), strokes.end());
    if (data.size() > 0xFFFF) {
      std::cerr << "make_chr: the font data is larger than 64 KB\n";
      return {};
    }
    return data;
  }

 private:
  int Scaled(int units) const { return static_cast<int>(std::lround(units * scale_)); }

  const std::vector<Glyph>& glyphs_;
  int baseline_ = 0;
  int capital_height_ = 0;
  double scale_ = 1.0;
};

std::vector<uint8_t> Header(const std::string& name) {
  std::ostringstream text;
  text << "Sonvexa stroked font " << name << ", made from the Hershey fonts; see FONTS.TXT\r\n\x1A";
  const std::string s = text.str();
  std::vector<uint8_t> header(HeaderSize);
  std::copy_n(s.begin(), std::min<size_t>(s.size(), HeaderSize), header.begin());
  return header;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: make_chr SOURCE.jhf CAPITAL_HEIGHT NAME OUTPUT.CHR\n";
    return 2;
  }
  const std::optional<std::vector<Glyph>> glyphs = ReadHershey(argv[1]);
  if (!glyphs || glyphs->size() < LastCode - FirstCode + 1) {
    std::cerr << "make_chr: " << argv[1] << " is not a Hershey font of the codes 32 to 126\n";
    return 1;
  }
  const int capital_height = std::atoi(argv[2]);
  if (capital_height < 1 || capital_height > PointMax) {
    std::cerr << "make_chr: the capital height must be from 1 to " << PointMax << "\n";
    return 1;
  }
  FontWriter writer(*glyphs, capital_height);
  const std::vector<uint8_t> data = writer.Data();
  if (data.empty()) return 1;

  std::vector<uint8_t> file = Header(argv[3]);
  file.insert(file.end(), data.begin(), data.end());
  std::ofstream out(argv[4], std::ios::binary);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  if (!out) {
    std::cerr << "make_chr: cannot write " << argv[4] << "\n";
    return 1;
  }
  return 0;
}
