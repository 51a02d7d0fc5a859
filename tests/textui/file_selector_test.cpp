/*
 * Runs the file selector on a real directory that stands for drive D:, with scripted keys, and
 * checks its list, the paths it returns, its columns and the current directory it leaves behind.
 * Listed calls only the part that fills the list, while Select runs the whole dialog, so its keys
 * must be queued before the call. Key sequences rely on the order of the list: "..", the
 * directories, the matching files, then the drives, with the bar starting on "..".
 */
#include "textui/file_selector.h"

#include "screen_fixture.h"

namespace sonvexa {
namespace {

class FileSelectorTest : public test::ScreenFixture {
 protected:
  FileSelectorTest() {
    windows_.SetWindowColors(0x1E, 0x1F, 0x17, 0x08);
    windows_.SetMenuColors(0x70, 0x1C, 0x18);
    dir_.Write("MUSIC/SONG.MOD", "x");
    dir_.Write("MUSIC/TUNE.S3M", "x");
    dir_.Write("MUSIC/ODD.OD", "x");
    dir_.Write("MUSIC/README.TXT", "x");
    dir_.Write("MUSIC/BIG.MOD", std::string(1234, 'b'));
    dir_.Write("MUSIC/OLD/KEEP.MOD", "x");
    // The path below names no drive, so D:, number 3, has to be the current one first.
    dos_.SetCurrentDrive(3);
    dos_.ChangeDirectory("\\MUSIC");
  }

  // The names in the selector's list, as its filler gives them.
  std::vector<std::string> Listed(std::string_view extensions) {
    DynArray names = Texts(DirListRows, DirNameWidth);
    uint16_t count = 0;
    selector_.FillDirList(extensions, names, count);
    std::vector<std::string> listed;
    for (uint16_t i = 1; i <= count; ++i) listed.push_back(Row(names, i));
    arrays_.ArrayFree(names);
    return listed;
  }

  std::vector<std::string> Select(std::string_view extensions, uint8_t columns = 0) {
    DynArray paths = Texts(10, 79);
    // A table of 10 rows can't return 99 paths, so a count that the selector fails to set doesn't
    // pass for an empty selection.
    uint16_t count = 99;
    selector_.SelectFiles(paths, count, extensions, 5, 3, SingleFrame, false, columns, last_key_);
    std::vector<std::string> selected;
    for (uint16_t i = 1; i <= count; ++i) selected.push_back(Row(paths, i));
    arrays_.ArrayFree(paths);
    return selected;
  }

  FileSelector selector_{dos_,     dos_util_, files_,    arrays_, output_,
                         console_, windows_,  handlers_, keys_,   dialogs_};
  KeyCode last_key_ = 0;
};

TEST_F(FileSelectorTest, TheListHoldsDirectoriesMatchingFilesAndTheDrives) {
  // ODD.OD is expected as well, although OD is not one of the two extensions: it occurs inside
  // "MOD". README.TXT has to be left out.
  EXPECT_THAT(Listed("MOD S3M"), testing::ElementsAre("..", "OLD", "BIG.MOD", "ODD.OD", "SONG.MOD",
                                                      "TUNE.S3M", "A:", "C:", "D:"));
  for (const std::string_view every : {"*.*", "*"}) {
    // The selector itself takes "*" as "*.*".
    terminal_.Press(Key::Escape);
    Select(every);
  }
  EXPECT_THAT(Listed("*.*"), testing::Contains("README.TXT"));
}

TEST_F(FileSelectorTest, SpaceTagsFilesOnlyAndEscStillReturnsThem) {
  KeepScreenBeforeLastEvent();
  for (const Key key : {Key::Down, Key::Down}) terminal_.Press(key);  // BIG.MOD
  // Each space tags a file and moves the bar down one, so three of them tag BIG.MOD, ODD.OD and
  // SONG.MOD on rows 6 to 8 and leave the bar on TUNE.S3M in row 9.
  terminal_.Type("   ");
  terminal_.Press(Key::Escape);
  EXPECT_THAT(Select("MOD S3M"),
              testing::ElementsAre("D:\\MUSIC\\BIG.MOD", "D:\\MUSIC\\ODD.OD", "D:\\MUSIC\\SONG.MOD"));
  EXPECT_EQ(last_key_, KeyEsc);
  EXPECT_EQ(KeptText(6, 6, 9),
            "\xF9"
            "BIG.MOD ");
  EXPECT_EQ(KeptAttr(6, 9), 0x70) << "the bar moved down past the three";

  // The bar has to stay on ".." after this space. If it moved on, the next Down would reach
  // BIG.MOD, the second space would tag it, and the selection would not be empty.
  terminal_.Type(" ");  // on ".."
  terminal_.Press(Key::Down);
  terminal_.Type(" ");  // on OLD
  terminal_.PressFunction(10);
  EXPECT_TRUE(Select("MOD").empty());
  EXPECT_EQ(last_key_, KeyF10);
}

TEST_F(FileSelectorTest, ChangingDirectoryClearsTheTagsAndTheStartDirectoryComesBack) {
  for (const Key key : {Key::Down, Key::Down}) terminal_.Press(key);
  // Tags BIG.MOD and ODD.OD, which must be forgotten once the bar has gone into OLD and back, so
  // F10 returns nothing.
  terminal_.Type("  ");
  terminal_.Press(Key::Home);
  terminal_.Press(Key::Down);
  terminal_.Press(Key::Enter);  // into OLD
  terminal_.Press(Key::Enter);  // back up through ".."
  terminal_.PressFunction(10);
  EXPECT_TRUE(Select("MOD").empty());
  EXPECT_EQ(dos_.CurrentDirectory(3).Value, "\\MUSIC");

  terminal_.Press(Key::Down);
  terminal_.Press(Key::Enter);
  terminal_.Press(Key::Down);
  terminal_.Type(" ");
  terminal_.PressFunction(10);
  // With this set, the directory that the keys above lead to stays current after the selector
  // closes.
  selector_.KeepSelectorDir = true;
  EXPECT_THAT(Select("MOD"), testing::ElementsAre("D:\\MUSIC\\OLD\\KEEP.MOD"));
  EXPECT_EQ(dos_.CurrentDirectory(3).Value, "\\MUSIC\\OLD");
}

TEST_F(FileSelectorTest, TheColumnsShowSizeDateAndTime) {
  KeepScreenBeforeLastEvent();
  terminal_.Press(Key::Escape);
  Select("MOD", selector_column::Size | selector_column::Date | selector_column::Time);
  // The name takes the first 14 characters and the size the next 9; the date starts at 26 and the
  // time at 39, each after three blanks. The files have just been written, so only the separators
  // of date and time can be foretold.
  const std::string row = KeptText(6, 6, 48);  // BIG.MOD, the third entry
  EXPECT_EQ(row.substr(0, 14), " BIG.MOD      ");
  EXPECT_EQ(row.substr(14, 9), "     1234");
  EXPECT_EQ(row.substr(23, 3), "   ");
  EXPECT_EQ(row[25 + 3], '/');
  EXPECT_EQ(row.substr(36, 3), "   ");
  EXPECT_EQ(row[39 + 2], ':');
  EXPECT_EQ(KeptText(6, 4, 24), " ..                     ") << "no size for a directory";
  // The three extra columns take 48 - 14 = 34 characters, and the button stands that much further
  // right.
  EXPECT_EQ(KeptText(6 + 34 + 18 - 1, 4, 10), "  Select  ");
}

TEST_F(FileSelectorTest, TheCountShowsOnTallerLists) {
  for (int i = 0; i < 31; ++i) dir_.Write("MUSIC/F" + std::to_string(i) + ".MOD", "x");
  KeepScreenBeforeLastEvent();
  terminal_.Press(Key::Escape);
  Select("MOD");
  EXPECT_EQ(KeptText(6 + 18, 13, 3), "   ") << "not with 8 rows";
  selector_.SelectorRows = 12;
  terminal_.Press(Key::Escape);
  Select("MOD");
  // The 31 new files join BIG.MOD, ODD.OD and SONG.MOD to make 34, and 1 + 1 + 34 + 3 = 39.
  EXPECT_EQ(KeptText(6 + 17, 13, 11), "039 file(s)") << "\"..\", OLD, 34 files, 3 drives";
}

TEST_F(FileSelectorTest, AHugeDirectoryKeepsItsParentAndTheDrives) {
  // More files than the list has rows: the surplus must cost file names, not the parent entry or
  // the drives at the end.
  for (int i = 0; i < 720; ++i) dir_.Write("MUSIC/M" + std::to_string(1000 + i) + ".MOD", "");
  const std::vector<std::string> listed = Listed("MOD");
  ASSERT_EQ(listed.size(), DirListRows);
  EXPECT_EQ(listed.front(), "..");
  EXPECT_EQ(listed[listed.size() - 3], "A:");
  EXPECT_EQ(listed.back(), "D:");
}

TEST_F(FileSelectorTest, WithoutRoomForItsListsTheSelectorEndsAsIfCancelled) {
  DynArray paths = Texts(10, 79);
  // Leaves the heap less than the 8,406 bytes of the list of names.
  const uint32_t room = memory_.HugeMaxAvail(UINT32_MAX);
  // The caller's table is allocated before this one, which takes all but some 4,000 bytes of the
  // largest free block. The assertion below confirms that the list of names no longer fits.
  DynArray filler = Texts(static_cast<uint16_t>((room - 6 - 4000) / 16), 16);
  ASSERT_LT(memory_.HugeMaxAvail(8406), 8406U);
  Pattern();
  const std::vector<uint8_t> before = Screen();
  // Both start with values other than the expected ones, so the checks show that the selector set
  // them. Had it read the queued F10, last_key_ would be KeyF10.
  uint16_t count = 99;
  last_key_ = 0;
  terminal_.PressFunction(10);  // never read
  selector_.SelectFiles(paths, count, "MOD", 5, 3, SingleFrame, true, 0, last_key_);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(last_key_, KeyEsc);
  EXPECT_EQ(Screen(), before) << "the window is closed again";
  EXPECT_EQ(windows_.WindowCount(), 0U);
  arrays_.ArrayFree(filler);
  arrays_.ArrayFree(paths);
}

TEST_F(FileSelectorTest, TagsBeyondTheCallersRowsAreNotReturned) {
  for (int i = 0; i < 12; ++i) dir_.Write("MUSIC/T" + std::to_string(10 + i) + ".XM", "");
  for (int i = 0; i < 2; ++i) terminal_.Press(Key::Down);
  // Two Downs pass ".." and OLD, then the spaces tag T10.XM to T21.XM. The caller's table has 10
  // rows, so the last two tags are dropped.
  terminal_.Type(std::string(12, ' '));
  terminal_.PressFunction(10);
  const std::vector<std::string> selected = Select("XM");
  ASSERT_EQ(selected.size(), 10U);
  EXPECT_EQ(selected.front(), "D:\\MUSIC\\T10.XM");
}

}  // namespace
}  // namespace sonvexa
