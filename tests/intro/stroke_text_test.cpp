/*
 * Checks stroke fonts from single bytes up to pixels: decoding points, rounding scales to
 * fractions, loading font files and drawing text. Small fonts are described as glyph lists, turned
 * into file bytes by TestFont and loaded through SetStrokeTextStyle, so the real loader reads
 * them. Drawing is checked both as recorded pen calls in font units and as pixels on a 320 by 200
 * screen. A fatal error arrives as a thrown ProgramEnd, which EndOf catches and hands back.
 */
#include "intro/stroke_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "intro/sine_table.h"
#include "platform/pc/program_end.h"
#include "tests/support/dos_on_temp_dir.h"
#include "tests/support/fake_window.h"

namespace sonvexa {
namespace {

using testing::ElementsAre;

// Stroke words: x in the low byte, y in the high one, each with its opcode bit 7.
constexpr uint16_t Point(int x, int y, bool first, bool second) {
  // The shift binds tighter than the bitwise or, so only the y half moves to the high byte. The
  // masks keep seven bits of two's complement: Draw(5, 10) is 8A85h, and a coordinate of -1 is
  // stored as 7Fh.
  return static_cast<uint16_t>((x & 0x7F) | (first ? 0x80 : 0) | ((y & 0x7F) | (second ? 0x80 : 0)) << 8);
}
// The two flags form the opcode: the first alone moves, both draw, the second alone marks a point
// to pass over, and neither ends the character.
constexpr uint16_t Move(int x, int y) { return Point(x, y, true, false); }
constexpr uint16_t Draw(int x, int y) { return Point(x, y, true, true); }
constexpr uint16_t Skip(int x, int y) { return Point(x, y, false, true); }
constexpr uint16_t End = 0;

struct TestGlyph {
  uint8_t Width = 0;
  // Has to carry its own End, because Data adds none.
  std::vector<uint16_t> Strokes;
};

// Font data as a .CHR file holds it after its header.
struct TestFont {
  // Characters follow one another from here, so three glyphs cover 'A' to 'C'.
  uint8_t First = 'A';
  uint8_t CapitalHeight = 10;
  // Negative because it lies below the baseline: the full height here is 10 + 4 = 14.
  int8_t Descender = -4;
  std::vector<TestGlyph> Glyphs;

  // Lays out 16 fixed bytes, a table of 2-byte stroke offsets, one width byte per glyph, and then
  // the strokes. With three glyphs the strokes start at 16 + 9 = 25, the value stored at byte 5.
  std::vector<uint8_t> Data() const {
    const size_t n = Glyphs.size();
    std::vector<uint8_t> data(16 + 3 * n);
    const auto put_word = [&](size_t at, size_t value) {
      data[at] = static_cast<uint8_t>(value);
      data[at + 1] = static_cast<uint8_t>(value >> 8);
    };
    data[1] = static_cast<uint8_t>(n);
    data[4] = First;
    put_word(5, 16 + 3 * n);
    data[8] = CapitalHeight;
    data[10] = static_cast<uint8_t>(Descender);
    size_t offset = 0;
    std::vector<uint8_t> strokes;
    for (size_t i = 0; i < n; ++i) {
      // Offsets count bytes from the start of the strokes: after the four words of 'A', 'B' is at
      // 8.
      put_word(16 + 2 * i, offset);
      data[16 + 2 * n + i] = Glyphs[i].Width;
      for (const uint16_t w : Glyphs[i].Strokes) {
        strokes.push_back(static_cast<uint8_t>(w));
        strokes.push_back(static_cast<uint8_t>(w >> 8));
      }
      offset += 2 * Glyphs[i].Strokes.size();
    }
    data.insert(data.end(), strokes.begin(), strokes.end());
    return data;
  }

  // The header is mere filler, so these fonts load only as long as the loader takes nothing from
  // it.
  std::string File() const {
    const std::vector<uint8_t> data = Data();
    return std::string(ChrHeaderSize, 'h') + std::string(data.begin(), data.end());
  }
};

// 'A' a stroke up and across, 'B' a skipped point and a dot, 'C' nothing but its width.
TestFont ThreeLetters() {
  return {.Glyphs = {{.Width = 6, .Strokes = {Move(0, 0), Draw(0, 10), Draw(5, 10), End}},
                     {.Width = 4, .Strokes = {Skip(30, 30), Move(1, 1), Draw(1, 1), End}},
                     {.Width = 3, .Strokes = {End}}}};
}

// Px and Py are the pen's place on the screen; X and Y are the offset from it in font units,
// before the matrix is applied.
struct PenCall {
  char Kind;
  int16_t Px, Py, X, Y;
  bool operator==(const PenCall&) const = default;
};

std::ostream& operator<<(std::ostream& out, const PenCall& c) {
  return out << c.Kind << "(" << c.Px << "," << c.Py << ": " << c.X << "," << c.Y << ")";
}

class LineConsole final : public IntroConsole {
 public:
  void WriteLine(std::string_view line) override { Lines += std::string(line) + "\n"; }
  bool KeyPressed() override { return false; }
  uint8_t ReadKey() override { return 0; }

  std::string Lines;
};

// If nothing is thrown, the failure is recorded and a default ProgramEnd returned, so the calling
// test still runs on.
ProgramEnd EndOf(const std::function<void()>& run) {
  try {
    run();
  } catch (const ProgramEnd& end) {
    return end;
  }
  ADD_FAILURE() << "the program did not end";
  return {};
}

class StrokeTextTest : public testing::Test {
 protected:
  StrokeTextTest() {
    // The number returned here is the one that OpenGraph opens, in mode 0, the single entry of
    // Modes.
    const int16_t driver = graphics.InstallDriver("SCREEN", []() -> int16_t { return 0; });
    graphics.RegisterDriver(Image);
    text.OpenGraph(driver, 0);
  }

  // Writes the font as the file of font number `font`, and selects it at 1:1 in font units.
  void Select(const TestFont& font, uint16_t number = 1, uint16_t vjust = text_vjust::Baseline) {
    // Font numbers start at 1, the table at 0. The file is not read again while its number is
    // still in LoadedFont, so selecting a different font under the same number needs that reset
    // first.
    dos.Dir.Write(std::string(FontNameTable[number - 1]) + ".CHR", font.File());
    text.SetStrokeTextStyle(number, 0, vjust, -1, -1, "D:\\", 0);
  }

  // Records the pen calls instead of drawing them. Inside the tests this name hides the Draw that
  // builds stroke words, so glyphs are put together outside the fixture.
  std::vector<PenCall> Draw(std::string_view s, uint16_t vjust, int16_t px = 100, int16_t py = 50) {
    std::vector<PenCall> calls;
    text.DrawStrokeString(
        text.Font, px, py, s, vjust,
        [&](int16_t x0, int16_t y0, int16_t x, int16_t y) {
          calls.push_back({'m', x0, y0, x, y});
        },
        [&](int16_t x0, int16_t y0, int16_t x, int16_t y) {
          calls.push_back({'l', x0, y0, x, y});
        });
    return calls;
  }

  int CountPixels(uint8_t colour) const {
    int count = 0;
    for (int16_t y = 0; y < Graphics::ScreenHeight; ++y) {
      for (int16_t x = 0; x < Graphics::ScreenWidth; ++x) count += graphics.Pixel(x, y) == colour;
    }
    return count;
  }

  static constexpr std::array<GraphMode, 1> Modes{{{.Width = 320, .Height = 200, .Colours = 256}}};
  static constexpr DriverImage Image{.Name = "SCREEN", .Modes = Modes};

  // Members are constructed in this order, and graphics and text take references to those above
  // them, so the order must stay.
  test::DosOnTempDir dos;
  test::FakeWindow window;
  Graphics graphics{dos.Pc, window, {}};
  LineConsole console;
  StrokeText text{graphics, dos.System, console};
};

TEST(StrokePointTest, SevenBitsAreSignedAndBitSevenIsNoPartOfThem) {
  struct Case {
    uint8_t Byte;
    int16_t Value;
  };
  for (const Case& c : {Case{0x00, 0}, Case{0x3F, 63}, Case{0x40, -64}, Case{0x7F, -1}, Case{0xFF, -1},
                        Case{0xC1, -63}, Case{0x85, 5}}) {
    EXPECT_EQ(SignExtend7(c.Byte), c.Value) << int{c.Byte};
  }
  int16_t x = 0;
  int16_t y = 0;
  // The low byte 81h gives x = 1 once bit 7 is dropped, and the high byte 7Fh gives y = -1.
  DecodeStrokePoint(0x7F81, x, y);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, -1);
}

TEST(RealToFractionTest, TenthsBelowTwentyFiveAndWholeUnitsFromThere) {
  struct Case {
    double Value;
    int16_t Num, Den;
  };
  // Halves round away from zero: 0.25 is 2.5 tenths and becomes 3, and -30.5 becomes -31. Values
  // too large for 16 bits stop at the limits.
  for (const Case& c : {Case{0.16, 2, 10}, Case{-0.32, -3, 10}, Case{0.25, 3, 10}, Case{-0.25, -3, 10},
                        Case{0.04, 0, 10}, Case{24.99, 250, 10}, Case{-24.99, -250, 10}, Case{25.0, 25, 1},
                        Case{-30.5, -31, 1}, Case{1e9, 32767, 1}, Case{-1e9, -32768, 1}}) {
    int16_t num = 0;
    int16_t den = 0;
    RealToFraction(c.Value, num, den);
    EXPECT_EQ(num, c.Num) << c.Value;
    EXPECT_EQ(den, c.Den) << c.Value;
  }
}

TEST(SineTableTest, HoldsTheSinesOfTenthsOfADegreeUpToARightAngle) {
  const SineTable table;
  // One entry per tenth of a degree with both ends included, so index 300 is 30 degrees.
  ASSERT_EQ(table.Values().size(), 901u);
  EXPECT_EQ(table.Values()[0], 0.0);
  EXPECT_NEAR(table.Values()[300], 0.5, 1e-12);
  EXPECT_NEAR(table.Values()[900], 1.0, 1e-12);
}

TEST_F(StrokeTextTest, APixelSizedStyleRoundsItsScaleToTenths) {
  TestFont font = ThreeLetters();
  // With capitals 25 high, 4 pixels across give 0.16 and 8 up give 0.32, which round to 2 and 3
  // tenths.
  font.CapitalHeight = 25;
  dos.Dir.Write("LITT.CHR", font.File());
  text.SetStrokeTextStyle(2, 0, text_vjust::Centre, 4, 8, "D:\\", 0);
  // 4 / 25 across, times the aspect ratio, and 8 / 25 up.
  EXPECT_EQ(text.Matrix.M11, (Fraction{2, 10}));
  EXPECT_EQ(text.Matrix.M12, (Fraction{0, 10}));
  EXPECT_EQ(text.Matrix.M21, (Fraction{0, 10}));
  // Negative because y grows upwards in the font and downwards on the screen.
  EXPECT_EQ(text.Matrix.M22, (Fraction{-3, 10}));
  EXPECT_EQ(text.TextVJust, text_vjust::Centre);

  // Sizes of 0 or less scale the font's own units.
  text.SetStrokeTextStyle(2, 90, text_vjust::Baseline, -3, 0.5, "D:\\", 2);
  EXPECT_EQ(text.Matrix.M11, (Fraction{0, 10}));
  EXPECT_EQ(text.Matrix.M12, (Fraction{-5, 10}));
  EXPECT_EQ(text.Matrix.M21, (Fraction{-30, 10}));
  EXPECT_EQ(text.Matrix.M22, (Fraction{0, 10}));
  EXPECT_EQ(text.ShadowCount, 2);
}

TEST_F(StrokeTextTest, TransformsTruncateTowardZeroInSixteenBits) {
  text.Matrix = {.M11 = {3, 10}, .M12 = {-1, 10}, .M21 = {30, 1}, .M22 = {0, 10}};
  EXPECT_EQ(text.TransformX(7, 0), 2);
  EXPECT_EQ(text.TransformX(-7, 0), -2);
  // Each product is divided on its own: 2 - 1 = 1, where dividing the sum would give 2 / 10 = 0.
  EXPECT_EQ(text.TransformX(7, 19), 1);        // 21 / 10 + (-19) / 10
  // The product wraps before the division: 60000 - 65536 = -5536.
  EXPECT_EQ(text.TransformY(2000, 0), -5536);  // 60000 does not fit
}

TEST_F(StrokeTextTest, FontNumbersOutsideTheTableLoadTheFirstFontAndAFontIsReadOnce) {
  for (const uint16_t number : {0, 29}) {
    dos.Dir.Write("TRIP.CHR", ThreeLetters().File());
    // The directory may come without its closing backslash, here and for D:\SUB below.
    text.SetStrokeTextStyle(number, 0, 0, 1, 1, "D:", 0);
    EXPECT_EQ(text.LoadedFont, 1);
    EXPECT_TRUE(text.Font.Loaded());
    // Forces the next number to load the font again; both numbers end up as font 1.
    text.LoadedFont = 0;
  }

  // With the file gone, any attempt to read it would end the program.
  std::filesystem::remove(dos.Dir / "TRIP.CHR");
  text.LoadedFont = 1;
  text.SetStrokeTextStyle(1, 45, 0, 12, 12, "D:\\", 0);
  EXPECT_TRUE(text.Font.Loaded()) << "the same font again does not read the file";

  TestFont other = ThreeLetters();
  other.CapitalHeight = 33;
  dos.Dir.Write("SUB/HCIT.CHR", other.File());
  text.SetStrokeTextStyle(11, 0, 0, 1, 1, "D:\\SUB", 0);
  EXPECT_EQ(text.LoadedFont, 11);
  EXPECT_EQ(text.Font.CapitalHeight(), 33);
}

TEST_F(StrokeTextTest, FindsCharactersOfTheFontOnly) {
  Select(ThreeLetters());
  uint8_t width = 99;
  EXPECT_EQ(FindStrokeChar(text.Font, 'A', width), 0);
  EXPECT_EQ(width, 6);
  // The result counts words, not bytes: the table holds 8 for 'B'.
  EXPECT_EQ(FindStrokeChar(text.Font, 'B', width), 4);
  EXPECT_EQ(width, 4);
  // '@' and 'D' are the direct neighbours of the font's range. The 99 shows that the width is
  // really set to 0.
  for (const char outside : {'@', 'D', ' '}) {
    width = 99;
    EXPECT_EQ(FindStrokeChar(text.Font, static_cast<uint8_t>(outside), width), -1) << outside;
    EXPECT_EQ(width, 0);
  }
}

TEST_F(StrokeTextTest, StrokesMoveAndDrawFromThePenWhichAdvancesByTheWidth) {
  Select(ThreeLetters());
  // The 'x' is not in the font and neither draws nor advances, so 'B' starts at 100 + 6. 'C' only
  // advances, and the closing move goes to 106 + 4 + 3 = 113.
  EXPECT_THAT(
      Draw("AxBC", text_vjust::Baseline),
      ElementsAre(PenCall{'m', 100, 50, 0, 0}, PenCall{'l', 100, 50, 0, 10}, PenCall{'l', 100, 50, 5, 10},
                  PenCall{'m', 106, 50, 1, 1}, PenCall{'l', 106, 50, 1, 1}, PenCall{'m', 113, 50, 0, 0}));
}

TEST_F(StrokeTextTest, VerticalPlacementLowersThePointsByHalfOrAllOfTheHeight) {
  Select(ThreeLetters());  // capitals 10 high, descenders 4 deep
  struct Case {
    uint16_t VJust;
    int16_t Offset;
  };
  // The full height is 14, so Centre takes 7 and Bottom 14 off each y: the point at 10 arrives as
  // 3 or -4.
  for (const Case& c :
       {Case{text_vjust::Baseline, 0}, Case{text_vjust::Centre, 7}, Case{text_vjust::Bottom, 14}}) {
    const std::vector<PenCall> calls = Draw("A", c.VJust);
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[1], (PenCall{'l', 100, 50, 0, static_cast<int16_t>(10 - c.Offset)}));
    EXPECT_EQ(calls[3], (PenCall{'m', 106, 50, 0, 0})) << "the last move is not lowered";
  }
}

TEST_F(StrokeTextTest, OutTextEndsAtThePenAndOutTextXYPutsThePositionBackAfterItsShadows) {
  Select(ThreeLetters());
  graphics.SetColour(7);
  graphics.MoveTo(10, 30);
  text.StrokeOutText("AB");
  // The start at 10 plus the widths 6 and 4.
  EXPECT_EQ(graphics.X(), 20);
  EXPECT_EQ(graphics.Y(), 30);
  EXPECT_EQ(graphics.Pixel(10, 20), 7) << "y upwards in the font is upwards on the screen";
  EXPECT_EQ(graphics.Pixel(15, 20), 7);
  EXPECT_EQ(graphics.Pixel(17, 29), 7);
  const int one_copy = CountPixels(7);

  graphics.SetColour(8);
  // Two shadows make three copies, each one pixel further right and down.
  text.ShadowCount = 2;
  text.StrokeOutTextXY(100, 100, "AB");
  EXPECT_EQ(graphics.X(), 20);
  EXPECT_EQ(graphics.Y(), 30);
  EXPECT_EQ(graphics.Pixel(100, 90), 8);
  EXPECT_EQ(graphics.Pixel(101, 91), 8);
  EXPECT_EQ(graphics.Pixel(102, 92), 8);
  // The copies may overlap, so the count need not reach three times one copy.
  EXPECT_GT(CountPixels(8), 2 * one_copy);
}

TEST_F(StrokeTextTest, AMissingFontEndsTheProgramWithItsIoError) {
  const ProgramEnd end = EndOf([&] { text.SetStrokeTextStyle(2, 0, 0, 4, 8, "D:\\", 0); });
  EXPECT_TRUE(end.IsRunError);
  EXPECT_EQ(end.ExitCode, 2);  // file not found
}

TEST_F(StrokeTextTest, AFontThatCannotBeReadSafelyEndsTheProgramWithAnIoError) {
  const std::string good = ThreeLetters().File();
  TestFont flat = ThreeLetters();
  flat.CapitalHeight = 0;
  std::string outside = good;
  // Changes the low byte of the stroke start from 25 to 240, while the font data is 43 bytes long.
  outside[ChrHeaderSize + 5] = static_cast<char>(0xF0);  // the stroke data far past the end
  std::string far_char = good;
  far_char[ChrHeaderSize + 16 + 2] = static_cast<char>(0x80);  // 'B' at stroke 64 of 10
  std::string endless = good;
  endless.resize(good.size() - 2);  // 'C' loses its end
  struct Case {
    std::string Name;
    std::string File;
    uint8_t Code;
  };
  // Only the first file ends inside the header and gives 100; the rest have all 128 bytes of it
  // and give 13. A cut at 140 leaves 12 of the 25 bytes before the strokes.
  for (const Case& c :
       {Case{"no font data", good.substr(0, 100), 100}, Case{"header only", good.substr(0, 128), 13},
        Case{"tables cut", good.substr(0, 140), 13}, Case{"strokes cut", endless, 13},
        Case{"strokes outside", outside, 13}, Case{"character outside", far_char, 13},
        Case{"capitals 0 high", flat.File(), 13}}) {
    dos.Dir.Write("LITT.CHR", c.File);
    // Makes each case read its file, whatever the one before it left behind.
    text.LoadedFont = 0;
    const ProgramEnd end = EndOf([&] { text.SetStrokeTextStyle(2, 0, 0, 4, 8, "D:\\", 0); });
    EXPECT_TRUE(end.IsRunError) << c.Name;
    EXPECT_EQ(end.ExitCode, c.Code) << c.Name;
  }
}

TEST_F(StrokeTextTest, GraphicsThatDoNotOpenWriteTheErrorTextAndEndWithCodeZero) {
  // The fixture has already opened graphics, so they are closed first to make OpenGraph start
  // afresh without a display.
  graphics.Close();
  window.HasDisplay = false;
  const ProgramEnd end = EndOf([&] { text.OpenGraph(1, 0); });
  EXPECT_FALSE(end.IsRunError);
  EXPECT_EQ(end.ExitCode, 0);
  EXPECT_EQ(console.Lines, GraphErrorText(GraphResult::NotDetected) + "\n");
}

}  // namespace
}  // namespace sonvexa
