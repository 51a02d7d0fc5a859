// The screens that set up the sound output for the players: the output-device chooser, the Sound
// Blaster settings, the SB Pro mixer panel and the panning panel.
#include <algorithm>
#include <cstdlib>

#include "launcher/launcher.h"
#include "toolbox/str_util.h"

namespace sonvexa {
namespace {

// Runs menus and key-driven panels that change the sound settings held in `Config`, except for the
// mixer panel, which writes its levels to the mixer itself. Code that probes hardware, in
// `ChooseDevice` and `MixerPort`, first copies `Config` into the shared `SoundOutput`, because
// detection works from the output's own settings. Chooser entries are numbered from 1, engine
// devices first and the names in `SoundCardNames` after them. `DeviceAvailable` and `ChooseDevice`
// both count on that order, and on `EngineDeviceCount` agreeing with the output's `DeviceCount()`.
constexpr uint8_t ChooserRows = EngineDeviceCount + SoundCardNames.size();
constexpr uint16_t HighestSbPort = 0x260;
constexpr uint16_t LowestSbPort = 0x210;

// BIOS key words of the panels.
namespace key {
// The high byte is the scan code and the low byte the character. Arrow keys have a low byte of 0,
// so the letter test in `PanningPanel` does not take them for letters.
constexpr uint16_t Esc = 0x011B;
constexpr uint16_t Left = 0x4B00;
constexpr uint16_t Right = 0x4D00;
constexpr uint16_t Up = 0x4800;
constexpr uint16_t Down = 0x5000;
}  // namespace key

bool OneOfDevices(uint16_t n, std::initializer_list<uint16_t> list) {
  return std::ranges::find(list, n) != list.end();
}

// Whether an entry of the chooser may be chosen in a mode; `detected` is the engine device's detection.
bool DeviceAvailable(uint8_t mode, uint16_t n, bool detected) {
  const bool card = n > EngineDeviceCount;
  // Card names start right after the engine devices: entry `EngineDeviceCount + 1` is index 0 of
  // the table.
  const std::string_view name = card ? SoundCardNames[n - EngineDeviceCount - 1] : "";
  switch (mode) {
    case player_mode::Classic: return card ? name == "SoundBlaster ASP 16" : detected;
    case player_mode::Advanced:
      // Offers the first four cards without any detection, but engine devices 7 and 8 only when
      // they were found.
      return card ? n <= EngineDeviceCount + 4 : detected && OneOfDevices(n, {7, 8});
    case player_mode::Dmp: return card || (detected && OneOfDevices(n, {1, 3, 4, 7, 8}));
    // Detection is not asked for here, which matches `ChooseDevice`: it skips the probing in this
    // mode and passes false.
    case player_mode::Edit: return n == 7;
    default: return !card && detected;
  }
}

}  // namespace

void Launcher::ChooseDevice() {
  TextUi& ui = units_.Ui;
  SoundOutput& output = units_.Output;
  OwnedArray items(units_.Arrays, ChooserRows, 50);
  // Detection looks where the settings say now: the dialogs change them in `Config`.
  output.ChangeSettings(DeviceSettingsOf(Config, output.Settings));
  for (uint16_t n = 1; n <= ChooserRows; ++n) {
    const bool card = n > output.DeviceCount();
    OutputDevice* device = card ? nullptr : output.DeviceByNumber(n);
    // The order of the tests matters: Edit mode stops before any hardware is probed, and the null
    // test keeps a card entry, which has no device object, from being called.
    const bool detected = Config.PlayerMode != player_mode::Edit && device != nullptr && device->Detect();
    const std::string name =
        card ? std::string(SoundCardNames[n - output.DeviceCount() - 1]) : device->GetName();
    ui.Menu.SetMenuItem(items.Array(), static_cast<uint8_t>(n), name,
                        !DeviceAvailable(Config.PlayerMode, n, detected));
  }
  ui.Frames.SetWindowColors(0x1E, 0x1C, 0x1E, 7);
  ui.Frames.SetMenuColors(0x70, 0x70, 0x17);
  ui.Frames.OpenKindWindow(42, 1, ui.Menu.MaxLabelWidth(items.Array(), ChooserRows), ChooserRows, "",
                           DoubleFrame, 2, 2, true);
  uint8_t selected = 1;
  const uint8_t result = ui.Menu.RunMenu(items.Array(), ChooserRows, selected);
  // A result outside the rows, such as leaving the menu without a choice, gives an empty text and
  // never indexes the array.
  const std::string chosen =
      result >= 1 && result <= ChooserRows ? units_.Arrays.ArrayGetStr(items.Array(), result, 1) : "";
  // A disabled entry carries `DisabledMark` as its first character, so picking one leaves the
  // settings as they were.
  if (!chosen.empty() && static_cast<uint8_t>(chosen[0]) != DisabledMark) {
    Config.DeviceName = Cut(chosen, MostDeviceNameLength);
    Config.DeviceNumber = result;
    // Only engine devices are selected in the output; a card entry is recorded in `Config` alone.
    if (result <= output.DeviceCount()) output.SelectDevice(output.FindDeviceByName(Config.DeviceName));
  }
  ui.Frames.CloseWindow();
  WriteConfig();
}

void Launcher::SbPortDialog() {
  TextUi& ui = units_.Ui;
  OwnedArray items(units_.Arrays, 3, 25);
  uint8_t selected = 1;
  // Each pass rebuilds the entries and reopens the window, so a changed value shows at once.
  // `selected` lives outside the loop and carries the menu position from one pass to the next.
  for (;;) {
    ui.Frames.SetWindowColors(0x1E, 0x1C, 0x1E, 7);
    ui.Frames.SetMenuColors(0x70, 0x70, 0x17);
    ui.Menu.SetMenuItem(items.Array(), 1, "I/O Port     " + units_.Numbers.WordToHex(Config.SbBasePort) + "h",
                        false);
    ui.Menu.SetMenuItem(items.Array(), 2, "Interrupt        " + IntToStr(Config.SbIrq), false);
    ui.Menu.SetMenuItem(items.Array(), 3, "DMA Channel      " + IntToStr(Config.SbDma), false);
    ui.Frames.OpenKindWindow(42, 6, ui.Menu.MaxLabelWidth(items.Array(), 3), 3, "", DoubleFrame, 2, 2, true);
    const uint8_t result = ui.Menu.RunMenu(items.Array(), 3, selected);
    if (result == 1) {
      // Noted before the addition, so that leaving the search setting leads to the lowest port
      // whatever the marker plus 0x10 comes to. Otherwise the port goes up by 0x10 and wraps:
      // 0x220 becomes 0x230, and 0x260 becomes 0x210.
      const bool searching = Config.SbBasePort == SearchSbPort;
      Config.SbBasePort = static_cast<uint16_t>(Config.SbBasePort + 0x10);
      if (searching || Config.SbBasePort > HighestSbPort) Config.SbBasePort = LowestSbPort;
    } else if (result == 2) {
      // Cycles through 0 to 7, with 7 going back to 0; the DMA channel below does the same over 0
      // to 3.
      Config.SbIrq = (Config.SbIrq + 1) % 8;
    } else if (result == 3) {
      Config.SbDma = (Config.SbDma + 1) % 4;
    } else if (result == MenuRight) {
      selected = 1;
    }
    ui.Frames.CloseWindow();
    if (result == 0 || result == MenuLeft) break;
  }
}

uint16_t Launcher::MixerPort() {
  // A port below the search marker is a real setting and is returned without probing.
  if (Config.SbBasePort < DeviceSettings::SearchSbPort) return Config.SbBasePort;
  SoundOutput& output = units_.Output;
  output.ChangeSettings(DeviceSettingsOf(Config, output.Settings));
  // The port found is read from the output's settings and not stored in `Config`, so the user's
  // wish for a search stays in force. When no card answers, the marker itself is returned.
  return output.Sb.DetectSbBase() ? output.Settings.SbBasePort : Config.SbBasePort;
}

void Launcher::SbProMixerPanel() {
  TextUi& ui = units_.Ui;
  mixer_.Init(1, MixerPort());
  ui.Frames.OpenColoredWindow(5, 7, 76, 21, " SoundBlaster Pro Mixer Control ", DoubleFrame, 2, 3, 0x7F, 0x7F,
                              0x7F, 7, true);
  for (uint8_t row = 10; row <= 17; ++row) ui.Video.FastWriteAttr(16, row, "_", 0x7F);
  ui.Video.FastWriteAttr(12, 10, "max", 0x7E);
  ui.Video.FastWriteAttr(12, 18, "min", 0x7E);
  // The order is fixed by the mixer's control numbers: index 0 is control 1, and adding `Left`,
  // `Right` or `Both` picks the side.
  constexpr std::array<std::string_view, 6> Labels = {"Mast", "Voic", " FM ", " CD ", "Micr", "Line"};
  uint8_t selected = 1;
  for (;;) {
    for (size_t n = 0; n < Labels.size(); ++n) {
      const auto control = static_cast<uint8_t>(n + 1);
      // Columns lie 8 apart, from 18 for control 1 to 58 for control 6, leaving room for two bars
      // 3 columns apart.
      const auto x = static_cast<uint8_t>(8 * control + 10);
      ui.Video.FastWriteAttr(x, 9, Labels[n], control == selected ? 0x4E : 0x7F);
      // A level that reads 0 (no mixer at the port) shows as 0 with no bar.
      const int left = std::max(mixer_.Get(control + sb_mixer::Left) - 1, 0);
      const int right = std::max(mixer_.Get(control + sb_mixer::Right) - 1, 0);
      ui.Video.FastWriteAttr(x - 1, 19, IntToStrZ(left, 2), 0x7E);
      ui.Video.FastWriteAttr(x + 3, 19, IntToStrZ(right, 2), 0x7E);
      // Bars grow upwards from row 17, one cell for every two steps of level: a level of 7 fills 3
      // cells, rows 17 to 15. Cells above the level are written as blanks, which erases a bar that
      // has become shorter.
      for (int k = 0; k <= 6; ++k) {
        const auto row = static_cast<uint8_t>(17 - k);
        const auto attr = static_cast<uint8_t>(control + 0x19);
        ui.Video.FastWriteAttr(x, row, k < left / 2 ? "\xDB" : " ", attr);
        ui.Video.FastWriteAttr(x + 3, row, k < right / 2 ? "\xDB" : " ", attr);
      }
    }
    const uint16_t word = units_.Keys.BiosReadKey();
    if (word == key::Esc) break;
    // Up and Down change both sides through one control number; the next pass reads the levels
    // back from the mixer, so the panel shows what it holds.
    const SbMixerControl both = selected + sb_mixer::Both;
    if (word == key::Left && selected > 1) --selected;
    if (word == key::Right && selected < Labels.size()) ++selected;
    if (word == key::Up) mixer_.Set(both, static_cast<uint8_t>(mixer_.Get(both) + 2));
    if (word == key::Down) mixer_.Set(both, static_cast<uint8_t>(mixer_.Get(both) - 3));
  }
  ui.Frames.CloseWindow();
}

void Launcher::PanningPanel() {
  TextUi& ui = units_.Ui;
  ui.Frames.OpenColoredWindow(1, 2, 80, 23, "", DoubleFrame, 2, 3, 0x1F, 0x1F, 0x1F, 7, false);
  ui.Video.FastWriteAttr(21, 3, "Advanced Mode Panning Control Panel v1.00", 0x1B);
  ui.Video.FastWriteAttr(9, 22, "left", 0x1F);
  ui.Video.FastWriteAttr(39, 22, "mid", 0x1F);
  ui.Video.FastWriteAttr(67, 22, "right", 0x1F);
  size_t selected = 0;
  for (;;) {
    for (size_t channel = 0; channel < ChannelCount; ++channel) {
      const int pan = int{Config.ChannelPans[channel]};
      const auto row = static_cast<uint8_t>(channel + 5);
      const uint8_t attr = channel == selected ? 0x16 : 0x1E;
      ui.Video.FastWriteAttr(6, row, IntToStrZ(static_cast<int32_t>(channel + 1), 2), 0x1A);
      ui.Video.FastWriteAttr(73, row, FormatReal(pan, 2, 0, '\0', '\0', 1), 0x1C);
      ui.Video.FastWriteAttr(40, row, "\xDB", 0x1F);
      // Both halves are cleared before the bars are drawn, since a bar may be shorter than on the
      // pass before.
      ui.Video.FastWriteAttr(9, row, std::string(31, ' '), attr);
      ui.Video.FastWriteAttr(41, row, std::string(31, ' '), attr);
      // A pan beyond -63..63, from an edited settings file, gets bars that end at the frame.
      const int left_bar = std::min(std::abs(pan / 4 - 16), 38);
      const int right_bar = std::min(pan / 4 + 16, 39);
      if (left_bar > 0)
        ui.Video.FastWriteAttr(static_cast<uint8_t>(40 - left_bar), row, std::string(left_bar, '\xDC'), attr);
      if (right_bar > 0) ui.Video.FastWriteAttr(41, row, std::string(right_bar, '\xDC'), attr);
    }
    const uint16_t word = units_.Keys.BiosReadKey();
    if (word == key::Esc) break;
    // Refers straight into `Config`, so each key takes effect there at once and Esc keeps the
    // changes. It is bound before Up or Down moves the selection.
    int8_t& pan = Config.ChannelPans[selected];
    // Steps of 3 from 0 end exactly on -63 and 63; the bounds of 61 let -60 move to -63 but stop a
    // step that would pass the limit.
    if (word == key::Left && pan > -61) pan = static_cast<int8_t>(pan - 3);
    if (word == key::Right && pan < 61) pan = static_cast<int8_t>(pan + 3);
    if (word == key::Up && selected > 0) --selected;
    if (word == key::Down && selected + 1 < ChannelCount) ++selected;
    const char letter = UpperChar(static_cast<char>(word & 0xFF));
    if (letter == 'L') pan = -63;
    if (letter == 'R') pan = 63;
    if (letter == 'M') pan = 0;
  }
  ui.Frames.CloseWindow();
}

}  // namespace sonvexa
