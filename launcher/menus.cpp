// The File, Setup and Devices menus under the menu bar. Each rebuilds its entries from the screen texts
// after every choice, so that the values shown are current, and writes the settings when it closes.
#include <functional>

#include "launcher/launcher.h"
#include "settings/config_file.h"
#include "toolbox/num_conv.h"
#include "toolbox/str_util.h"

namespace sonvexa {
namespace {

constexpr uint8_t MenuWindowColors = 0xF0;
constexpr uint8_t OpenTitleAttr = 0x1F;
constexpr uint8_t ClosedTitleAttr = 0x70;
constexpr uint16_t HighestRate = 22000;
constexpr uint16_t LowestRate = 5000;
constexpr uint16_t RateStep = 500;

// A menu window of kind 2 takes the width and height of its entries; this one covers (x1, y1)-(x2, y2).
void OpenMenuWindow(Windows& windows, uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2) {
  // The kind window is opened by its inner size, not its far corner. For the File menu, (1,
  // 2)-(51, 10) gives 51 - 1 - 3 = 47 columns and 10 - 2 - 1 = 7 rows, one row for each of its
  // seven entries. A menu that gains an entry needs a larger Y2 as well as a larger Count.
  windows.SetWindowColors(MenuWindowColors, MenuWindowColors, MenuWindowColors, 7);
  windows.OpenKindWindow(x1, y1, x2 - x1 - 3, y2 - y1 - 1, "", DoubleFrame, 2, 2, true);
}

// Padding on the left to three characters makes a shorter word end in the same column as a longer
// one.
std::string YesNo(bool on) { return PadLeft(NoYesText[on ? 1 : 0], 3); }

}  // namespace

// Everything in which the three menus differ; RunPullDown supplies the behaviour they share. Entry
// numbers passed to the callbacks count from 1. Entry turns a screen text into the line shown,
// with the current setting added.
struct Launcher::MenuFrame {
  std::string_view Title;
  uint8_t TitleColumn;
  uint8_t X1, Y1, X2, Y2;
  uint8_t FirstLine;  // of the screen texts, from 1
  uint8_t Count;
  uint8_t Width;
  uint8_t DisabledColor;
  std::function<std::string(uint8_t entry, const std::string& line)> Entry;
  // May be empty, which means that no entry is ever disabled; RunPullDown tests for that before
  // each call.
  std::function<bool(uint8_t entry)> Disabled;
  // Carries out a choice; the window is open around it.
  std::function<void(uint8_t entry, const std::string& text)> Act;
};

// Binds the three menu keys again after RunPullDown has taken them away. It also puts DevicesMenu
// back on Alt-D, which PlayFiles borrows for ChooseDevice and then leaves disabled when it is run
// from the File menu.
void Launcher::EnableMenuKeys() {
  KeyHandlers& keys = units_.Ui.Keys;
  keys.SetKeyHandler(KeyAltS, [this] { SetupMenu(); });
  keys.SetKeyHandler(KeyAltF, [this] { FileMenu(); });
  keys.SetKeyHandler(KeyAltD, [this] { DevicesMenu(); });
}

void Launcher::WriteConfig() {
  // Writing the settings runs with I/O checking on: a failure is a run-time error.
  if (const uint16_t error = SaveConfig(rt_.Dos, ProgramDir, Config); error != 0) IoError(error);
}

// Runs one menu from opening to closing. Each turn of the loop reads the texts, fills the items,
// lets the user choose and hands the choice to Act, until RunMenu answers 0. Changes made by Act
// stay in Config and reach the disk only after the loop.
void Launcher::RunPullDown(const MenuFrame& frame) {
  TextUi& ui = units_.Ui;
  // With the handlers still active, a menu key pressed here would open a second pull-down inside
  // this one.
  for (const KeyCode key : {KeyAltD, KeyAltS, KeyAltF}) ui.Keys.DisableKeyHandler(key);
  ui.Video.FastWriteAttr(frame.TitleColumn, 1, frame.Title, OpenTitleAttr);
  // Lives as long as the call, so the items are freed on return, after the window that shows them
  // has been closed.
  OwnedArray items(units_.Arrays, frame.Count, frame.Width);
  OpenMenuWindow(ui.Frames, frame.X1, frame.Y1, frame.X2, frame.Y2);
  uint8_t selected = 1;
  for (;;) {
    RestartOverlay();
    std::vector<std::string> lines;
    ReadOverlayLines(frame.FirstLine - 1, lines);
    lines.clear();
    ReadOverlayLines(frame.Count, lines);
    for (uint8_t n = 1; n <= frame.Count; ++n) {
      ui.Menu.SetMenuItem(items.Array(), n, frame.Entry(n, lines[n - 1]),
                          frame.Disabled && frame.Disabled(n));
    }
    // Set again on every turn, because an action may have left other colors behind, as
    // CovoxPortInput does.
    ui.Frames.SetWindowColors(MenuWindowColors, MenuWindowColors, MenuWindowColors, 7);
    ui.Frames.SetMenuColors(0x2E, 0x1E, frame.DisabledColor);
    const uint8_t result = ui.Menu.RunMenu(items.Array(), frame.Count, selected);
    if (result == 0) break;
    // Left and right do not move to the neighbouring menu; they put the bar back on the first
    // entry.
    if (result == MenuLeft || result == MenuRight) {
      selected = 1;
      continue;
    }
    // Remembered before the action, so that the bar is still on the same entry when the menu is
    // drawn again. Choosing a disabled entry does nothing but redraw.
    selected = result;
    if (result <= frame.Count && !(frame.Disabled && frame.Disabled(result)))
      frame.Act(result, units_.Arrays.ArrayGetStr(items.Array(), result, 1));
  }
  // The window is closed and the title restored before the settings are written; the menu keys
  // come back last. The write happens even if nothing was changed.
  ui.Frames.CloseWindow();
  ui.Video.FastWriteAttr(frame.TitleColumn, 1, frame.Title, ClosedTitleAttr);
  WriteConfig();
  EnableMenuKeys();
}

void Launcher::FileMenu() {
  // Entries 5 and 6 close the menu window to free the screen, but RunPullDown goes on drawing in
  // it and closes it at the end, so they must open it again. The coordinates repeat X1 to Y2 below
  // and have to change with them.
  const auto reopen = [this] { OpenMenuWindow(units_.Ui.Frames, 1, 2, 51, 10); };
  RunPullDown({.Title = " File ",
               .TitleColumn = 2,
               .X1 = 1,
               .Y1 = 2,
               .X2 = 51,
               .Y2 = 10,
               .FirstLine = 59,
               .Count = 7,
               .Width = 60,
               .DisabledColor = 0xFF,
               .Entry =
                   [this](uint8_t entry, const std::string& line) {
                     if (entry == 3) return line + PadLeft(Config.DeviceName, 34);
                     if (entry == 4) return line + PadLeft(ModeName(Config.PlayerMode), 35);
                     return line;
                   },
               .Disabled = nullptr,
               .Act =
                   [this, reopen](uint8_t entry, const std::string&) {
                     switch (entry) {
                       case 1: PlayFiles(); break;
                       case 2: ModuleCatalogue(); break;
                       case 3: ChooseDevice(); break;
                       // The cast is applied before the remainder, so the modes go round from 0 to
                       // 4: mode 3 becomes 4, and 4 becomes 5 % 5 = 0.
                       case 4: Config.PlayerMode = static_cast<uint8_t>(Config.PlayerMode + 1) % 5; break;
                       case 5:
                         units_.Ui.Frames.CloseWindow();
                         RestartOverlay();
                         ShowWelcome();
                         reopen();
                         break;
                       case 6:
                         units_.Ui.Frames.CloseWindow();
                         DosShell();
                         reopen();
                         break;
                       case 7: Exit();
                       default: break;
                     }
                   }});
}

void Launcher::SetupMenu() {
  // The highest volume, which depends on the mode. It is worked out once for each opening, since
  // the mode is switched in the File menu and not here.
  const uint8_t limit = Config.PlayerMode == player_mode::Classic ? 255 : 63;
  // Entry and Act both ask this, so the rate that is shown and the rate that is stepped are chosen
  // alike.
  const auto advanced_rate = [this] {
    return Config.PlayerMode == player_mode::Advanced || Config.PlayerMode == player_mode::Dmp;
  };
  RunPullDown({.Title = " Setup ",
               .TitleColumn = 11,
               .X1 = 10,
               .Y1 = 2,
               .X2 = 54,
               .Y2 = 13,
               .FirstLine = 29,
               .Count = 10,
               .Width = 70,
               .DisabledColor = 0xF7,
               .Entry =
                   [this, advanced_rate](uint8_t entry, const std::string& line) {
                     switch (entry) {
                       case 1:
                         if (Config.PlayerMode == player_mode::Edit) return PadRight(line, 36);
                         return PadRight(line, 36) +
                                IntToStrZ(advanced_rate() ? Config.AdvancedRate : Config.ClassicRate, 5);
                       case 2: return PadRight(line, 38) + IntToStrZ(Config.MasterVolume, 3);
                       case 3: return PadRight(line, 38) + IntToStrZ(Config.FadeSpeed, 3);
                       case 4: return PadRight(line, 38) + YesNo(Config.LoopModule);
                       case 5: return PadRight(line, 38) + YesNo(Config.MonoMode);
                       case 6: return PadRight(line, 38) + YesNo(Config.SpatialSound);
                       case 7: return PadRight(line, 38) + YesNo(Config.LowQuality);
                       case 8: return PadRight(line, 38) + YesNo(Config.PanningOn);
                       default: return line;
                     }
                   },
               .Disabled =
                   [this](uint8_t entry) {
                     // Disabling also blocks the action, because RunPullDown asks again before
                     // calling Act. Entry 10, the reset, stays available in every mode.
                     switch (Config.PlayerMode) {
                       case player_mode::Classic: return entry == 8 || entry == 9;
                       case player_mode::Advanced: return entry == 6;
                       case player_mode::Dmp:
                         return entry == 2 || entry == 3 || entry == 6 || entry == 8 || entry == 9;
                       default: return false;
                     }
                   },
               .Act =
                   [this, limit, advanced_rate](uint8_t entry, const std::string&) {
                     uint16_t& rate = advanced_rate() ? Config.AdvancedRate : Config.ClassicRate;
                     switch (entry) {
                       case 1:
                         rate = static_cast<uint16_t>(rate + RateStep);
                         // Tested after the step, so HighestRate itself can be reached: 21500
                         // becomes 22000, and the next step gives 22500, which turns into 5000.
                         if (rate > HighestRate) rate = LowestRate;
                         break;
                       case 2:
                         // With a limit of 63, 60 becomes 64 and is set to 0. With 255 the test
                         // can never be true; there the cast does the wrapping, as 252 + 4 = 256
                         // becomes 0.
                         Config.MasterVolume = static_cast<uint8_t>(Config.MasterVolume + 4);
                         if (Config.MasterVolume > limit) Config.MasterVolume = 0;
                         break;
                       case 3:
                         Config.FadeSpeed = static_cast<uint16_t>(Config.FadeSpeed + 4);
                         // The top value is one above the volume's limit, and the wrap goes to 4,
                         // never 0. With a limit of 63, 60 becomes 64 and stays, and the next
                         // step, 68, becomes 4.
                         if (Config.FadeSpeed > limit + 1) Config.FadeSpeed = 4;
                         break;
                       case 4: Config.LoopModule = !Config.LoopModule; break;
                       case 5: Config.MonoMode = !Config.MonoMode; break;
                       case 6: Config.SpatialSound = !Config.SpatialSound; break;
                       case 7: Config.LowQuality = !Config.LowQuality; break;
                       case 8: Config.PanningOn = !Config.PanningOn; break;
                       case 9: PanningPanel(); break;
                       case 10:
                         // Resets only what this menu sets; the player mode, the output device and
                         // the ports keep their values.
                         Config.ClassicRate = 7500;
                         Config.AdvancedRate = 22000;
                         Config.MasterVolume = 64;
                         Config.FadeSpeed = 40;
                         Config.LoopModule = Config.MonoMode = Config.SpatialSound = Config.PanningOn = false;
                         Config.LowQuality = true;
                         // Channels alternate between the two ends: 0 gets -63, 1 gets 63, 2 gets
                         // -63 again.
                         for (size_t channel = 0; channel < ChannelCount; ++channel) {
                           Config.ChannelPans[channel] = channel % 2 == 0 ? -63 : 63;
                         }
                         break;
                       default: break;
                     }
                   }});
}

void Launcher::DevicesMenu() {
  RunPullDown({.Title = " Devices ",
               .TitleColumn = 21,
               .X1 = 20,
               .Y1 = 2,
               .X2 = 57,
               .Y2 = 7,
               .FirstLine = 66,
               .Count = 4,
               .Width = 50,
               .DisabledColor = 0xFF,
               .Entry =
                   [this](uint8_t entry, const std::string& line) {
                     // The width of 29 is shared with CovoxPortInput, which cuts the port out of
                     // the finished line at offset 29. Change both together.
                     if (entry == 1)
                       return PadRight(line, 29) + units_.Numbers.WordToHex(Config.CovoxLeftPort) + "h";
                     if (entry == 2)
                       return PadRight(line, 29) + units_.Numbers.WordToHex(Config.CovoxRightPort) + "h";
                     return line;
                   },
               .Disabled = nullptr,
               .Act =
                   [this](uint8_t entry, const std::string& text) {
                     if (entry <= 2) CovoxPortInput(entry, text);
                     if (entry == 3) SbPortDialog();
                     if (entry == 4) SbProMixerPanel();
                   }});
}

// Asks for one Covox port, starting from the value in the menu line. The box lies over the menu
// and moves with the entry: rows 4 to 6 for entry 1, rows 5 to 7 for entry 2.
void Launcher::CovoxPortInput(uint8_t entry, const std::string& text) {
  TextUi& ui = units_.Ui;
  ui.Frames.SetWindowColors(0x30, 0x30, 0x30, 7);
  ui.Frames.OpenKindWindow(25, entry + 3, 60, entry + 5, " " + StripHotMark(text).substr(0, 24), SingleFrame,
                           2, 3, true);
  // Takes the number with its "h" from behind the padded label; a line too short to hold one gives
  // an empty input field.
  const std::string shown = text.size() >= 30 ? text.substr(29) : "";
  std::string typed = ui.Editor.InputLine(8, shown);
  ui.Frames.CloseWindow();
  uint32_t value = 0;
  // A final H in either case selects hexadecimal, so "378h" loses its last letter and is read as
  // 0x378, which is 888. Without the letter the text goes to StrToInt. The test for empty must
  // come first, because back() needs at least one character.
  if (!typed.empty() && UpperChar(typed.back()) == 'H') {
    typed.pop_back();
    value = units_.Numbers.HexToNum(typed);
  } else {
    value = static_cast<uint32_t>(units_.Strings.StrToInt(typed));
  }
  (entry == 1 ? Config.CovoxLeftPort : Config.CovoxRightPort) = static_cast<uint16_t>(value & 0xFFFF);
  // The mono port follows the left one; DmpOptions passes it on for devices 4 to 6.
  Config.CovoxMonoPort = Config.CovoxLeftPort;
}

}  // namespace sonvexa
