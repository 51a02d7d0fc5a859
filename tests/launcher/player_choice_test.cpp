/*
 * Checks how a music file's extension, the configured mode and the device number become a child
 * program and its command tail. The tests fill a PlayerConfig or pass plain values, call the free
 * functions and compare the answers with literal text. Tables hold one case per row, and the path
 * or stored name printed on a failure tells which row broke.
 */
#include "launcher/player_choice.h"

#include <gtest/gtest.h>

#include "platform/archivers/member_name.h"

namespace sonvexa {
namespace {

struct ChoiceCase {
  uint8_t Mode;
  uint16_t Device;
  std::string_view Path;
  std::string_view Program;  // empty: nothing is started
  std::string_view Tail;
};

TEST(PlayerChoice, ProgramByExtensionModeAndDevice) {
  const ChoiceCase cases[] = {
      {player_mode::Classic, 1, "C:\\M\\A.MOD", "P:\\SXSCLASS.OVL", "C:\\M\\A.MOD"},
      {player_mode::Classic, 8, "C:\\M\\A.MOD", "P:\\SXPCLASS.OVL", "C:\\M\\A.MOD"},
      {player_mode::Classic, 8, "C:\\M\\a.rol", "P:\\SXPCLASS.OVL", "C:\\M\\a.rol"},
      {player_mode::Advanced, 1, "C:\\M\\A.S3M", "P:\\SXPADV.OVL", "C:\\M\\A.S3M"},
      {player_mode::Automatic, 12, "C:\\M\\A.WOW", "P:\\SXSCLASS.OVL", "C:\\M\\A.WOW"},
      {player_mode::Automatic, 8, "C:\\T\\a.s3m", "P:\\SXPADV.OVL", "C:\\T\\A.S3M"},
      {player_mode::Automatic, 8, "C:\\M\\A.OKT", "P:\\SXPCLASS.OVL", "C:\\M\\A.OKT"},
      // The selector offers .WOW in this mode; it goes where .OKT goes.
      {player_mode::Automatic, 8, "C:\\M\\A.WOW", "P:\\SXPCLASS.OVL", "C:\\M\\A.WOW"},
      {player_mode::Automatic, 8, "C:\\M\\A.XYZ", "", ""},
      {player_mode::Automatic, 8, "C:\\M\\A.VOC", "P:\\SXPFM.OVL", "C:\\M\\A.VOC"},
      {player_mode::Edit, 8, "C:\\M\\A.MOD", "TRAXWORK.EXE", "C:\\M\\A.MOD"},
      // A mode above 4 from an edited settings file is AUTOMATIC.
      {9, 8, "C:\\M\\A.MED", "P:\\SXPCLASS.OVL", "C:\\M\\A.MED"},
  };
  for (const ChoiceCase& c : cases) {
    PlayerConfig config;
    config.PlayerMode = c.Mode;
    config.DeviceNumber = c.Device;
    const ChildProgram child = ChoosePlayer(config, "P:\\", c.Path, "");
    // Streamed as a uint8_t the mode would print as a character, hence the int.
    EXPECT_EQ(child.Program, c.Program) << c.Path << " mode " << int{c.Mode};
    EXPECT_EQ(child.Tail, c.Tail) << c.Path;
  }
}

TEST(PlayerChoice, OutsideProgramTails) {
  PlayerConfig config;
  config.PlayerMode = player_mode::Dmp;
  config.DeviceNumber = 7;
  config.AdvancedRate = 22000;
  config.SbIrq = 7;
  config.SbDma = 1;
  config.LowQuality = true;
  EXPECT_EQ(ChoosePlayer(config, "P:\\", "C:\\A.MOD", "").Tail, "-s22000 -l -c1 -i7 -d1 C:\\A.MOD");
  // Device 18 gets no -c, -i or -d option. The text still ends in a space, so a path can follow
  // directly.
  config.DeviceNumber = 18;
  EXPECT_EQ(DmpOptions(config), "-s22000 -l ");

  config.LoopModule = true;
  // The mode is still Dmp, yet a .ROL file goes to MELOTRAK.COM, with the bank directory joined to
  // INSTRUM.BNK.
  const ChildProgram rol = ChoosePlayer(config, "P:\\", "C:\\SONG.ROL", "C:\\BANKS");
  EXPECT_EQ(rol.Program, "MELOTRAK.COM");
  EXPECT_TRUE(rol.SearchPath);
  EXPECT_EQ(rol.Tail, "C:\\SONG.ROL C:\\BANKS\\INSTRUM.BNK /Q1 /C0");
}

TEST(PlayerChoice, ModeListsAndNames) {
  // Six spaces pad DMP to nine characters, the width of AUTOMATIC, which is also the name given
  // for an unknown mode such as 200.
  EXPECT_EQ(ModeName(player_mode::Dmp), "      DMP");
  EXPECT_EQ(ModeName(200), "AUTOMATIC");
  EXPECT_EQ(ModeExtensions(7), ModeExtensions(player_mode::Automatic));
  EXPECT_TRUE(NormalExitCode(84));
  EXPECT_FALSE(NormalExitCode(2));
}

TEST(PlayerChoice, MemberNamesFromArchivesArePlain) {
  // For example, mods/space traveller 2.mod loses its directory, its space becomes an underscore,
  // the base is cut to eight characters and the letters become capitals: SPACE_TR.MOD.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"JIMMY.STM", "JIMMY.STM"},
      {"mods/space traveller 2.mod", "SPACE_TR.MOD"},
      {"..\\..\\AUTOEXEC.BAT", "AUTOEXEC.BAT"},
      {"C:SONG.MOD", "SONG.MOD"},
      {"*.*", "_._"},
      {"-x", "_X"},
      {"a\x1b[2Jb.mod", "A__2JB.MOD"},
      {"", "MEMBER"},
      {"../", "MEMBER"},
  };
  for (const auto& [stored, plain] : cases) EXPECT_EQ(PlainMemberName(stored), plain) << stored;
}

}  // namespace
}  // namespace sonvexa
