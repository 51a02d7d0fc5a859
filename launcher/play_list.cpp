// The play list: the file selector, then each tagged file through its player, pass after pass until
// the selector is left with Esc; and the DOS shell.
#include "launcher/launcher.h"
#include "toolbox/str_util.h"

namespace sonvexa {
namespace {

constexpr uint8_t AllColumns = selector_column::Size | selector_column::Date | selector_column::Time;
constexpr uint8_t ErrorColors = 0x5F;

}  // namespace

void Launcher::PlayFiles() {
  TextUi& ui = units_.Ui;
  ui.Keys.SetKeyHandler(KeyAltD, [this] { ChooseDevice(); });
  const std::string extensions(ModeExtensions(Config.PlayerMode));
  for (;;) {
    if (Layout.VgaLayout) ui.Video.DisableBlink();
    DrawMenuBar();
    ui.Frames.SetWindowColors(0x6F, 0x6F, 0x6F, 7);
    ui.Frames.SetMenuColors(0x70, 0x70, 0);
    ui.Frames.SetButtonColors(7, 0x6F);

    // The list lives in the launcher's own memory, which goes away and comes back around every child.
    OwnedArray play_list(units_.Arrays, PlayListRows, PlayPathWidth);
    uint16_t count = 0;
    KeyCode last_key = 0;
    ui.Selector.SelectFiles(play_list.Array(), count, extensions, 4, 5, DoubleHorizFrame, true, AllColumns,
                            last_key);
    // Only the rows in use stay; without room to keep them this pass plays nothing.
    units_.Arrays.ArrayResize(play_list.Array(), count, 1, 0);
    if (units_.Arrays.ArrayError) count = 0;
    if (last_key == KeyEsc) break;

    // A quit marker that an earlier pass or run left behind does not stop this one: the module players
    // make it anew when the user ends play with Esc.
    units_.Files.DosErase(TempDir + std::string(QuitMarkerName));
    bool stop = false;
    for (uint16_t row = 1; row <= count && !stop; ++row) {
      std::string path = Cut(units_.Arrays.ArrayGetStr(play_list.Array(), row, 1), 69);
      const std::string ext = ExtractExt(path);
      std::optional<ArchiveKind> archive;
      if (ext == ".LZH") archive = ArchiveKind::Lzh;
      if (ext == ".ZIP") archive = ArchiveKind::Zip;
      if (ext == ".PAK" || ext == ".ARC") archive = ArchiveKind::Arc;
      if (archive) path = ExtractArchiveMember(path, *archive);
      if (!path.empty()) LaunchPlayer(path);
      stop = units_.Files.FileExists(TempDir + std::string(QuitMarkerName));
      // Only the file that was unpacked goes: its name is plain, without a pattern character.
      if (archive && !path.empty()) units_.Files.DosErase(path);
    }
  }
  units_.Files.DosErase(TempDir + std::string(QuitMarkerName));
  ui.Keys.DisableKeyHandler(KeyAltD);
}

uint16_t Launcher::StartChild(const ChildProgram& child) {
  const std::string program = child.SearchPath ? FindProgram(child.Program) : child.Program;
  return units_.Swap.Run(program, child.Tail, TempDir + std::string(SwapFileName), swap_media::All);
}

void Launcher::LaunchPlayer(const std::string& path) {
  const ChildProgram child = ChoosePlayer(Config, ProgramDir, path, rt_.GetEnv("BNK"));
  if (child.Kind == ChildKind::None) return;
  TextUi& ui = units_.Ui;
  const bool small_window = child.Kind == ChildKind::RolPlayer || child.Kind == ChildKind::VoicePlayer;
  if (small_window) {
    ui.Frames.OpenColoredWindow(24, 14, 52, 16, "", DoubleFrame, 2, 3, 0x4F, 0x4F, 0x4F, 7, true);
    ui.Video.WriteAt(2, 1, "Playing " + ExtractNameExt(path) + "...");
  }
  std::vector<uint8_t> screen;
  if (child.Kind == ChildKind::ScreenProgram) screen = ui.Video.SaveScreenRect(1, 1, 80, Layout.Rows);
  uint16_t saved_out = 0;
  if (child.Kind == ChildKind::RolPlayer) {
    saved_out = units_.Files.DosDupHandle(Dos::StdOut);
    const DosResult<uint16_t> nul = rt_.Dos.Open("NUL", OpenAccess::Write);
    if (nul.Ok()) {
      units_.Files.DosForceDupHandle(nul.Value, Dos::StdOut);
      rt_.Dos.Close(nul.Value);
    }
  }

  const uint16_t result = StartChild(child);

  if (child.Kind == ChildKind::RolPlayer) {
    units_.Files.DosForceDupHandle(saved_out, Dos::StdOut);
    units_.Files.DosCloseHandle(saved_out);
  }
  if (small_window) ui.Frames.CloseWindow();
  if (!screen.empty()) ui.Video.RestoreScreenRect(1, 1, screen);
  ui.Video.DisableBlink();
  EvaluateResult(result);
}

void Launcher::FailureBox(std::string_view text) {
  TextUi& ui = units_.Ui;
  ui.Frames.SetWindowColors(ErrorColors, ErrorColors, ErrorColors, 7);
  ui.Frames.SetButtonColors(7, ErrorColors);
  ui.Dialog.MessageBox(static_cast<uint8_t>(Layout.BoxBaseRow - 10), " Fatal Error ", text, KeyEsc,
                       SingleFrame, true);
}

void Launcher::EvaluateResult(uint16_t result_word) {
  const uint8_t status = HighByte(result_word);
  const uint8_t code = LowByte(result_word);
  const std::string marker = TempDir + std::string(FailureMarkerName);
  if (status != swap_status::Ran) FailureBox("External File Not Found. Press <ESC>.");
  const bool failed =
      (status == swap_status::Ran && !NormalExitCode(code)) || units_.Files.FileExists(marker);
  if (!failed) return;
  uint8_t error = 0;
  units_.Files.DeleteOrdinaryFiles(marker, error);
  FailureBox("External Program Failure (" + IntToStrZ(result_word, 4) + "). Press <ESC>.");
}

void Launcher::DosShell() {
  TextUi& ui = units_.Ui;
  const std::vector<uint8_t> screen = ui.Video.SaveScreenRect(1, 1, 80, Layout.Rows);
  ui.Video.SetTextAttr(0, 7);
  units_.Console.Clear();
  ui.Video.SetCursor(cursor_shape::Underline);
  // The shell runs on the plain terminal, where this line stands above its prompt.
  rt_.Devices.Screen.EndFullScreen();
  constexpr std::string_view Hint = "Type EXIT to return to Sonvexa...\r\n";
  rt_.Dos.Write(Dos::StdOut, {reinterpret_cast<const uint8_t*>(Hint.data()), Hint.size()});
  units_.Swap.Run(rt_.GetEnv("COMSPEC"), "", TempDir + std::string(SwapFileName), swap_media::All);
  ui.Video.RestoreScreenRect(1, 1, screen);
  ui.Video.DisableBlink();
  ui.Video.SetCursor(cursor_shape::Hidden);
}

}  // namespace sonvexa
