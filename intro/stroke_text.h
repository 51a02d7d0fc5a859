// The intro's text unit: it opens graphics for the program, loads a stroked font from its file, and
// writes texts with it in any direction and size, as moves and lines of the graphics library.
//
// A text style is turned once into an integer matrix of four fractions in tenths (whole units from 25
// up), through which every point of a letter goes on its way to the screen.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "intro/intro_console.h"
#include "intro/stroke_font.h"
#include "platform/dos/dos.h"
#include "platform/graphics/graphics.h"
#include "platform/runtime/file_stream.h"

namespace sonvexa {

// The file base names of fonts 1 to 28.
constexpr std::array<std::string_view, 28> FontNameTable{
    "TRIP", "LITT", "SANS", "GOTH", "SCRI", "SIMP", "TSCR", "LCOM", "EURO", "BOLD",
    "HCIT", "HMED", "HBLD", "HCUR", "HGOT", "HGRK", "HITA", "HRM1", "HRM2", "HRM3",
    "H201", "H202", "H203", "H204", "H205", "H206", "H207", "H208",
};

struct Fraction {
  int16_t Num = 0;
  int16_t Den = 1;

  friend constexpr bool operator==(const Fraction&, const Fraction&) = default;
};

struct TextMatrix {
  Fraction M11, M12, M21, M22;
};

// den := 10 below 25 in absolute value, else 1; num := v * den rounded, halves away from zero, and held
// to 16 bits.
void RealToFraction(double v, int16_t& num, int16_t& den);

// The vertical placements that SetStrokeTextStyle takes: the point given is the baseline, the middle of
// the letters' whole height, or the bottom of the descenders.
namespace text_vjust {
constexpr uint16_t Baseline = 0;
constexpr uint16_t Centre = 1;
constexpr uint16_t Bottom = 2;
}  // namespace text_vjust

class StrokeText {
 public:
  // What a stroke does with the pen at (px, py) and a point (x, y) of the letter.
  using PenAction = std::function<void(int16_t px, int16_t py, int16_t x, int16_t y)>;

  // The unit's start-up: no font loaded, no path, no shadow, placed by the bottom of the descenders.
  // `console` takes the line that tells why graphics did not open.
  StrokeText(Graphics& graphics, Dos& dos, IntroConsole& console);

  // Opens graphics with a driver and mode, or writes the library's error text and ends the program with
  // exit code 0.
  void OpenGraph(int16_t driver, int16_t mode);

  // angle in degrees, 0 from left to right; sizes above 0 are pixels of a capital's width and height,
  // others scale the font's own units. A font not loaded yet is read from `path`, which ends the
  // program with an I/O error when that fails.
  void SetStrokeTextStyle(uint16_t font, double angle, uint16_t vjust, double xsize, double ysize,
                          std::string_view path, int8_t shadow);
  // From the current position, which afterwards stands at the end of the text.
  void StrokeOutText(std::string_view s);
  // At (x, y), then ShadowCount copies each a pixel further right and down; the current position stays.
  void StrokeOutTextXY(int16_t x, int16_t y, std::string_view s);

  // Reads a .CHR file whole, with the I/O check on: a file that does not open or read, or that holds no
  // valid font, ends the program with an I/O error.
  void LoadStrokeFont(StrokeFont& font, std::string_view name);
  static void FreeStrokeFont(StrokeFont& font);
  // Opens a file for reading with the I/O check on: one that does not open ends the program.
  void OpenForRead(std::optional<FileStream>& file, std::string_view name);

  void BuildTextMatrix(double angle, double p2, double p3, double p4, double p5);
  int16_t TransformX(int16_t x, int16_t y) const;
  int16_t TransformY(int16_t x, int16_t y) const;

  // The stroke interpreter: each character's strokes from the pen, which then advances by its width.
  void DrawStrokeString(const StrokeFont& font, int16_t& px, int16_t& py, std::string_view s, uint16_t vjust,
                        const PenAction& move, const PenAction& line) const;
  void StrokeMoveTo(int16_t px, int16_t py, int16_t x, int16_t y);
  void StrokeLineTo(int16_t px, int16_t py, int16_t x, int16_t y);

  std::string FontPath;  // at most 255 characters
  uint16_t LoadedFont = 0;
  uint16_t TextVJust = text_vjust::Bottom;
  int8_t ShadowCount = 0;
  TextMatrix Matrix;
  StrokeFont Font;

 private:
  Graphics& graphics_;
  Dos& dos_;
  IntroConsole& console_;
};

}  // namespace sonvexa
