/*
 * Supplies what the players' screens have in common: paths, the extent of the lower area, message
 * boxes, and the panel, help and header drawing. The constructor finds the overlay text beside the
 * program and ends the program without it; help pages and labels are then read from it by line
 * number. TakeModulePath sets LastRow, which BlankPanel and ShowHelpPage go by.
 */
#include "players/common/player_frame.h"

#include "platform/runtime/paths.h"
#include "toolbox/str_util.h"

namespace sonvexa {
namespace {

// The colour zones of the lower area: white, then green, yellow and red for the level bars.
struct Zone {
  uint8_t X, Width, Attr;
};
// The zones join without a gap from column 3 to 79: 3 + 33 = 36, 36 + 23 = 59, and so on. A
// changed width must move the zones after it.
constexpr std::array<Zone, 5> PanelZones{
    {{3, 33, 0x1F}, {36, 23, 0x1A}, {59, 5, 0x1E}, {64, 4, 0x1C}, {68, 12, 0x1F}}};

constexpr uint8_t HelpAttr = 0x1F;
constexpr uint8_t LabelAttr = 0x2F;
constexpr int HelpPageLines = 14;
constexpr int FirstLabelLine = 39;
constexpr int LabelLines = 5;

}  // namespace

PlayerFrame::PlayerFrame(PlayerUnits& units) : Units(units) {
  if (Units.Video.IsVga()) Units.Video.DisableBlink();
  TempDir = Cut(AddBackslash(Units.Rt.GetEnv("TMP")), PlayerPathCapacity);
  ProgramDir = Cut(ExtractDir(ExpandPath(Units.Rt.Dos, Units.Rt.ParamStr(0))), PlayerPathCapacity);
  const std::string overlay = AddBackslash(ProgramDir) + std::string(OverlayTextFile);
  if (!Units.Files.FileExists(overlay)) Units.DosUtil.Fatal("missing overlay", 1);
  Overlay = std::make_unique<OverlayText>(Units.Rt.Dos, overlay);
}

void PlayerFrame::TakeModulePath() {
  const int rows = Units.Video.WindowHeight();
  // A 25-row window would give 23 and is set to 25 instead; 43 rows give 41 and 50 rows give 48.
  // The help pages and the mixer panel test for these exact values.
  LastRow = static_cast<uint8_t>(rows - 2 == 23 ? 25 : rows - 2);
  PanelRows = static_cast<uint8_t>(LastRow - 10);
  ModulePath = Cut(Units.Rt.ParamStr(1), PlayerPathCapacity);
}

void PlayerFrame::OpenLoadingBox(std::string_view path) {
  Units.Windows.OpenColoredWindow(24, 14, 52, 16, "", DoubleFrame, 2, 3, 0x4F, 0x4F, 0x4F, 7, true);
  Units.Video.WriteStrAttr(2, 1, "Loading " + ExtractNameExt(path) + "...", Units.Console.TextAttribute);
}

void PlayerFrame::FatalErrorBox(std::string_view text) {
  Units.Windows.SetWindowColors(0x5F, 0x5F, 0x5F, 7);
  Units.Windows.SetButtonColors(7, 0x5F);
  Units.Dialogs.MessageBox(11, " Fatal Error ", std::string(text) + ". Press <ESC>.", 27, SingleFrame, true);
}

// The file's presence is the whole message. It is erased when the end was not by Esc, so a marker
// from an earlier run does not linger.
void PlayerFrame::SetQuitMarker(bool esc_ended) {
  const std::string marker = TempDir + std::string(QuitMarkerName);
  if (esc_ended) {
    // The handle stays open until the program ends, as DOS closes it then.
    Units.Files.DosCreate(marker);
  } else {
    Units.Files.DosErase(marker);
  }
}

void PlayerFrame::BlankPanel() {
  for (int y = 10; y <= LastRow - 1; ++y) {
    for (const Zone& zone : PanelZones) {
      Units.Video.FastWriteAttr(zone.X, static_cast<uint8_t>(y), std::string(zone.Width, ' '), zone.Attr);
    }
  }
}

void PlayerFrame::ShowHelpPage(bool second) {
  Overlay->Reset();
  int lines = HelpPageLines;
  if (LastRow == 48) {
    lines = 2 * HelpPageLines;
  } else if (second) {
    Overlay->Skip(HelpPageLines);
  }
  for (int i = 1; i <= lines; ++i) {
    Units.Video.FastWriteAttr(5, static_cast<uint8_t>(i + 10), Overlay->ReadLine(), HelpAttr);
  }
}

void PlayerFrame::WriteHeaderLabels() {
  Overlay->Reset();
  Overlay->Skip(FirstLabelLine - 1);
  for (int i = 0; i < LabelLines; ++i) {
    Units.Video.FastWriteAttr(3, static_cast<uint8_t>(3 + i), Overlay->ReadLine(), LabelAttr);
  }
}

}  // namespace sonvexa
