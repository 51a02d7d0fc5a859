/*
 * Chooses the program for a file and builds its command tail. ChoosePlayer looks at the extension
 * first, so ROL, CMF and VOC files go to their own players in every mode; after that the player
 * mode decides, and in AUTOMATIC the device and then the extension. The result is only a
 * description, which the launcher carries out. The tables of extensions and names share one index,
 * the mode number.
 */
#include "launcher/player_choice.h"

#include <array>

#include "toolbox/dos_util.h"
#include "toolbox/str_util.h"

namespace sonvexa {
namespace {

// Applied to the ROL and DMP tails, which put more than the path on the command line.
constexpr size_t MostTail = 255;

constexpr std::array<std::string_view, 5> ModeLists = {
    "ZIP LZH PAK ARC MOD WOW 8CM 6CM NST STM S3M OKT 669 P16 MED",
    "ZIP LZH PAK ARC MOD 8CM 6CM NST STM S3M AMF",
    "ZIP LZH PAK ARC MOD 8CM 6CM NST STM S3M AMF 669",
    "ZIP LZH PAK ARC MOD WOW 8CM 6CM NST STM S3M OKT 669 P16 MED AMF CMF ROL VOC",
    "MOD NST",
};
constexpr std::array<std::string_view, 5> ModeNames = {"  CLASSIC", " ADVANCED", "      DMP", "AUTOMATIC",
                                                       "     EDIT"};

// Devices 1 to 7 and 12 to 15 play sample by sample, which the small standard player does.
constexpr bool PerSampleDevice(uint8_t device) {
  return (device >= 1 && device <= 7) || (device >= 12 && device <= 15);
}

bool OneOf(std::string_view ext, std::initializer_list<std::string_view> list) {
  for (const std::string_view item : list) {
    if (ext == item) return true;
  }
  return false;
}

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = UpperChar(c);
  return upper;
}

}  // namespace

// A mode above 4 must not index the table; 7, for example, gets the AUTOMATIC list.
std::string_view ModeExtensions(uint8_t mode) { return ModeLists[mode <= 4 ? mode : player_mode::Automatic]; }

std::string_view ModeName(uint8_t mode) { return ModeNames[mode <= 4 ? mode : player_mode::Automatic]; }

std::string DmpOptions(const PlayerConfig& config) {
  // Each option ends in a blank, so the path can be joined on directly. Rate 22000, no loop, low
  // quality on, stereo and device 1 give "-s22000 -l -c10 ". The loop and quality options are
  // added when their settings are off.
  std::string options = "-s" + IntToStr(config.AdvancedRate) + " ";
  if (!config.LoopModule) options += "-l ";
  if (!config.LowQuality) options += "-q ";
  if (config.MonoMode) options += "-m ";
  const std::string irq_dma = "-i" + IntToStr(config.SbIrq) + " -d" + IntToStr(config.SbDma) + " ";
  switch (config.DeviceNumber) {
    case 1:
    case 2: options += "-c10 "; break;
    case 3: options += "-c6 "; break;
    case 4:
    case 5:
    case 6: options += "-c12 -p" + IntToStr(config.CovoxMonoPort) + " "; break;
    case 7: options += "-c1 " + irq_dma; break;
    case 8:
    case 9:
    case 10:
    case 11: options += "-c2 " + irq_dma; break;
    case 12: options += "-c3 "; break;
    case 13: options += "-c4 "; break;
    case 14: options += "-c5 "; break;
    case 15: options += "-c7 "; break;
    case 16: options += "-c8 "; break;
    case 17: options += "-c9 "; break;
    // Device 0 or one above 17 adds no -c option.
    default: break;
  }
  return options;
}

ChildProgram ChoosePlayer(const PlayerConfig& config, std::string_view program_dir, std::string_view path,
                          std::string_view bnk) {
  const std::string ext = ExtractExt(path);
  const std::string dir(program_dir);
  const uint8_t device = static_cast<uint8_t>(config.DeviceNumber & 0xFF);
  const std::string tail(path);
  if (ext == ".ROL") {
    // With BNK set to C:\BNK, the file SONG.ROL gives "SONG.ROL C:\BNK\INSTRUM.BNK /Q1".
    std::string rol = tail + " " + AddBackslash(bnk) + "INSTRUM.BNK /Q1";
    if (config.LoopModule) rol += " /C0";
    return {ChildKind::RolPlayer, "MELOTRAK.COM", true, Cut(rol, MostTail)};
  }
  if (ext == ".CMF" || ext == ".VOC") return {ChildKind::VoicePlayer, dir + "SXPFM.OVL", false, tail};

  switch (config.PlayerMode) {
    case player_mode::Classic:
      return {ChildKind::ModulePlayer, dir + (PerSampleDevice(device) ? "SXSCLASS.OVL" : "SXPCLASS.OVL"),
              false, tail};
    case player_mode::Advanced: return {ChildKind::ModulePlayer, dir + "SXPADV.OVL", false, tail};
    case player_mode::Dmp:
      return {ChildKind::ScreenProgram, "DMP.EXE", true, Cut(DmpOptions(config) + tail, MostTail)};
    case player_mode::Edit: return {ChildKind::ScreenProgram, "TRAXWORK.EXE", true, tail};
    default: break;
  }
  // AUTOMATIC, which a mode above 4 from an edited settings file also is.
  if (PerSampleDevice(device)) return {ChildKind::ModulePlayer, dir + "SXSCLASS.OVL", false, tail};
  // Only the returns below pass the path on in upper case; the earlier ones keep it as it was
  // given.
  const std::string upper = Upper(path);
  const std::string upper_ext = ExtractExt(upper);
  if (OneOf(upper_ext, {".MOD", ".AMF", ".NST", ".STM", ".S3M", ".8CM", ".6CM"}))
    return {ChildKind::ModulePlayer, dir + "SXPADV.OVL", false, upper};
  // The selector offers .WOW files in this mode, and the standard player reads them.
  if (OneOf(upper_ext, {".OKT", ".669", ".P16", ".MED", ".WOW"}))
    return {ChildKind::ModulePlayer, dir + "SXPCLASS.OVL", false, upper};
  // An extension in neither list gives kind None, for which LaunchPlayer returns without starting
  // anything.
  return {};
}

}  // namespace sonvexa
