/*
 * Checks how a DOS path is split into parts and how a partial name is made whole. Split works on
 * the text alone, while ExpandPath also needs the DOS system for the current drive and directory.
 */
#include "platform/runtime/paths.h"

#include <gmock/gmock.h>

#include "tests/support/dos_on_temp_dir.h"

namespace sonvexa {
namespace {

// The extension starts at the first dot of the file name, so SONG.TAR.MOD gives ".TAR". The name
// is cut to 8 characters and the extension to 4 with its dot; a drive or a closing backslash
// belongs to the directory.
TEST(SplitTest, TakesDirectoryNameAndExtension) {
  struct Case {
    std::string_view Path, Dir, Name, Ext;
  };
  for (const Case& c : std::vector<Case>{
           {"C:\\MODS\\SONG.TAR.MOD", "C:\\MODS\\", "SONG", ".TAR"},
           {"C:\\MODS\\SONG.MOD", "C:\\MODS\\", "SONG", ".MOD"},
           {"SONG.MOD", "", "SONG", ".MOD"},
           {"A:SONG.MOD", "A:", "SONG", ".MOD"},
           {"C:\\X\\LONGFILENAME.MODULE", "C:\\X\\", "LONGFILE", ".MOD"},
           {"C:\\X\\NODOT", "C:\\X\\", "NODOT", ""},
           {"C:\\X\\", "C:\\X\\", "", ""},
       }) {
    const SplitPath split = Split(c.Path);
    EXPECT_EQ(split.Dir, c.Dir) << c.Path;
    EXPECT_EQ(split.Name, c.Name) << c.Path;
    EXPECT_EQ(split.Ext, c.Ext) << c.Path;
  }
  // The directory would be 71 characters with its backslash and is cut to 67.
  EXPECT_EQ(Split(std::string(70, 'D') + "\\F.X").Dir.size(), 67U);
}

TEST(ExpandPathTest, MakesANameWholeAgainstTheCurrentDirectory) {
  test::DosOnTempDir dos;
  std::filesystem::create_directories(dos.Dir / "mods" / "new");
  // Drives count from 0 for A:, so 3 is D:. It must be set first, as the directory below names no
  // drive.
  ASSERT_EQ(dos.System.SetCurrentDrive(3), DosError::None);
  ASSERT_EQ(dos.System.ChangeDirectory("\\MODS\\NEW"), DosError::None);
  struct Case {
    std::string_view Name, Full;
  };
  for (const Case& c : std::vector<Case>{
           {"song.mod", "D:\\MODS\\NEW\\SONG.MOD"},
           {"..\\song.mod", "D:\\MODS\\SONG.MOD"},
           {"\\x\\.\\y", "D:\\X\\Y"},
           {"C:\\", "C:\\"},
           {"c:tmp\\", "C:\\TMP\\"},
           {"..\\..\\..", "D:\\"},
           {"Long File Name.module", "D:\\MODS\\NEW\\LONG FILE NAME.MODULE"},
       }) {
    // Going up stops at the root, a closing backslash is kept, and long names are upper-cased but
    // not shortened to 8.3.
    EXPECT_EQ(ExpandPath(dos.System, c.Name), c.Full) << c.Name;
  }
  // Uncut, this would be 112 characters, 12 of them the current directory.
  EXPECT_EQ(ExpandPath(dos.System, std::string(100, 'A')).size(), MostPathLength);
}

}  // namespace
}  // namespace sonvexa
