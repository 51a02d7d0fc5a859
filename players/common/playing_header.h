// The header area of the module players' playing screen: where each value stands and in which
// colours, and the small writers that both players' status routines use. The writers build their texts
// in fixed buffers, since they run in interrupt context.
#pragma once

#include <cstdint>
#include <string_view>

#include "players/common/screen_text.h"
#include "textui/video_output.h"

namespace sonvexa::header {

struct Field {
  uint8_t X, Y, Attr;
};

constexpr Field Title{16, 3, 0x24};
constexpr Field Position{16, 4, 0x21};
constexpr Field Format{16, 5, 0x20};
constexpr Field Device{16, 6, 0x2B};
constexpr Field VolumeBar{16, 7, 0x2E};  // the lit cells; the rest in 27h
constexpr Field Percent{38, 7, 0x2E};
constexpr Field Speed{49, 3, 0x2A};
constexpr Field Tempo{49, 4, 0x25};
constexpr Field Rate{71, 3, 0x28};
constexpr Field FilterOn{71, 4, 0x24};
constexpr Field FilterOff{71, 5, 0x24};
constexpr Field OutputFilter{71, 6, 0x21};
constexpr Field Loop{71, 7, 0x20};
constexpr Field Stereo{72, 1, 0x70};

constexpr int VolumeBarCells = 21;

// Row 1: "Mem: " and the three figures in kilobytes, 3 digits each.
void ShowMemoryLine(VideoOutput& video, uint32_t total, uint32_t allocated, uint32_t free);
// `lit` of the 21 bar cells in the bar's colour, the rest grey.
void DrawVolumeBar(VideoOutput& video, int lit);
void WriteNumber(VideoOutput& video, const Field& field, uint32_t value, int digits);
void WriteText(VideoOutput& video, const Field& field, std::string_view text);
// "ON " or "OFF ".
void WriteOnOff(VideoOutput& video, const Field& field, bool on);

}  // namespace sonvexa::header
