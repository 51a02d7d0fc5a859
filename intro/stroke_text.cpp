/*
 * Draws text with a stroked font on the graphics screen. SetStrokeTextStyle reads the font file
 * when the font number changes and turns angle and sizes into Matrix; StrokeOutText then walks the
 * strokes of each character and sends their points through that matrix to the graphics library. A
 * style has to be set before text is drawn, since it fills both Font and Matrix. Graphics that do
 * not open and fonts that do not load end the program.
 */
#include "intro/stroke_text.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

#include "platform/dos/dos_error.h"
#include "platform/runtime/file_stream.h"
#include "platform/runtime/runtime.h"

namespace sonvexa {
namespace {

constexpr double WholeUnitsFrom = 25.0;
// The sine and cosine of 450 degrees less the direction are the direction's cosine and sine.
constexpr double TurnedFrom = 450.0;

// Keeps the low 16 bits, so coordinates wrap round as 16-bit integers do: 40000 becomes -25536.
int16_t Wrap(int value) { return static_cast<int16_t>(value); }

// A product taken as a signed 16-bit value, divided toward zero.
int16_t Scale(int16_t v, Fraction f) { return Wrap(Wrap(v * f.Num) / f.Den); }

}  // namespace

// 2.34 becomes 23/10 and 30.4 becomes 30/1. NaN gives 0, because converting it to an integer is
// undefined.
void RealToFraction(double v, int16_t& num, int16_t& den) {
  den = std::fabs(v) < WholeUnitsFrom ? 10 : 1;
  const double scaled = std::round(v * den);
  num = std::isnan(scaled) ? 0 : static_cast<int16_t>(std::clamp(scaled, -32768.0, 32767.0));
}

StrokeText::StrokeText(Graphics& graphics, Dos& dos, IntroConsole& console)
    : graphics_(graphics), dos_(dos), console_(console) {}

void StrokeText::OpenGraph(int16_t driver, int16_t mode) {
  graphics_.Open(driver, mode);
  if (const GraphResult result = graphics_.Result(); result != GraphResult::Ok) {
    console_.WriteLine(GraphErrorText(result));
    Halt(0);
  }
}

void StrokeText::SetStrokeTextStyle(uint16_t font, double angle, uint16_t vjust, double xsize, double ysize,
                                    std::string_view path, int8_t shadow) {
  const double turned = TurnedFrom - angle;
  if (font == 0 || font > FontNameTable.size()) font = 1;
  // The same number again keeps the font in memory, and `path` is then not used. LoadedFont
  // changes only after the load, which does not return when it fails.
  if (font != LoadedFont) {
    FreeStrokeFont(Font);
    std::string name(path);
    if (!name.empty() && !name.ends_with('\\')) name += '\\';
    name += FontNameTable[font - 1];
    name += ".CHR";
    LoadStrokeFont(Font, name);
    LoadedFont = font;
  }
  // One size at or below 0 is enough to take both as plain factors, without the capital height or
  // the screen's aspect ratio.
  if (xsize <= 0 || ysize <= 0) {
    BuildTextMatrix(turned, std::fabs(xsize), std::fabs(ysize), 1.0, -1.0);
  } else {
    // The loaded font's capitals are never 0 high: such a font does not load.
    const double ys = ysize / Font.CapitalHeight();
    // This comes to xsize over the capital height: sizes 12 and 12 with capitals 40 high give 0.3
    // on both axes.
    const double xs = ys * xsize / ysize;
    const AspectRatio aspect = graphics_.Aspect();
    BuildTextMatrix(turned, xs, ys, static_cast<double>(aspect.Y) / aspect.X, -1.0);
  }
  TextVJust = vjust;
  ShadowCount = shadow;
}

// The pen runs in local copies; the graphics position follows through the two callbacks, the last
// of which leaves it at the end of the text.
void StrokeText::StrokeOutText(std::string_view s) {
  int16_t px = graphics_.X();
  int16_t py = graphics_.Y();
  DrawStrokeString(
      Font, px, py, s, TextVJust,
      [this](int16_t x0, int16_t y0, int16_t x, int16_t y) { StrokeMoveTo(x0, y0, x, y); },
      [this](int16_t x0, int16_t y0, int16_t x, int16_t y) { StrokeLineTo(x0, y0, x, y); });
}

void StrokeText::StrokeOutTextXY(int16_t x, int16_t y, std::string_view s) {
  const int16_t old_x = graphics_.X();
  const int16_t old_y = graphics_.Y();
  graphics_.MoveTo(x, y);
  StrokeOutText(s);
  // A count of 2 at (10, 20) draws again at (11, 21) and (12, 22); 0 or less draws no copy.
  for (int i = 1; i <= ShadowCount; ++i) {
    graphics_.MoveTo(Wrap(x + i), Wrap(y + i));
    StrokeOutText(s);
  }
  graphics_.MoveTo(old_x, old_y);
}

void StrokeText::OpenForRead(std::optional<FileStream>& file, std::string_view name) {
  file.emplace(dos_, name, FileMode::OpenRead);
  if (!file->Ok()) IoError(file->ErrorInfo());
}

void StrokeText::LoadStrokeFont(StrokeFont& font, std::string_view name) {
  std::optional<FileStream> opened;
  OpenForRead(opened, name);
  FileStream& file = *opened;
  const uint32_t size = file.Size();
  // Must come before the subtraction below, which is unsigned and would wrap to a huge size for a
  // shorter file.
  if (size < ChrHeaderSize) IoError(io_result::DiskReadError);
  file.Seek(ChrHeaderSize);
  std::vector<uint8_t> data(size - ChrHeaderSize);
  file.Read(data);
  // A read can fail with no error code left; the fallback keeps 0 from being reported as the
  // error.
  if (!file.Ok()) IoError(file.ErrorInfo() != 0 ? file.ErrorInfo() : io_result::DiskReadError);
  file.Close();
  std::optional<StrokeFont> loaded = StrokeFont::FromData(std::move(data));
  if (!loaded) IoError(Code(DosError::InvalidData));
  // The caller's font is replaced only here, once the new one has proved valid.
  font = std::move(*loaded);
}

void StrokeText::FreeStrokeFont(StrokeFont& font) {
  if (font.Size() != 0) font = StrokeFont();
}

// p2 and p3 scale the letter's x and y, p4 and p5 the screen's. The angle is already turned:
// direction 0 arrives as 450, with sine 1 and cosine 0, so M11 is p2 * p4, M22 is p3 * p5 and the
// other two vanish. A p5 of -1 turns the font's upward y into the screen's downward one.
void StrokeText::BuildTextMatrix(double angle, double p2, double p3, double p4, double p5) {
  const double r = angle * std::numbers::pi / 180.0;
  const double sv = std::sin(r);
  const double cv = std::cos(r);
  RealToFraction(sv * p2 * p4, Matrix.M11.Num, Matrix.M11.Den);
  RealToFraction(-p3 * cv * p4, Matrix.M12.Num, Matrix.M12.Den);
  RealToFraction(cv * p2 * p5, Matrix.M21.Num, Matrix.M21.Den);
  RealToFraction(sv * p3 * p5, Matrix.M22.Num, Matrix.M22.Den);
}

// Each product is cut to a whole number before the sum: 7 and 5, both times 7/10, give 4 + 3 = 7.
int16_t StrokeText::TransformX(int16_t x, int16_t y) const {
  return Wrap(Scale(x, Matrix.M11) + Scale(y, Matrix.M12));
}

int16_t StrokeText::TransformY(int16_t x, int16_t y) const {
  return Wrap(Scale(x, Matrix.M21) + Scale(y, Matrix.M22));
}

void StrokeText::DrawStrokeString(const StrokeFont& font, int16_t& px, int16_t& py, std::string_view s,
                                  uint16_t vjust, const PenAction& move, const PenAction& line) const {
  // The depth is negative below the baseline, so subtracting it adds it: capitals of 40 and a
  // depth of -10 give 50.
  const int height = font.CapitalHeight() - font.DescenderDepth();
  int16_t d = 0;
  if (vjust == text_vjust::Centre) d = Wrap(height / 2);
  if (vjust == text_vjust::Bottom) d = Wrap(height);

  for (const char c : s) {
    uint8_t width = 0;
    const int16_t first = FindStrokeChar(font, static_cast<uint8_t>(c), width);
    // A character outside the font draws nothing and does not advance the pen.
    if (first < 0) continue;
    // Ends at the character's End stroke, which a valid font is sure to have; Skip strokes match
    // neither action and are passed over.
    for (size_t index = first;; ++index) {
      const Stroke stroke = font.StrokeAt(index);
      if (stroke.Op == StrokeOp::End) break;
      if (stroke.Op == StrokeOp::Move) move(px, py, stroke.X, Wrap(stroke.Y - d));
      if (stroke.Op == StrokeOp::Draw) line(px, py, stroke.X, Wrap(stroke.Y - d));
    }
    // The advance goes through the matrix too, so slanted text climbs along its own direction.
    px = Wrap(px + TransformX(width, 0));
    py = Wrap(py + TransformY(width, 0));
  }
  // Leaves the graphics position at the pen itself, without the shift d, so that a text continued
  // from there keeps the same line.
  move(px, py, 0, 0);
}

void StrokeText::StrokeMoveTo(int16_t px, int16_t py, int16_t x, int16_t y) {
  graphics_.MoveTo(Wrap(px + TransformX(x, y)), Wrap(py + TransformY(x, y)));
}

void StrokeText::StrokeLineTo(int16_t px, int16_t py, int16_t x, int16_t y) {
  graphics_.LineTo(Wrap(px + TransformX(x, y)), Wrap(py + TransformY(x, y)));
}

}  // namespace sonvexa
