/*
 * Formats the header's values and writes them at the place and in the colour that a Field gives.
 * Nothing is kept between calls, so a value is written whether or not it changed. A shorter text
 * would leave the tail of a longer one standing, hence the digit counts and trailing blanks.
 */
#include "players/common/playing_header.h"

#include <string>

#include "textui/windows.h"

namespace sonvexa::header {
namespace {

constexpr uint8_t MemoryLineAttr = 0x70;
constexpr uint8_t VolumeBarOffAttr = 0x27;
constexpr char BarChar = '\xDB';

}  // namespace

void ShowMemoryLine(VideoOutput& video, uint32_t total, uint32_t allocated, uint32_t free) {
  video.FastWriteAttr(1, 1, std::string(80, ' '), MemoryLineAttr);
  ScreenText line;
  // Shifting right by 10 turns bytes into kilobytes: 655360 becomes 640.
  line.Add("Mem: ").Number(total >> 10, 3).Add("k tot. - ").Number(allocated >> 10, 3);
  line.Add("k alloc. - ").Number(free >> 10, 3).Add("k free");
  video.FastWriteAttr(20, 1, line.View(), MemoryLineAttr);
}

// `lit` has to lie in 0 to 21; 5 lights columns 16 to 20 and leaves 21 to 36 in the other colour.
void DrawVolumeBar(VideoOutput& video, int lit) {
  video.FastWriteAttr(VolumeBar.X, VolumeBar.Y, ScreenText().Add(BarChar, static_cast<size_t>(lit)).View(),
                      VolumeBar.Attr);
  video.FastWriteAttr(static_cast<uint8_t>(VolumeBar.X + lit), VolumeBar.Y,
                      ScreenText().Add(BarChar, static_cast<size_t>(VolumeBarCells - lit)).View(),
                      VolumeBarOffAttr);
}

void WriteNumber(VideoOutput& video, const Field& field, uint32_t value, int digits) {
  video.FastWriteAttr(field.X, field.Y, ScreenText().Number(value, digits).View(), field.Attr);
}

void WriteText(VideoOutput& video, const Field& field, std::string_view text) {
  video.FastWriteAttr(field.X, field.Y, text, field.Attr);
}

void WriteOnOff(VideoOutput& video, const Field& field, bool on) {
  // The added blank wipes the last letter of an OFF when ON follows it.
  WriteText(video, field, ScreenText().Add(OnOffText[on ? 1 : 0]).Add(' ').View());
}

}  // namespace sonvexa::header
