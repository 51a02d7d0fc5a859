/*
 * Shows six mixer controls as pairs of bars and changes the selected one by key. Each pass of the
 * loop reads all levels back from the mixer, redraws the panel and then takes one key, so the bars
 * show what the card holds and not what was last sent. The only state kept between passes is the
 * selection and the key.
 */
#include "players/common/mixer_panel.h"

#include <array>

#include "toolbox/str_util.h"

namespace sonvexa {
namespace {

constexpr std::array<std::string_view, 6> MixerNames{"Mast", "Voic", " FM ", " CD ", "Micr", "Line"};
// Joined by OR with a control number from 1 to 6, these pick its left channel, its right channel
// or both.
constexpr uint8_t LeftSide = 0x40, RightSide = 0x80, BothSides = 0xC0;
constexpr uint8_t BarChar = 0xDB;

// BIOS key codes: the scan code in the high byte and the character in the low byte, which is 0 for
// the arrow keys.
constexpr uint16_t Esc = 0x011B, Left = 0x4B00, Right = 0x4D00, Up = 0x4800, Down = 0x5000;

// Controls 1 to 6 start at columns 18 to 58. The right bar stands 3 columns further on, under the
// last letter of the four-letter name.
constexpr uint8_t ControlColumn(int control) { return static_cast<uint8_t>(8 * control + 10); }

// The highest cell of a bar above its foot, and how many cells a level lights, by the screen's height.
struct BarGeometry {
  int Top;
  int (*Lit)(int level);
};
// Top counts from 0, so a bar has Top + 1 cells. The highest shown level, 14, lights 14 of 16
// cells, 28 of 32, or 7 of 8.
BarGeometry GeometryFor(uint8_t last_row) {
  if (last_row == 41) return {15, [](int v) { return v; }};
  if (last_row == 48) return {31, [](int v) { return static_cast<int>(static_cast<uint8_t>(v * 2)); }};
  return {7, [](int v) { return v / 2; }};
}

}  // namespace

void MixerPanel(PlayerFrame& frame, SbMixer& mixer, std::string_view version,
                const std::function<void()>& clear_panel) {
  VideoOutput& video = frame.Units.Video;
  clear_panel();
  video.FastWriteAttr(21, 11, "SoundBlaster Pro (v" + std::string(version) + ") Mixer Control", 0x1B);
  const BarGeometry bars = GeometryFor(frame.LastRow);
  const auto foot = static_cast<uint8_t>(frame.LastRow - 3);
  int selected = 1;
  for (uint16_t key = 0; key != Esc;) {
    for (int i = 1; i <= 6; ++i) {
      const uint8_t x = ControlColumn(i);
      video.FastWriteAttr(x, 13, MixerNames[i - 1], i == selected ? 0x70 : 0x1F);
      const auto control = static_cast<uint8_t>(i);
      // A level of 1 to 15 shows as 0 to 14; level 0 shows the same as level 1.
      const auto left = static_cast<uint8_t>(mixer.Get(control | LeftSide) - 1);
      const auto right = static_cast<uint8_t>(mixer.Get(control | RightSide) - 1);
      // Level 0 less 1 wraps to 255 in a uint8_t, and this test turns it back into 0.
      const int shown_left = left > 15 ? 0 : left;
      const int shown_right = right > 15 ? 0 : right;
      video.FastWriteAttr(static_cast<uint8_t>(x - 1), static_cast<uint8_t>(frame.LastRow - 1),
                          IntToStrZ(shown_left, 2), 0x1E);
      video.FastWriteAttr(static_cast<uint8_t>(x + 3), static_cast<uint8_t>(frame.LastRow - 1),
                          IntToStrZ(shown_right, 2), 0x1E);
      // Gives the controls 0x1A to 0x1F, a bar colour each on the same blue background.
      const auto attr = static_cast<uint8_t>(0x19 + i);
      for (int j = 0; j <= bars.Top; ++j) {
        const auto y = static_cast<uint8_t>(foot - j);
        const auto cell = [&](int level) {
          return std::string(1, j < bars.Lit(level) ? static_cast<char>(BarChar) : ' ');
        };
        video.FastWriteAttr(x, y, cell(shown_left), attr);
        video.FastWriteAttr(static_cast<uint8_t>(x + 3), y, cell(shown_right), attr);
      }
    }
    key = frame.Units.Keys.BiosReadKey();
    const auto both = static_cast<uint8_t>(selected | BothSides);
    if (key == Left && selected > 1) --selected;
    if (key == Right && selected < 6) ++selected;
    if (key == Up) mixer.Set(both, static_cast<uint8_t>(mixer.Get(both) + 2));
    if (key == Down) mixer.Set(both, static_cast<uint8_t>(mixer.Get(both) - 3));
  }
  clear_panel();
}

}  // namespace sonvexa
