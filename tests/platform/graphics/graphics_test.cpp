/*
 * Drives the graphics library against a fake window and a fake clock, so that pixels, results and
 * window calls can be counted. A driver is installed by name with a function that detects its
 * mode, then registered by an image of the same name, and only then can it be opened. Drawing
 * changes the library's own screen; the machine's Idle sends that to the window and brings back
 * keys and a request to close. Reading Result() also clears it, so a test reads it once for each
 * call it checks.
 */
#include "platform/graphics/graphics.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <vector>

#include "tests/support/fake_host.h"
#include "tests/support/fake_window.h"

namespace sonvexa {
namespace {

// A mode's number is its index here, so mode 0 is 320 x 200 and mode 1 is 640 x 480.
constexpr std::array<GraphMode, 2> Modes{
    {{.Width = 320, .Height = 200, .Colours = 256}, {.Width = 640, .Height = 480, .Colours = 16}}};
constexpr DriverImage Screen256{.Name = "SCREEN", .Modes = Modes};
constexpr DriverImage Other{.Name = "OTHER", .Modes = Modes};

// Detection functions: a negative number means that no mode was found, any other result is the
// mode to open.
int16_t NoMode() { return -1; }
int16_t ModeZero() { return 0; }

class GraphicsTest : public testing::Test {
 protected:
  // Opens with a driver that shows the 320 x 200 screen as its mode 0.
  void OpenScreen() {
    // Installing comes first, because registering looks for an installed driver of the image's
    // name. "Screen" and "SCREEN" match, as case does not count.
    const int16_t driver = graphics.InstallDriver("Screen", ModeZero);
    graphics.RegisterDriver(Screen256);
    graphics.Open(driver, 0);
    ASSERT_EQ(graphics.Result(), GraphResult::Ok);
  }

  // The pixels of a colour, as (x, y) pairs.
  std::set<std::pair<int, int>> PixelsOf(uint8_t colour) const {
    std::set<std::pair<int, int>> pixels;
    // MaxX and MaxY are the last valid coordinates, not the size, hence <= in both loops.
    for (int16_t y = 0; y <= graphics.MaxY(); ++y) {
      for (int16_t x = 0; x <= graphics.MaxX(); ++x) {
        if (graphics.Pixel(x, y) == colour) pixels.insert({x, y});
      }
    }
    return pixels;
  }

  test::FakeHost host;
  test::FakeWindow window;
  Machine machine{host.Clock};
  // Declared before graphics, whose callback appends to it. Members are destroyed in reverse
  // order, so graphics, which closes the window at its end, goes while the window, the machine and
  // this list still exist.
  std::vector<uint16_t> keys;
  Graphics graphics{machine, window, [this](uint16_t key) { keys.push_back(key); }};
};

TEST(VgaPaletteTest, HasTheTextColoursTheGreysTheHueCirclesAndBlack) {
  const Palette palette = DefaultVgaPalette();
  struct Case {
    int Index;
    DacColour Colour;
  };
  // The cases sit at the borders of the palette's parts: 16 text colours, 16 greys, nine circles
  // of 24 hues from 32 to 247, then black. Within the first circle the steps of four run blue,
  // magenta, red, yellow, green, cyan, and 55 is its last hue. The other circles start at 56, 80,
  // 104 and so on, paler or darker.
  for (const Case& c : {
           Case{0, {0, 0, 0}},     Case{1, {0, 0, 42}},     Case{6, {42, 21, 0}},    Case{7, {42, 42, 42}},
           Case{8, {21, 21, 21}},  Case{12, {63, 21, 21}},  Case{15, {63, 63, 63}},  Case{16, {0, 0, 0}},
           Case{23, {24, 24, 24}}, Case{31, {63, 63, 63}},  Case{32, {0, 0, 63}},    Case{36, {63, 0, 63}},
           Case{40, {63, 0, 0}},   Case{44, {63, 63, 0}},   Case{48, {0, 63, 0}},    Case{52, {0, 63, 63}},
           Case{55, {0, 16, 63}},  Case{56, {31, 31, 63}},  Case{63, {63, 31, 39}},  Case{80, {45, 45, 63}},
           Case{104, {0, 0, 28}},  Case{128, {14, 14, 28}}, Case{152, {20, 20, 28}}, Case{176, {0, 0, 16}},
           Case{200, {8, 8, 16}},  Case{247, {11, 12, 16}}, Case{248, {0, 0, 0}},    Case{255, {0, 0, 0}},
       }) {
    EXPECT_EQ(palette[c.Index], c.Colour) << "colour " << c.Index;
  }
  // DAC levels run from 0 to 63 and are stretched to 0 to 255: 63 gives 0xFF, 42 gives 0xAA and 21
  // gives 0x55.
  EXPECT_EQ((DacColour{63, 42, 21}.Rgb()), 0xFFAA55u);
}

TEST(GraphErrorTextTest, EachCodeHasItsOwnTextAndOthersTheirNumber) {
  std::set<std::string> texts;
  for (const GraphResult code :
       {GraphResult::Ok, GraphResult::NotOpen, GraphResult::NotDetected, GraphResult::DriverNotFound,
        GraphResult::InvalidDriver, GraphResult::InvalidMode}) {
    texts.insert(GraphErrorText(code));
  }
  // The set drops duplicates, so six entries mean that no two codes share a text.
  EXPECT_EQ(texts.size(), 6u);
  EXPECT_NE(GraphErrorText(-77).find("-77"), std::string::npos);
}

TEST_F(GraphicsTest, DriversAreKnownByNameInAnyCaseAndRegisteredByImage) {
  EXPECT_EQ(graphics.InstallDriver("Screen", ModeZero), 1);
  EXPECT_EQ(graphics.InstallDriver("Other", NoMode), 2);
  // A name installed again, in whatever case, keeps its first number instead of taking a new one.
  EXPECT_EQ(graphics.InstallDriver("SCREEN", ModeZero), 1);
  EXPECT_EQ(graphics.RegisterDriver(Other), 2);
  EXPECT_EQ(graphics.RegisterDriver(DriverImage{.Name = "NONE"}),
            static_cast<int16_t>(GraphResult::InvalidDriver));
}

TEST_F(GraphicsTest, OpenFailsWithTheCodeOfWhatIsMissing) {
  const int16_t registered = graphics.InstallDriver("Screen", ModeZero);
  graphics.RegisterDriver(Screen256);
  const int16_t unregistered = graphics.InstallDriver("Bare", ModeZero);
  struct Case {
    int16_t Driver;
    int16_t Mode;
    GraphResult Result;
  };
  // 7 and -1 were never given out as driver numbers, and "Bare" is installed but has no image.
  // Mode 2 is past the end of the list; mode 1 is in the list and is still refused.
  for (const Case& c :
       {Case{7, 0, GraphResult::InvalidDriver}, Case{-1, 0, GraphResult::InvalidDriver},
        Case{unregistered, 0, GraphResult::DriverNotFound}, Case{registered, 2, GraphResult::InvalidMode},
        Case{registered, -1, GraphResult::InvalidMode}, Case{registered, 1, GraphResult::InvalidMode}}) {
    graphics.Open(c.Driver, c.Mode);
    EXPECT_EQ(graphics.Result(), c.Result) << c.Driver << " " << c.Mode;
    EXPECT_FALSE(graphics.IsOpen());
    EXPECT_FALSE(window.IsOpen);
  }
  // The last pass of the loop left InvalidMode and read it, so a second read finds Ok.
  EXPECT_EQ(graphics.Result(), GraphResult::Ok) << "reading the result clears it";
}

TEST_F(GraphicsTest, WithoutADisplayGraphicsAreNotDetectedAndNothingWaitsOnAWindow) {
  window.HasDisplay = false;
  const int16_t driver = graphics.InstallDriver("Screen", ModeZero);
  graphics.RegisterDriver(Screen256);
  graphics.Open(driver, 0);
  EXPECT_EQ(graphics.Result(), GraphResult::NotDetected);
  EXPECT_FALSE(graphics.IsOpen());
  // Idle is where an open screen would be shown, so it must pass without touching the window after
  // the failed open.
  machine.Idle();
  EXPECT_EQ(window.Shows, 0);
}

TEST_F(GraphicsTest, DetectionTakesTheFirstRegisteredDriverThatFindsAMode) {
  graphics.InstallDriver("Unregistered", ModeZero);
  graphics.InstallDriver("Other", NoMode);
  graphics.RegisterDriver(Other);
  // "Unregistered" offers a mode but has no image, and "Other" has an image but finds no mode, so
  // neither can be taken. The mode passed in, 5, does not count when detecting: the later success
  // opens mode 0, the one the detection function gave.
  graphics.Open(Graphics::DetectDriver, 5);
  EXPECT_EQ(graphics.Result(), GraphResult::NotDetected);

  graphics.InstallDriver("Screen", ModeZero);
  graphics.RegisterDriver(Screen256);
  graphics.Open(Graphics::DetectDriver, 5);
  EXPECT_EQ(graphics.Result(), GraphResult::Ok);
  EXPECT_TRUE(window.IsOpen);
  EXPECT_EQ(window.Width, 320);
  EXPECT_EQ(window.Height, 200);
}

TEST_F(GraphicsTest, DrawingBeforeOpeningDoesNothingButSayItsNotOpen) {
  graphics.PutPixel(1, 1, 4);
  EXPECT_EQ(graphics.Result(), GraphResult::NotOpen);
  // The check above cleared the result, so the NotOpen read next comes from this call. The
  // position must stay at 0 as well, though LineTo would move it on an open screen.
  graphics.LineTo(10, 10);
  EXPECT_EQ(graphics.Result(), GraphResult::NotOpen);
  EXPECT_EQ(graphics.X(), 0);
  EXPECT_EQ(graphics.Pixel(1, 1), 0);
}

TEST_F(GraphicsTest, OpensBlackWithWhiteAtTheTopLeftCorner) {
  OpenScreen();
  EXPECT_EQ(graphics.Colour(), 15);
  EXPECT_EQ(graphics.X(), 0);
  EXPECT_EQ(graphics.Y(), 0);
  EXPECT_EQ(graphics.MaxX(), 319);
  EXPECT_EQ(graphics.MaxY(), 199);
  // 320 * 200 = 64000 pixels of colour 0, which is the whole screen.
  EXPECT_EQ(PixelsOf(0).size(), 320u * 200u);
  // 320 x 200 on a 4:3 display: a pixel is 5/6 as wide as it is high.
  EXPECT_NEAR(static_cast<double>(graphics.Aspect().X) / graphics.Aspect().Y, 5.0 / 6.0, 1e-4);
}

TEST_F(GraphicsTest, LinesIncludeBothEndsAndOnlyLineToMovesThePosition) {
  OpenScreen();
  graphics.SetColour(4);
  graphics.MoveTo(3, 4);
  graphics.Line(10, 20, 14, 20);
  EXPECT_EQ(PixelsOf(4), (std::set<std::pair<int, int>>{{10, 20}, {11, 20}, {12, 20}, {13, 20}, {14, 20}}));
  EXPECT_EQ(graphics.X(), 3);
  EXPECT_EQ(graphics.Y(), 4);

  // A new colour keeps this line's pixels apart from those of the line above. It starts at (3, 4),
  // where MoveTo left the position, which shows that Line did not move it.
  graphics.SetColour(5);
  graphics.LineTo(3, 6);
  EXPECT_EQ(PixelsOf(5), (std::set<std::pair<int, int>>{{3, 4}, {3, 5}, {3, 6}}));
  EXPECT_EQ(graphics.X(), 3);
  EXPECT_EQ(graphics.Y(), 6);

  graphics.Line(0, 0, 0, 0);
  EXPECT_EQ(graphics.Pixel(0, 0), 5) << "a line of one point is that pixel";
}

TEST_F(GraphicsTest, LinesAreClippedToTheScreenKeepingTheirPixels) {
  OpenScreen();
  graphics.SetColour(9);
  // These lie one step outside the screen. In memory laid out row by row, an unchecked write at x
  // = 320 would land at x = 0 of the next row, and one at x = -1 at the end of the row before.
  graphics.Line(320, 1, 320, 15);
  graphics.Line(-1, -5, -1, 300);
  graphics.PutPixel(320, 0, 9);
  graphics.PutPixel(0, -1, 9);
  EXPECT_TRUE(PixelsOf(9).empty());

  // The part of a line on the screen is what the whole line has there: compare with the same line moved
  // onto the screen.
  graphics.SetColour(1);
  graphics.Line(-57, -20, 43, 17);
  graphics.SetColour(2);
  // The same line moved by (200, 100): -57 becomes 143 and -20 becomes 80. Cutting a line at the
  // edge and drawing it afresh from there could round its steps differently, and the two sets
  // would not match.
  graphics.Line(143, 80, 243, 117);
  std::set<std::pair<int, int>> moved_back;
  for (const auto& [x, y] : PixelsOf(2)) {
    // Moves each pixel back and drops those that fall left of or above the screen, which the first
    // line could not have drawn.
    if (x - 200 >= 0 && y - 100 >= 0) moved_back.insert({x - 200, y - 100});
  }
  EXPECT_FALSE(moved_back.empty());
  EXPECT_EQ(PixelsOf(1), moved_back);

  graphics.SetColour(3);
  // The ends are the limits of int16_t, so the width, 65535, does not fit in 16 bits. One full row
  // of 320 pixels must still come out.
  graphics.Line(-32768, 100, 32767, 100);
  EXPECT_EQ(PixelsOf(3).size(), 320u);
}

TEST_F(GraphicsTest, TheScreenGoesOutAfterASliceInWhichItChanged) {
  OpenScreen();
  graphics.PutPixel(5, 7, 40);
  // Drawing alone does not reach the window; that waits for Idle.
  EXPECT_EQ(window.Shows, 0);
  machine.Idle();
  ASSERT_EQ(window.Shows, 1);
  // Colour 40 is (63, 0, 0) in the default palette, which the window gets as 0xFF0000.
  EXPECT_EQ(window.PixelAt(5, 7), 0xFF0000u);
  EXPECT_EQ(window.PixelAt(6, 7), 0x000000u);
  machine.Idle();
  EXPECT_EQ(window.Shows, 1) << "nothing changed";
  graphics.PutPixel(0, 0, 15);
  machine.Idle();
  EXPECT_EQ(window.Shows, 2);
  EXPECT_EQ(window.PixelAt(0, 0), 0xFFFFFFu);
}

TEST_F(GraphicsTest, KeysTypedInTheWindowGoToTheKeyboardAndClosingItIsNoted) {
  OpenScreen();
  // Two keys in one slice, to see that both reach the callback, unchanged and in order.
  window.KeysToType = {0x1C0D, 0x3B00};
  machine.Idle();
  EXPECT_EQ(keys, (std::vector<uint16_t>{0x1C0D, 0x3B00}));
  EXPECT_FALSE(graphics.CloseAsked());
  window.CloseToAsk = true;
  machine.Idle();
  EXPECT_TRUE(graphics.CloseAsked());
}

TEST_F(GraphicsTest, ClosingShutsTheWindowOnceAndStopsShowing) {
  {
    // A second library on the same machine and window, with an empty key callback, in a block of
    // its own so that its destructor runs before the checks that follow.
    Graphics local(machine, window, {});
    local.InstallDriver("Screen", ModeZero);
    local.RegisterDriver(Screen256);
    local.Open(1, 0);
    EXPECT_TRUE(window.IsOpen);
  }
  EXPECT_FALSE(window.IsOpen) << "the library closes graphics at its end";
  EXPECT_EQ(window.Closes, 1);

  OpenScreen();
  graphics.Close();
  graphics.Close();
  // One close from the local library and one from here: the second Close() finds nothing open and
  // does not reach the window.
  EXPECT_EQ(window.Closes, 2);
  machine.Idle();
  // The screen was opened but closed before a slice passed, so not even its first black picture is
  // shown.
  EXPECT_EQ(window.Shows, 0);
}

}  // namespace
}  // namespace sonvexa
