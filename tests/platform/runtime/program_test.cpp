/*
 * Checks how a host program's start, made of its path, arguments, environment and working
 * directory, is turned into what a DOS program expects. Paths that exist on the host are given
 * names on a DOS drive, and the working directory becomes the current drive and directory.
 */
#include "platform/runtime/program.h"

#include <gmock/gmock.h>

#include "tests/support/dos_on_temp_dir.h"

namespace sonvexa {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::MatchesRegex;

TEST(ReadStartupTest, HostPathsThatComeInBecomeDosNames) {
  test::DosOnTempDir dos;
  dos.Dir.Write("My Music/Song One.mod", "x");
  dos.Dir.Write("suite/SXPCLASS.OVL", "x");
  dos.Dir.Write("bin/tool", "x");
  dos.Dir.Write("temp/.keep", "");
  // Eight levels of nine DOS characters each, "\\LEVEL~XY", are too deep.
  std::filesystem::path deep_path = dos.Dir.Path();
  // The space keeps each name from being a DOS name as it stands, so each level needs a short
  // alias.
  for (int level = 0; level < 8; ++level) deep_path /= "level " + std::to_string(level);
  std::filesystem::create_directories(deep_path);
  const std::string deep = deep_path.string();

  const StartupInfo startup =
      ReadStartup(dos.System, dos.Dir / "suite/SXPCLASS.OVL", {"Song One.mod", "/25", "-b2048"},
                  {"TMP=" + (dos.Dir / "temp").string(),
                   "PATH=/nowhere/at/all:" + deep + ":" + (dos.Dir / "bin").string(), "HOME=/home/me",
                   "SHELL=" + (dos.Dir / "bin/tool").string()},
                  dos.Dir / "My Music");

  EXPECT_EQ(startup.ProgramPath, "D:\\SUITE\\SXPCLASS.OVL");
  EXPECT_EQ(dos.System.CurrentDrive(), 3);
  // The pattern leaves the two characters after the tilde open, so the test does not depend on how
  // they are chosen.
  EXPECT_THAT(dos.System.CurrentDirectory(3).Value, MatchesRegex("\\\\MYMUS~[0-9A-Z]{2}"));
  ASSERT_EQ(startup.Parameters.size(), 3U);
  // A name relative to the working directory.
  EXPECT_THAT(startup.Parameters[0], MatchesRegex("D:\\\\MYMUS~[0-9A-Z]{2}\\\\SONGO~[0-9A-Z]{2}\\.MOD"));
  EXPECT_EQ(startup.Parameters[1], "/25");
  EXPECT_EQ(startup.Parameters[2], "-b2048");
  // The deep directory does lie on D:, so its absence from PATH below comes from its length and
  // not from a missing drive.
  EXPECT_EQ(dos.System.Drives().DriveOf(deep), 3);
  // PATH loses the directory that does not exist and the one too deep to name. HOME and SHELL keep
  // their host values, and COMSPEC is added from SHELL.
  EXPECT_THAT(startup.Environment,
              ElementsAre("TMP=D:\\TEMP", "PATH=D:\\BIN", "HOME=/home/me",
                          "SHELL=" + (dos.Dir / "bin/tool").string(), "COMSPEC=D:\\BIN\\TOOL"));
}

TEST(ReadStartupTest, WithoutTmpTheHostsTemporaryDirectoryServes) {
  test::DosOnTempDir dos;
  const StartupInfo startup = ReadStartup(dos.System, "", {}, {"TMPDIR=" + dos.Dir.Path().string()}, "/");
  EXPECT_THAT(startup.Environment, Contains("TMP=D:\\"));
}

}  // namespace
}  // namespace sonvexa
