#include "launcher/launcher.h"

#include "platform/pc/video_bios.h"
#include "settings/config_file.h"
#include "toolbox/str_util.h"

namespace sonvexa {
namespace {

constexpr uint8_t DesktopAttr = 0x70;
constexpr uint8_t ShadeChar = 0xB2;
constexpr uint8_t WelcomeLines = 11;
constexpr uint8_t WelcomeWidth = 75;
constexpr KeyCode KeyAlt5 = KeyAlt1 + 4;

}  // namespace

ScreenLayout LayoutFor(std::string_view switch_text, bool vga) {
  if (vga && switch_text == "/28") return {28, 26, 12, rom_font::Font8x14, true};
  if (vga && switch_text == "/50") return {50, 48, 30, rom_font::Font8x8, true};
  // "/43" gives 43 rows on an EGA and on a VGA alike. The VGA shows 50 rows of the 8x8 font on its 400
  // scan lines, so it is first set to the EGA's 350.
  if (switch_text == "/43") return {43, 41, 30, rom_font::Font8x8, vga, static_cast<uint16_t>(vga ? 350 : 0)};
  return {};
}

Launcher::Launcher(Runtime& runtime)
    : rt_(runtime), units_(runtime), overlay_(runtime), mixer_(runtime.Machine) {}

void Launcher::Main() {
  units_.DosUtil.SaveExitProc();
  const size_t exit_depth = rt_.Exits.Depth();
  rt_.Exits.Add([this] { ExitProcedure(); });
  try {
    StartAndLoop();
  } catch (const ProgramEnd& end) {
    // The exit procedure needs the launcher's units, which are gone once Main is left, so it runs
    // here; not when the end took it out of the chain (the start-up's "missing overlay", a reload
    // that failed).
    if (rt_.Exits.Depth() <= exit_depth) throw;
    rt_.Exits.DropAfter(exit_depth);
    rt_.ExitCode = end.ExitCode;
    run_error_ = end.IsRunError;
    ExitProcedure();
  }
}

void Launcher::StartAndLoop() {
  TextUi& ui = units_.Ui;
  rt_.CheckBreak = false;
  // A player draws over the launcher's screen; any other child gets the plain terminal. Either way the
  // launcher's screen comes back whole with its next picture.
  rt_.Dos.BeforeChild = [this](bool suite_child) { rt_.LendTerminal(suite_child); };
  rt_.Dos.AfterChild = [this](bool suite_child) { rt_.TakeBackTerminal(suite_child); };

  const std::string screen_switch = rt_.ParamCount() >= 1 ? Cut(rt_.ParamStr(1), 80) : "";
  TempDir = AddBackslash(rt_.GetEnv("TMP"));
  ProgramDir = Cut(ExtractDir(rt_.ParamStr(0)), 69);
  const std::string overlay_path = ProgramDir + std::string(OverlayFileName);
  if (!units_.Files.FileExists(overlay_path)) units_.DosUtil.Fatal("missing overlay", 1);
  rt_.IoChecking = true;
  overlay_.Assign(overlay_path);
  overlay_.Reset();

  const bool vga = ui.Video.IsVga();
  if (vga) ui.Video.DisableBlink();
  Layout = LayoutFor(screen_switch, vga);
  if (Layout.ScanLines != 0) {
    rt_.Devices.Video.SetScanLines(Layout.ScanLines);
    rt_.Devices.Video.SetMode(video_mode::Text80);
    ui.Video.DisableBlink();  // which the mode set switched back
  }
  if (Layout.RomFont != 0) ui.Video.LoadRomFont(Layout.RomFont);
  ui.Selector.SelectorRows = Layout.SelectorRows;

  ui.Video.SetCursor(cursor_shape::Hidden);
  units_.Keys.MouseEnabled = false;

  ui.Frames.Colors = {};
  units_.Console.SetWindow(1, 1, 80, Layout.Rows);
  ui.Video.FillWindow(ShadeChar, 0x3F);
  ui.Video.WriteCharRun(1, 1, 80, ' ', DesktopAttr);
  ui.Video.WriteCharRun(1, Layout.Rows - 1, 80, ' ', DesktopAttr);
  ui.Video.WriteCharRun(1, Layout.Rows, 80, ' ', DesktopAttr);
  ShowWelcome();

  Config.LoopModule = Config.MonoMode = Config.SpatialSound = false;
  Config.PlayerMode = player_mode::Automatic;
  const std::vector<std::string> names = EngineDeviceNames();
  const std::vector<std::string_view> name_views(names.begin(), names.end());
  LoadConfig(rt_.Dos, ProgramDir, Config, name_views);
  StartDir = units_.DosUtil.GetCurrentDir();
  ui.Selector.KeepSelectorDir = true;
  units_.Memory.InitUpperHeapGroup();
  units_.Memory.AddUpperHeaps();
  DrawMenuBar();
  RegisterHotKeys();

  for (;;) {
    const KeyCode key = units_.Keys.ReadKeyCode();
    if (key == KeyF3) {
      PlayFiles();
    } else if (key == KeyF9) {
      SbProMixerPanel();
    } else if (key == KeyAltF) {
      FileMenu();
    } else if (key == KeyAltS) {
      SetupMenu();
    } else if (key == KeyAltD) {
      DevicesMenu();
    } else if (key >= KeyAlt1 && key <= KeyAlt5) {
      ui.Keys.CallKeyHandler(key, 0);
    } else if (key == KeyAltX || key == KeyEsc) {
      Exit();
    }
  }
}

std::vector<std::string> Launcher::EngineDeviceNames() const {
  std::vector<std::string> names;
  for (uint16_t n = 1; n <= units_.Output.DeviceCount(); ++n)
    names.push_back(units_.Output.DeviceByNumber(n)->GetName());
  return names;
}

void Launcher::RegisterHotKeys() {
  KeyHandlers& keys = units_.Ui.Keys;
  constexpr std::array<uint8_t, 5> Modes = {player_mode::Classic, player_mode::Advanced,
                                            player_mode::Automatic, player_mode::Dmp, player_mode::Edit};
  KeyCode key = KeyAlt1;
  for (const uint8_t mode : Modes) keys.SetKeyHandler(key++, [this, mode] { Config.PlayerMode = mode; });
  keys.SetKeyHandler(KeyAltX, [this] { Exit(); });
  EnableMenuKeys();
}

void Launcher::ReadOverlayLines(uint16_t count, std::vector<std::string>& lines) {
  for (uint16_t n = 0; n < count; ++n) {
    std::string line = overlay_.Eof() ? "" : overlay_.ReadLine(OverlayLineCapacity);
    lines.push_back(std::move(line));
  }
}

void Launcher::RestartOverlay() { overlay_.Reset(); }

void Launcher::DrawMenuBar() {
  uint32_t free_bytes = units_.Memory.AllHeaps.MemAvail();
  if (units_.Memory.EmsCheck()) free_bytes += units_.Memory.EmsFreeBytes();
  VideoOutput& video = units_.Ui.Video;
  video.FastWriteAttr(1, 1, std::string(70, ' '), DesktopAttr);
  video.FastWriteAttr(2, 1, " File     Setup     Devices", DesktopAttr);
  video.FastWriteAttr(50, 1, IntToStrZ(static_cast<int32_t>(free_bytes >> 10), 3) + "k free ", DesktopAttr);
}

void Launcher::ShowWelcome() {
  std::vector<std::string> skipped;
  ReadOverlayLines(43, skipped);
  std::vector<std::string> lines;
  ReadOverlayLines(WelcomeLines + 2, lines);
  TextUi& ui = units_.Ui;
  ui.Video.FastWriteAttr(3, Layout.Rows - 1, lines[WelcomeLines], DesktopAttr);
  ui.Video.FastWriteAttr(3, Layout.Rows, lines[WelcomeLines + 1], DesktopAttr);

  ui.Frames.SetWindowColors(0x2F, 0x2F, 0x2F, 7);
  ui.Frames.SetButtonColors(0x1F, 0xE0);
  // A box of kind 4 takes its width and its height less the frame and buttons: (3, 5)-(76, 19).
  ui.Frames.OpenKindWindow(3, 5, 73, 11, " Welcome! ", DoubleFrame, 2, 4, true);
  OwnedArray text(units_.Arrays, WelcomeLines, WelcomeWidth);
  for (uint8_t n = 0; n < WelcomeLines; ++n) units_.Arrays.ArrayPutStr(text.Array(), n + 1, 1, lines[n]);
  ui.Dialog.ShowTextWindow(text.Array(), WelcomeLines, 0);
  while (units_.Console.ReadKey() != KeyEnter) {
  }
  ui.Frames.CloseWindow();
}

void Launcher::ExitProcedure() {
  TextUi& ui = units_.Ui;
  ui.Frames.CloseAllWindows();
  ui.Video.EnableBlink();
  units_.Console.TextMode(3);
  if (run_error_) {
    const std::string line = "Fatal Error #" + IntToStr(rt_.ExitCode) + "!\r\n\x07\r\n";
    rt_.Dos.Write(Dos::StdOut, {reinterpret_cast<const uint8_t*>(line.data()), line.size()});
  }
  rt_.RunErrorPending = false;
  if (overlay_.IsOpen()) overlay_.Close();
  ui.Video.SetCursor(cursor_shape::Underline);
  units_.DosUtil.ChangeDir(StartDir);
  // A signal or the end of the input is no run-time error: the program ends with its code.
  if (!run_error_ && rt_.ExitCode != 0) {
    units_.DosUtil.RestoreExitProc();
    Halt(rt_.ExitCode);
  }
  units_.DosUtil.QuitProgram();
}

void Launcher::Exit() { ExitProcedure(); }

}  // namespace sonvexa
