/*
 * Runs FileUtil against real files in a temporary directory seen as drive D, checking the error
 * codes it returns and what is left on disk. The fixture sends DOS standard output to a file
 * there, so console messages can be read back through Output. Copy, move, delete and rename report
 * through error_, which the tests reuse from call to call, while the handle calls return their
 * result directly. Most tests look at the source as well as the target, since a failed move must
 * not lose the file.
 */
#include "fileutil/file_util.h"

#include <gmock/gmock.h>

#include <filesystem>

#include "tests/support/dos_on_temp_dir.h"

namespace sonvexa {
namespace {

class FileUtilTest : public testing::Test, protected test::DosOnTempDir {
 protected:
  // The duplicate keeps STDOUT.TXT open as standard output after the first handle is closed.
  // Drives count from 0 here, so 3 is D and names without a drive resolve there.
  FileUtilTest() {
    const uint16_t out = System.Create("D:\\STDOUT.TXT").Value;
    System.ForceDuplicate(out, Dos::StdOut);
    System.Close(out);
    System.SetCurrentDrive(3);
  }
  std::string Output() { return Dir.Read("STDOUT.TXT"); }

  // Each of these takes the ones above it, so their order has to stay.
  sonvexa::Host host_ = Host.Interfaces();
  Runtime run_{host_, Pc, System, {.ProgramPath = "D:\\SXPCLASS.OVL"}};
  DosUtil dos_util_{run_};
  FileUtil files_{run_, dos_util_};
  uint8_t error_ = 99;
};

// The width is a minimum: 7 becomes 07, but 1994 keeps its four digits in a field of 2.
TEST(NumberTextTest, ZeroPaddingNeverCuts) {
  EXPECT_EQ(ZeroPadNumber(7, 2), "07");
  EXPECT_EQ(ZeroPadNumber(1994, 2), "1994");
  EXPECT_EQ(ZeroPadNumber(123, 0), "123");
  EXPECT_EQ(CharStr(3, '-'), "---");
}

TEST_F(FileUtilTest, EntryTextsAndExistence) {
  Dir.Write("SONG.MOD", "12345");
  std::filesystem::create_directory(Dir / "MODS");
  const DosResult<uint16_t> file = System.Open("D:\\SONG.MOD", OpenAccess::Read);
  // Packed DOS fields: the year counts from 1980, so 14 is 1994, and the low five bits of the
  // time, here 0, hold the seconds in twos.
  System.SetFileTime(file.Value, {.Date = (14 << 9) | (3 << 5) | 7, .Time = (9 << 11) | (5 << 5)});
  System.Close(file.Value);

  EXPECT_EQ(files_.FileTimeText("D:\\SONG.MOD"), "09:05:00");
  EXPECT_EQ(files_.FileDateText("D:\\SONG.MOD"), "07/03/1994");
  EXPECT_EQ(files_.FileSizeText("SONG.MOD"), "5");
  // A directory gives a text instead of a size, while FileSizeOf gives 0 for it. A missing file
  // gives an empty text, which tells it from an empty file.
  EXPECT_EQ(files_.FileSizeText("D:\\MODS"), "<DIR>");
  EXPECT_EQ(files_.FileSizeText("D:\\NONE.MOD"), "");
  EXPECT_EQ(files_.FileTimeText("D:\\NONE.MOD"), "");
  EXPECT_EQ(files_.FileSizeOf("D:\\SONG.MOD"), 5U);
  EXPECT_EQ(files_.FileSizeOf("D:\\MODS"), 0U);
  EXPECT_TRUE(files_.FileExists("SONG.MOD"));
  EXPECT_FALSE(files_.FileExists("D:\\NONE.MOD"));
}

TEST_F(FileUtilTest, DeleteOrdinaryStopsAtAReadOnlyFileAndLeavesHiddenOnes) {
  Dir.Write("A.MOD", "a");
  Dir.Write("B.MOD", "b");
  Dir.Write("C.MOD", "c");
  System.SetAttributes("D:\\B.MOD", 0x01);
  // The files go in turn until one fails: A is deleted, read-only B gives 5, and C is not reached.
  files_.DeleteOrdinaryFiles("D:\\*.MOD", error_);
  EXPECT_EQ(error_, 5);
  EXPECT_FALSE(Dir.Has("A.MOD"));
  EXPECT_TRUE(Dir.Has("B.MOD"));
  EXPECT_TRUE(Dir.Has("C.MOD"));

  files_.DeleteFiles("D:\\*.MOD", error_, delete_mode::All);
  EXPECT_EQ(error_, 0);
  EXPECT_FALSE(Dir.Has("B.MOD"));
  // Nothing matches any more, and that counts as an error.
  files_.DeleteFiles("D:\\*.MOD", error_, delete_mode::All);
  EXPECT_NE(error_, 0);
  error_ = 42;
  // With mode 3 nothing is deleted and the error variable is not even written.
  files_.DeleteFiles("D:\\*.*", error_, 3);
  EXPECT_EQ(error_, 42);
  EXPECT_TRUE(Dir.Has("STDOUT.TXT"));
}

TEST_F(FileUtilTest, CopyOntoItselfUnderAnySpellingLeavesTheFile) {
  Dir.Write("MODS/SONG.MOD", "music");
  for (const std::string_view target :
       {"D:\\MODS\\SONG.MOD", "d:\\mods\\song.mod", "D:\\MODS\\..\\MODS\\SONG.MOD", "MODS\\SONG.MOD"}) {
    for (const uint8_t move : {0, 1}) {
      error_ = 0;
      // Creating the target would empty the source before it was read, and a move would then
      // delete it. The check has to compare the files themselves, since case, "..", a missing
      // drive or a second drive letter all change the text.
      files_.CopyFile("D:\\MODS\\SONG.MOD", target, error_, move);
      EXPECT_EQ(error_, 5) << target;
      EXPECT_EQ(Dir.Read("MODS/SONG.MOD"), "music") << target;
    }
  }
  // A drive of its own for the same directory is one more spelling.
  System.Drives().Add(4, (Dir / "MODS").string());
  files_.CopyFile("D:\\MODS\\SONG.MOD", "E:\\SONG.MOD", error_, 1);
  EXPECT_EQ(error_, 5);
  EXPECT_EQ(Dir.Read("MODS/SONG.MOD"), "music");
}

TEST_F(FileUtilTest, CopyAndMoveCarryTheWholeFile) {
  std::string big(12'000, 'x');
  // A different last byte makes a lost or repeated tail show up.
  big[11'999] = 'E';
  Dir.Write("BIG.MOD", big);
  files_.CopyFile("D:\\BIG.MOD", "D:\\COPY.MOD", error_, 0);
  EXPECT_EQ(error_, 0);
  EXPECT_EQ(Dir.Read("COPY.MOD"), big);
  files_.CopyFile("D:\\COPY.MOD", "D:\\MOVED.MOD", error_, 1);
  EXPECT_EQ(error_, 0);
  EXPECT_FALSE(Dir.Has("COPY.MOD"));
  EXPECT_EQ(Dir.Read("MOVED.MOD"), big);

  files_.CopyFile("D:\\NONE.MOD", "D:\\X.MOD", error_, 0);
  EXPECT_EQ(error_, 2);
  // The move fails with 3, path not found, before the source is deleted.
  files_.CopyFile("D:\\BIG.MOD", "D:\\NODIR\\X.MOD", error_, 1);
  EXPECT_EQ(error_, 3);
  EXPECT_TRUE(Dir.Has("BIG.MOD"));
}

TEST_F(FileUtilTest, CopyGivesTheSourcesAttributesToTheFileItReplaces) {
  Dir.Write("LOCKED.MOD", "locked");
  Dir.Write("OLD.MOD", "old");
  Dir.Write("PLAIN.MOD", "plain");
  System.SetAttributes("D:\\LOCKED.MOD", 0x01);
  // The target becomes read-only before it is opened for writing, which then fails with 5 and
  // leaves the old contents under the new attribute.
  files_.CopyFile("D:\\LOCKED.MOD", "D:\\OLD.MOD", error_, 0);
  EXPECT_EQ(error_, 5);
  EXPECT_EQ(Dir.Read("OLD.MOD"), "old");
  EXPECT_EQ(System.Attributes("D:\\OLD.MOD").Value & 0x01, 0x01);
  // A plain source makes a read-only file it replaces plain again.
  files_.CopyFile("D:\\PLAIN.MOD", "D:\\OLD.MOD", error_, 0);
  EXPECT_EQ(error_, 0);
  EXPECT_EQ(Dir.Read("OLD.MOD"), "plain");
}

TEST_F(FileUtilTest, ShortWriteGives101AndKeepsTheSource) {
  Dir.Write("SONG.MOD", std::string(7000, 's'));
  // A device that takes only part of what it is given stands in for a full disk.
  class FullDisk final : public CharDevice {
   public:
    DosError Write(std::span<const uint8_t> bytes, size_t& done) override {
      // Takes half without reporting an error, so the short count alone must lead to 101.
      done = bytes.size() / 2;
      return DosError::None;
    }
  } full;
  System.AddDevice("FULL", full);
  files_.CopyFile("D:\\SONG.MOD", "FULL", error_, 1);
  EXPECT_EQ(error_, 101);
  EXPECT_TRUE(Dir.Has("SONG.MOD"));
  // The device is a local that is destroyed before System, so it has to be taken out first.
  System.RemoveDevice("FULL");
}

TEST_F(FileUtilTest, CopyFilesByMask) {
  Dir.Write("A.MOD", "a");
  Dir.Write("B.MOD", "b");
  std::filesystem::create_directory(Dir / "OUT");
  files_.CopyFiles("D:\\*.MOD", "D:\\OUT\\", error_, 0);
  EXPECT_EQ(error_, 0);
  EXPECT_EQ(Dir.Read("OUT/A.MOD"), "a");
  EXPECT_EQ(Dir.Read("OUT/B.MOD"), "b");

  // Two matches cannot go into one file name: this is refused with 5 before anything is moved.
  // With a single match, below, the same target works as a rename.
  files_.CopyFiles("D:\\*.MOD", "D:\\ONE.MOD", error_, 1);
  EXPECT_EQ(error_, 5);
  EXPECT_TRUE(Dir.Has("A.MOD"));
  EXPECT_TRUE(Dir.Has("B.MOD"));
  EXPECT_FALSE(Dir.Has("ONE.MOD"));

  files_.CopyFiles("D:\\A.MOD", "D:\\ONE.MOD", error_, 1);
  EXPECT_EQ(error_, 0);
  EXPECT_EQ(Dir.Read("ONE.MOD"), "a");
  EXPECT_FALSE(Dir.Has("A.MOD"));

  files_.CopyFiles("D:\\*.XYZ", "D:\\OUT\\", error_, 0);
  EXPECT_NE(error_, 0);
}

TEST_F(FileUtilTest, NamesInTheDeepestDirectoryAreNotCut) {
  // Seven levels make the longest directory DOS takes; a full name there runs to 78 characters.
  std::filesystem::path deep = Dir.Path();
  std::string dos_dir = "D:\\";
  for (int level = 0; level < 7; ++level) {
    deep /= "DIRECTRY";
    dos_dir += "DIRECTRY\\";
  }
  std::filesystem::create_directories(deep);
  Dir.Write("LONGNAME.MOD", "x");

  files_.CopyFiles("D:\\LONGNAME.MOD", dos_dir, error_, 0);
  EXPECT_EQ(error_, 0);
  EXPECT_TRUE(std::filesystem::exists(deep / "LONGNAME.MOD"));

  // "D:\" and seven times 9 characters make 66, and a 12-character name brings it to 78, within
  // the 79 that DosName holds.
  const uint16_t marker = files_.DosCreate(dos_dir + "THEREISX.TMP");
  ASSERT_NE(marker, FailedHandle);
  files_.DosCloseHandle(marker);
  EXPECT_TRUE(std::filesystem::exists(deep / "THEREISX.TMP"));
  files_.DosErase(dos_dir + "THEREISX.TMP");
  EXPECT_FALSE(std::filesystem::exists(deep / "THEREISX.TMP"));

  // A name cut short would have left a stray file here or one level up, so both directories must
  // hold exactly one entry.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(deep), {}), 1);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(deep.parent_path()), {}), 1);
}

TEST_F(FileUtilTest, RenameReportsDosErrors) {
  Dir.Write("A.MOD", "a");
  Dir.Write("B.MOD", "b");
  files_.RenameFile("D:\\A.MOD", "D:\\B.MOD", error_);
  EXPECT_EQ(error_, 5);
  // Works only because the refused rename left A.MOD in place.
  files_.RenameFile("D:\\A.MOD", "D:\\C.MOD", error_);
  EXPECT_EQ(error_, 0);
  EXPECT_EQ(Dir.Read("C.MOD"), "a");
}

TEST_F(FileUtilTest, CreateReportsItsFailureOnTheConsole) {
  // A name of blanks and tabs alone turns into the Nul device, so creating it gives a usable
  // handle and no file.
  files_.SetDosName("  \t ");
  EXPECT_EQ(files_.DosName, "Nul");
  const uint16_t nul = files_.DosCreate("   ");
  EXPECT_NE(nul, FailedHandle);
  EXPECT_TRUE(System.IsDevice(nul));
  files_.DosCloseHandle(nul);

  Dir.Write("LOCKED.MOD", "x");
  System.SetAttributes("D:\\LOCKED.MOD", 0x01);
  EXPECT_EQ(files_.DosCreate("D:\\LOCKED.MOD  "), FailedHandle);
  EXPECT_EQ(files_.DosCreate("D:\\NODIR\\X.MOD"), FailedHandle);
  Dir.Write("HERE.MOD", "x");
  // Trailing blanks are gone from the reported name, and the successful Nul create above printed
  // nothing.
  EXPECT_EQ(Output(),
            " DOS error [access denied] on file [D:\\LOCKED.MOD] \n"
            " DOS error [dir not found] on file [D:\\NODIR\\X.MOD] \n");
  EXPECT_EQ(Dir.Read("LOCKED.MOD"), "x");

  files_.SetDosName(std::string(90, 'N'));
  EXPECT_EQ(files_.DosName.size(), 79U);

  files_.DosErase("D:\\HERE.MOD");
  files_.DosErase("D:\\HERE.MOD");
  EXPECT_FALSE(Dir.Has("HERE.MOD"));
}

TEST_F(FileUtilTest, ChildOutputGoesToNulAndBack) {
  ASSERT_NE(files_.NulHandle, FailedHandle);
  // The saved duplicate is what brings standard output back. It may be closed once it has been
  // forced onto StdOut, which then stays open by itself.
  const uint16_t saved = files_.DosDupHandle(Dos::StdOut);
  files_.DosForceDupHandle(Dos::StdOut, files_.NulHandle);
  System.Write(Dos::StdOut, AsBytes("hidden"));
  files_.DosForceDupHandle(Dos::StdOut, saved);
  files_.DosCloseHandle(saved);
  System.Write(Dos::StdOut, AsBytes("shown"));
  EXPECT_EQ(Output(), "shown");
  // For a handle that is not open, the DOS error code 6 comes back in the place of a handle.
  EXPECT_EQ(files_.DosDupHandle(200), 6);
}

}  // namespace
}  // namespace sonvexa
