// What the module players share around their play loops: the directories and the screen texts they
// start with, the height of their screen, the boxes that show a load and a fatal error, the colour
// zones of the lower area, the help pages, and the marker that tells the launcher that play ended with
// Esc.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "players/common/overlay_text.h"
#include "players/common/player_units.h"

namespace sonvexa {

constexpr std::string_view QuitMarkerName = "THEREISX.TMP";
constexpr size_t PlayerPathCapacity = 69;
constexpr size_t LineBufferCapacity = 80;

// The lower area's views.
namespace view_mode {
constexpr uint8_t ScorePage0 = 0;  // 0 to 3: score pages of four channels
constexpr uint8_t Nothing = 4;
constexpr uint8_t Channels = 5;
constexpr uint8_t SampleNames = 6;
}  // namespace view_mode

struct PlayerFrame {
  // Bright backgrounds on a VGA, the temporary and program directories, and SONVEX.000, without which
  // the program ends with "missing overlay" and exit code 1.
  explicit PlayerFrame(PlayerUnits& units);

  PlayerUnits& Units;
  std::string TempDir;     // with a trailing backslash, or empty for the current directory
  std::string ProgramDir;  // with a trailing backslash
  std::unique_ptr<OverlayText> Overlay;
  // The last row of the lower area: the screen's rows less 2, but 25 on a 25-row screen.
  uint8_t LastRow = 25;
  uint8_t PanelRows = 15;  // rows of the lower area inside its frame, less one
  uint8_t ViewMode = view_mode::Channels;
  std::string ModulePath;

  // The first parameter, cut to 69 characters; `LastRow` from the screen.
  void TakeModulePath();

  // The red box that stands while a file loads.
  void OpenLoadingBox(std::string_view path);
  void CloseLoadingBox() { Units.Windows.CloseWindow(); }
  // " Fatal Error " with the text and ". Press <ESC>.", until Esc or its button.
  void FatalErrorBox(std::string_view text);

  // The marker in TempDir: made when play ended with Esc, removed in every other case.
  void SetQuitMarker(bool esc_ended);

  // Blanks rows 10 to LastRow - 1 in their colour zones.
  void BlankPanel();
  // Lines 1-14 (F1) or 15-28 (F2) of SONVEX.000 in the lower area; all 28 on a 50-row screen.
  void ShowHelpPage(bool second);
  // Lines 39 to 43, the labels of the header.
  void WriteHeaderLabels();
};

}  // namespace sonvexa
