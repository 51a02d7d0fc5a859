/*
 * Checks the short names that DOS shows for host files whose names do not fit eight characters and
 * three. Many files are filled with their own host name, so listing a directory and opening each
 * listed name shows which file the name reaches. From that the tests establish that names are
 * unique, are the same for another Dos object, and do not pass to a neighbour after a deletion.
 * The rest covers what a search lists and in what order, and paths too long for DOS.
 */
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include <sys/stat.h>

#include "platform/dos/dos.h"
#include "platform/dos/short_name.h"
#include "platform/pc/byte_view.h"
#include "tests/support/dos_on_temp_dir.h"

namespace sonvexa {
namespace {

using testing::MatchesRegex;
namespace fs = std::filesystem;

class NamesTest : public testing::Test, protected test::DosOnTempDir {
 protected:
  // Every name that a search of D:\ finds, with what its file holds.
  std::map<std::string, std::string> ListAndRead(Dos& dos, std::string_view dir = "D:\\") {
    std::map<std::string, std::string> found;
    SearchRecord record;
    // Opens each file in the middle of the search, so the search has to survive other calls
    // between FindFirst and FindNext.
    for (DosError error = dos.FindFirst(std::string(dir) + "*.*", attr::Any, record); error == DosError::None;
         error = dos.FindNext(record)) {
      EXPECT_FALSE(found.contains(record.Name)) << record.Name << " is listed twice";
      found[record.Name] =
          (record.Attr & attr::Directory) != 0 ? "<dir>" : Contents(dos, std::string(dir) + record.Name);
    }
    return found;
  }

  // An error comes back as text, "error 2" for a missing file, so it can be compared like
  // contents. Closing the handle matters: long lists would use up the handle table.
  static std::string Contents(Dos& dos, const std::string& name) {
    const DosResult<uint16_t> handle = dos.Open(name, OpenAccess::Read);
    if (!handle.Ok()) return "error " + std::to_string(Code(handle.Error));
    std::array<uint8_t, 512> buffer{};
    const DosResult<size_t> read = dos.Read(handle.Value, buffer);
    dos.Close(handle.Value);
    return std::string(AsText(std::span(buffer).first(read.Value)));
  }

  // Each file holds its own host name.
  void WriteSelfNamed(const std::string& name) { Dir.Write(name, name); }
};

TEST_F(NamesTest, NamesThatFitStandForThemselvesAndOthersGetAnAliasWithTheirExtension) {
  struct Case {
    std::string Host;
    std::string Pattern;
  };
  // The first part of an alias fills eight characters: at most five kept from the name, a tilde
  // and a tail, so a.tar.mod has ATAR and a tail of three. The tail is matched by pattern only, as
  // its value is not fixed here.
  const std::vector<Case> cases = {
      {"song.mod", "SONG\\.MOD"},
      {"README", "README"},
      {"Mixed.Txt", "MIXED\\.TXT"},
      {"SX000.SWP", "SX000\\.SWP"},
      {"Song of the Sea.mod", "SONGO~[0-9A-Z]{2}\\.MOD"},
      {"[brackets] (1993).s3m", "BRACK~[0-9A-Z]{2}\\.S3M"},
      {"\xE6\x97\xA5\xE6\x9C\xAC.xm", "_~[0-9A-Z]{6}\\.XM"},
      {"a.tar.mod", "ATAR~[0-9A-Z]{3}\\.MOD"},
      {"longfilename.module", "LONGF~[0-9A-Z]{2}\\.MOD"},
      {"trailing.", "TRAIL~[0-9A-Z]{2}"},
      {"two  blanks", "TWOBL~[0-9A-Z]{2}"},
  };
  for (const Case& c : cases) WriteSelfNamed(c.Host);
  const std::map<std::string, std::string> listed = ListAndRead(System);
  ASSERT_EQ(listed.size(), cases.size());
  for (const Case& c : cases) {
    // The file is looked up by its contents, since its alias is not known beforehand.
    const auto found =
        std::ranges::find_if(listed, [&](const auto& entry) { return entry.second == c.Host; });
    ASSERT_NE(found, listed.end()) << c.Host;
    EXPECT_THAT(found->first, MatchesRegex(c.Pattern)) << c.Host;
  }
}

TEST_F(NamesTest, EveryListedNameOpensItsOwnFileAmongHardNames) {
  // Three names differ only in case, and two already look like aliases.
  std::set<std::string> names = {"a b.mod",    "[x].mod",  "x.y.z.mod",   "\xC3\xA9t\xC3\xA9.mod",
                                 "Case.mod",   "case.mod", "CASE.MOD",    ".hidden",
                                 "-dash-.mod", "x~1.mod",  "SONGO~00.MOD"};
  // All 700 share their first letters, against 36 * 36 = 1,296 tails of two characters, so aliases
  // that were not kept apart would very likely clash.
  for (int i = 0; i < 700; ++i) names.insert("AbcdefghijSong" + std::to_string(i) + ".mod");
  for (const std::string& name : names) WriteSelfNamed(name);

  const std::map<std::string, std::string> listed = ListAndRead(System);
  std::set<std::string> opened;
  for (const auto& [dos_name, contents] : listed) {
    EXPECT_TRUE(IsShortName(dos_name)) << dos_name;
    opened.insert(contents);
  }
  EXPECT_EQ(opened, names);

  // Another process sees the same names.
  Dos other(Pc, test::DrivesWithD(Dir));
  EXPECT_EQ(ListAndRead(other), listed);
}

TEST_F(NamesTest, DeletingANeighbourHandsItsNameToNoOne) {
  std::vector<std::string> names = {"Song.mod", "song.mod"};
  for (int i = 0; i < 300; ++i) names.push_back("Same first ten " + std::to_string(i) + ".mod");
  for (const std::string& name : names) WriteSelfNamed(name);
  const std::map<std::string, std::string> before = ListAndRead(System);

  // Half go behind the program's back, between its listing and its opening.
  std::set<std::string> deleted;
  // Every second name goes, from the first on: Song.mod is deleted and song.mod stays.
  for (size_t i = 0; i < names.size(); i += 2) {
    fs::remove(Dir / names[i]);
    deleted.insert(names[i]);
  }
  for (const auto& [dos_name, contents] : before) {
    // A deleted file's name has to fail, since opening a neighbour instead would let a program
    // change the wrong file. This also means that Song.mod was listed under an alias, as plain
    // SONG.MOD opens song.mod now.
    const std::string now = Contents(System, "D:\\" + dos_name);
    EXPECT_EQ(now, deleted.contains(contents) ? "error 2" : contents) << dos_name;
  }
  // With its twin gone, the other case of SONG.MOD goes by that name, and still by its alias.
  EXPECT_EQ(Contents(System, "D:\\SONG.MOD"), "song.mod");
}

TEST_F(NamesTest, PipesDevicesAndDanglingLinksAreNotListedAndLinksAreFollowed) {
  WriteSelfNamed("real.mod");
  fs::create_symlink(Dir / "real.mod", Dir / "link.mod");
  fs::create_symlink(Dir / "gone.mod", Dir / "dangling.mod");
  fs::create_directory(Dir / "sub");
  fs::create_directory_symlink(Dir / "sub", Dir / "sublink");
  // Opening a pipe for reading normally waits until someone opens it for writing, so a listed pipe
  // could hang a program.
  ASSERT_EQ(mkfifo((Dir / "pipe.mod").c_str(), 0666), 0);

  const std::map<std::string, std::string> listed = ListAndRead(System);
  EXPECT_EQ(listed,
            (std::map<std::string, std::string>{
                {"LINK.MOD", "real.mod"}, {"REAL.MOD", "real.mod"}, {"SUB", "<dir>"}, {"SUBLINK", "<dir>"}}));
  EXPECT_EQ(System.Open("D:\\PIPE.MOD", OpenAccess::Read).Error, DosError::FileNotFound);
  EXPECT_EQ(System.Open("D:\\DANGLING.MOD", OpenAccess::Read).Error, DosError::FileNotFound);
}

TEST_F(NamesTest, SearchesGiveDirectoriesFirstThenFilesByName) {
  for (const char* name : {"b.mod", "A.MOD", "zdir/x", "adir/x", "c.s3m", ".dot"}) Dir.Write(name, "x");
  std::vector<std::string> order;
  SearchRecord record;
  // Hidden files are not asked for here, so .dot stays out, and the root has no . or .. entries,
  // which the subdirectory below does have.
  for (DosError error = System.FindFirst("D:\\*.*", attr::Directory, record); error == DosError::None;
       error = System.FindNext(record)) {
    order.push_back(record.Name);
  }
  EXPECT_THAT(order, testing::ElementsAre("ADIR", "ZDIR", "A.MOD", "B.MOD", "C.S3M"));

  order.clear();
  for (DosError error = System.FindFirst("D:\\ADIR\\*.*", attr::Any, record); error == DosError::None;
       error = System.FindNext(record)) {
    order.push_back(record.Name);
  }
  EXPECT_THAT(order, testing::ElementsAre(".", "..", "X"));
}

TEST_F(NamesTest, ADirectoryTooDeepForDosGetsADriveOfItsOwn) {
  // Each level takes nine characters, "\LEVEL~XY", and DOS has room for seven.
  fs::path deep = Dir.Path();
  fs::path seven;
  for (int level = 0; level < 15; ++level) {
    deep /= "Level " + std::to_string(level) + " of many";
    if (level == 6) seven = deep;
  }
  fs::create_directories(deep);
  Dir.Write(fs::relative(deep / "tune.mod", Dir.Path()), "deep tune");

  // Fifteen levels would need 15 * 9 = 135 characters, so the directory gets the drive letter Z:
  // and becomes its root.
  const std::string dos_dir = System.FromHostPath(deep);
  EXPECT_EQ(dos_dir, "Z:\\");
  EXPECT_EQ(Contents(System, "Z:\\TUNE.MOD"), "deep tune");
  EXPECT_EQ(System.FromHostPath(deep / "tune.mod"), "Z:\\TUNE.MOD");
  // The same directory keeps its drive; seven levels still fit.
  EXPECT_EQ(System.FromHostPath(deep), "Z:\\");
  const std::string shallower = System.FromHostPath(seven);
  EXPECT_THAT(shallower, MatchesRegex("D:(\\\\LEVEL~[0-9A-Z]{2}){7}"));

  // Walking down from D: stops where the path would be too long.
  EXPECT_EQ(System.ChangeDirectory(shallower), DosError::None);
  EXPECT_EQ(System.SetCurrentDrive(3), DosError::None);
  SearchRecord record;
  // The first two entries are . and .., and the third is the eighth level, which no longer fits.
  ASSERT_EQ(System.FindFirst("*.*", attr::Directory, record), DosError::None);
  ASSERT_EQ(System.FindNext(record), DosError::None);
  ASSERT_EQ(System.FindNext(record), DosError::None);
  EXPECT_NE(System.ChangeDirectory(record.Name), DosError::None);
}

}  // namespace
}  // namespace sonvexa
