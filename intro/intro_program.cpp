#include "intro/intro_program.h"

#include <deque>

#include "intro/sine_table.h"
#include "intro/stroke_text.h"
#include "intro/svga_drivers.h"
#include "platform/graphics/graphics.h"
#include "platform/runtime/random.h"

namespace sonvexa {
namespace {

constexpr int SeededPixels = 200;

constexpr uint16_t TitleFont = 11;  // HCIT
constexpr uint16_t LineFont = 2;    // LITT

struct Text {
  int16_t X, Y;
  uint8_t Colour;
  std::string_view Line;
};

constexpr Text Title{.X = 80, .Y = 165, .Colour = 15, .Line = "SONVEXA 2.00"};
constexpr Text Lines[]{
    {.X = 10, .Y = 38, .Colour = 12, .Line = "korvane presents..."},
    {.X = 10, .Y = 180, .Colour = 14, .Line = "The greatest music player for PC"},
    {.X = 10,
     .Y = 190,
     .Colour = 14,
     .Line = "Plays MOD, 6CM, 8CM, WOW, S3M, STM, 669, OKT, MED, P16, AMF, ROL, VOC, CMF"},
};

// The generator is never seeded, so these are the same pixels at every run.
void SeedPixels(Graphics& graphics) {
  RandomGenerator random;
  for (int i = 0; i < SeededPixels; ++i) {
    const auto x = static_cast<int16_t>(random.Random(Graphics::ScreenWidth));
    const auto y = static_cast<int16_t>(random.Random(Graphics::ScreenHeight));
    const auto colour = static_cast<uint8_t>(random.Random(Graphics::ScreenColours));
    graphics.PutPixel(x, y, colour);
  }
}

// 44 bars of five pixels in colours 20 to 63, from x = 50 to 269 and y = 50 to 150.
void DrawBars(Graphics& graphics) {
  int16_t x = 40;
  for (int colour = 20; colour <= 63; ++colour) {
    graphics.SetColour(static_cast<uint8_t>(colour));
    for (int16_t k = 0; k < 5; ++k) graphics.Line(x + 10 + k, 50, x + 10 + k, 150);
    x += 5;
  }
}

// Every colour in turn along the top; the last line stands at x = 320, past the edge.
void DrawStrip(Graphics& graphics) {
  for (int16_t i = 0; i <= Graphics::ScreenWidth; ++i) {
    graphics.SetColour(static_cast<uint8_t>(i % 256));
    graphics.Line(i, 1, i, 15);
  }
}

void DrawTexts(Graphics& graphics, StrokeText& text) {
  graphics.SetColour(Title.Colour);
  text.SetStrokeTextStyle(TitleFont, 45, text_vjust::Centre, 12, 12, text.FontPath, 0);
  text.StrokeOutTextXY(Title.X, Title.Y, Title.Line);
  text.SetStrokeTextStyle(LineFont, 0, text_vjust::Centre, 4, 8, text.FontPath, 0);
  for (const Text& line : Lines) {
    graphics.SetColour(line.Colour);
    text.StrokeOutTextXY(line.X, line.Y, line.Line);
  }
}

// One key from the window or the terminal, or the window closed. An extended key on the terminal ends
// the wait with its first byte; its second is not read.
void WaitForKey(Machine& pc, Graphics& graphics, IntroConsole& console, std::deque<uint16_t>& window_keys) {
  pc.IdleUntil([&] { return !window_keys.empty() || graphics.CloseAsked() || console.KeyPressed(); });
  if (window_keys.empty() && !graphics.CloseAsked()) console.ReadKey();
}

}  // namespace

std::string ProgramDirectory(std::string_view program_path) {
  const size_t end = program_path.find_last_of("\\:");
  if (end == std::string_view::npos) return {};
  std::string dir(program_path.substr(0, end + 1));
  if (dir.back() != '\\') dir += '\\';
  return dir;
}

void RunIntro(const IntroPlatform& platform) {
  // The units in their order of start-up; the graphics library closes graphics at every end.
  std::deque<uint16_t> window_keys;
  Graphics graphics(platform.Pc, platform.Window, [&](uint16_t key) { window_keys.push_back(key); });
  const SineTable sines;
  StrokeText text(graphics, platform.System, platform.Console);
  const SvgaDrivers drivers(graphics);

  text.OpenGraph(drivers.Svga256(), 0);
  text.FontPath = ProgramDirectory(platform.ProgramPath);
  SeedPixels(graphics);
  DrawBars(graphics);
  DrawStrip(graphics);
  DrawTexts(graphics, text);
  WaitForKey(platform.Pc, graphics, platform.Console, window_keys);

  graphics.Close();
  platform.Console.WriteLine(IntroBanner);
}

}  // namespace sonvexa
