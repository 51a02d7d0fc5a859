// The launcher: the suite's front end. Its start-up draws the desktop with the menu bar and the two
// status lines and shows the welcome box; its main loop reads keys and plays the files the user tags,
// each through the program that fits its extension and the player mode, with the launcher swapped out
// while the child runs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fileutil/archive_walk.h"
#include "launcher/launcher_units.h"
#include "launcher/player_choice.h"
#include "platform/runtime/text_file.h"
#include "settings/player_config.h"
#include "toolbox/sb_mixer.h"

namespace sonvexa {

constexpr std::string_view OverlayFileName = "SONVEX.000";
constexpr std::string_view SwapFileName = "SX000.SWP";
constexpr std::string_view QuitMarkerName = "THEREISX.TMP";
constexpr std::string_view FailureMarkerName = "EXTERROR.TMP";
constexpr uint16_t PlayListRows = 538;
constexpr uint8_t PlayPathWidth = 70;
constexpr size_t OverlayLineCapacity = 80;

// What the screen-height switch gives.
struct ScreenLayout {
  uint8_t Rows = 25;
  uint8_t BoxBaseRow = 25;
  uint8_t SelectorRows = 12;
  uint8_t RomFont = 0;  // int 10h AH=11h function, 0 for none
  bool VgaLayout = false;
  uint16_t ScanLines = 0;  // scan lines to select, with a mode set, before the font; 0 to keep them
};
// No switch, or one that the adapter cannot show, is "/25".
ScreenLayout LayoutFor(std::string_view switch_text, bool vga);

class Launcher {
 public:
  explicit Launcher(Runtime& runtime);

  void Main();
  [[noreturn]] void Exit();
  void DrawMenuBar();
  void ShowWelcome();
  void PlayFiles();
  void LaunchPlayer(const std::string& path);
  void DosShell();
  void FileMenu();
  void SetupMenu();
  void DevicesMenu();
  void ChooseDevice();
  void SbPortDialog();
  void SbProMixerPanel();
  // The configured card port, or the port the card answers at when the setting asks for a search.
  uint16_t MixerPort();
  void PanningPanel();
  // The member the user picks from an archive, unpacked into `TempDir`: its path, or empty.
  std::string ExtractArchiveMember(const std::string& archive, ArchiveKind kind);
  void ModuleCatalogue();
  // A program along PATH (the current directory first), then in `fallback_dir`; only one that the host
  // lets run counts. Empty when there is none.
  std::string FindProgram(std::string_view name, std::string_view fallback_dir = {});
  // Turns a result word into the failure box that it calls for, if any.
  void EvaluateResult(uint16_t result_word);

  std::string ProgramDir;
  std::string TempDir;
  std::string StartDir;
  ScreenLayout Layout;
  PlayerConfig Config;

 private:
  // Start-up and the main loop, which never ends by itself.
  void StartAndLoop();
  void ReadOverlayLines(uint16_t count, std::vector<std::string>& lines);
  void RestartOverlay();
  [[noreturn]] void ExitProcedure();
  void RegisterHotKeys();
  void FailureBox(std::string_view text);
  std::vector<std::string> EngineDeviceNames() const;
  uint16_t StartChild(const ChildProgram& child);
  // The frame that the three menus share: `build` fills the entries, `act` carries out a choice and
  // returns false to end the program's run of the menu.
  struct MenuFrame;
  void RunPullDown(const MenuFrame& frame);
  void EnableMenuKeys();
  void WriteConfig();
  void CovoxPortInput(uint8_t entry, const std::string& text);
  // Runs an archiver with the launcher in memory and its console output on NUL.
  void RunArchiver(const std::string& program, const std::string& tail, const std::string& member_name,
                   uint8_t window_row);

  Runtime& rt_;
  LauncherUnits units_;
  TextFile overlay_;
  SbMixer mixer_;
  bool run_error_ = false;  // the program ends with a run-time error
};

}  // namespace sonvexa
