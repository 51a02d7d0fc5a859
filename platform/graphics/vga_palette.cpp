#include "platform/graphics/vga_palette.h"

namespace sonvexa {
namespace {

constexpr std::array<DacColour, 16> TextColours{{
    {0, 0, 0},
    {0, 0, 42},
    {0, 42, 0},
    {0, 42, 42},
    {42, 0, 0},
    {42, 0, 42},
    {42, 21, 0},
    {42, 42, 42},
    {21, 21, 21},
    {21, 21, 63},
    {21, 63, 21},
    {21, 63, 63},
    {63, 21, 21},
    {63, 21, 63},
    {63, 63, 21},
    {63, 63, 63},
}};

constexpr std::array<uint8_t, 16> Greys{0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};

// Each circle steps through five levels of its own, from the least of a channel to the most.
constexpr std::array<std::array<uint8_t, 5>, 9> CircleLevels{{
    {0, 16, 31, 47, 63},
    {31, 39, 47, 55, 63},
    {45, 49, 54, 58, 63},
    {0, 7, 14, 21, 28},
    {14, 17, 21, 24, 28},
    {20, 22, 24, 26, 28},
    {0, 4, 8, 12, 16},
    {8, 10, 12, 14, 16},
    {11, 12, 13, 15, 16},
}};

constexpr int HuesPerCircle = 24;
constexpr int StepsPerSixth = 4;

// The hue circle in level numbers 0 to 4: from blue one channel at a time rises or falls, through
// magenta, red, yellow, green and cyan, and back towards blue.
struct Levels {
  int R, G, B;
};

constexpr Levels Hue(int hue) {
  const int step = hue % StepsPerSixth;
  switch (hue / StepsPerSixth) {
    case 0: return {step, 0, 4};       // blue to magenta: red rises
    case 1: return {4, 0, 4 - step};   // magenta to red: blue falls
    case 2: return {4, step, 0};       // red to yellow: green rises
    case 3: return {4 - step, 4, 0};   // yellow to green: red falls
    case 4: return {0, 4, step};       // green to cyan: blue rises
    default: return {0, 4 - step, 4};  // cyan to blue: green falls
  }
}

}  // namespace

Palette DefaultVgaPalette() {
  Palette palette{};
  int at = 0;
  for (const DacColour& colour : TextColours) palette[at++] = colour;
  for (const uint8_t grey : Greys) palette[at++] = {grey, grey, grey};
  for (const auto& levels : CircleLevels) {
    for (int hue = 0; hue < HuesPerCircle; ++hue) {
      const Levels l = Hue(hue);
      palette[at++] = {levels[l.R], levels[l.G], levels[l.B]};
    }
  }
  return palette;  // the last eight stay black
}

}  // namespace sonvexa
