/*
 * Checks a stream over a DOS file, with drive D: standing on a temporary host directory. Files are
 * prepared or read back on the host side through Dir and opened on the DOS side by name. A failure
 * is kept in the stream as a status plus a DOS error code, and reads still fill the caller's
 * buffer.
 */
#include "platform/runtime/file_stream.h"

#include <gmock/gmock.h>

#include "tests/support/dos_on_temp_dir.h"

namespace sonvexa {
namespace {

using testing::ElementsAre;

class FileStreamTest : public testing::Test, protected test::DosOnTempDir {};

TEST_F(FileStreamTest, ReadsAFileAndZeroFillsWhatIsNotThere) {
  Dir.Write("song.mod", "ABCDE");
  FileStream stream(System, "D:\\SONG.MOD", FileMode::OpenRead);
  ASSERT_TRUE(stream.Ok());
  EXPECT_EQ(stream.Size(), 5U);
  stream.Seek(1);
  std::array<uint8_t, 2> two{};
  stream.Read(two);
  EXPECT_THAT(two, ElementsAre('B', 'C'));
  EXPECT_EQ(stream.Position(), 3U);

  std::array<uint8_t, 4> past_end{9, 9, 9, 9};
  // Two bytes are left and four are asked for: the whole buffer is zeroed, "DE" included.
  // ErrorInfo stays 0 because DOS itself reports no error for a short read.
  stream.Read(past_end);
  EXPECT_THAT(past_end, ElementsAre(0, 0, 0, 0));
  EXPECT_EQ(stream.Status(), StreamStatus::ReadError);
  EXPECT_EQ(stream.ErrorInfo(), 0);

  // Read-only: a write fails with DOS's access denied.
  stream.Reset();
  const std::array<uint8_t, 1> byte{1};
  stream.Write(byte);
  EXPECT_EQ(stream.Status(), StreamStatus::WriteError);
  EXPECT_EQ(stream.ErrorInfo(), Code(DosError::AccessDenied));
}

TEST_F(FileStreamTest, AFileThatDoesNotOpenGivesInitErrorWithTheDosCode) {
  FileStream missing(System, "D:\\MISSING.MOD", FileMode::OpenRead);
  EXPECT_EQ(missing.Status(), StreamStatus::InitError);
  EXPECT_EQ(missing.ErrorInfo(), Code(DosError::FileNotFound));
  std::array<uint8_t, 2> buffer{7, 7};
  missing.Read(buffer);
  EXPECT_THAT(buffer, ElementsAre(0, 0));

  FileStream no_dir(System, "D:\\NODIR\\X.MOD", FileMode::Create);
  EXPECT_EQ(no_dir.ErrorInfo(), Code(DosError::PathNotFound));
}

TEST_F(FileStreamTest, CreatesAndNamesAreCutAt79Characters) {
  {
    // The scope ends the stream before the host reads the file back.
    FileStream out(System, "D:\\OUT.BIN", FileMode::Create);
    const std::array<uint8_t, 3> bytes{1, 2, 3};
    out.Write(bytes);
    EXPECT_TRUE(out.Ok());
  }
  EXPECT_EQ(Dir.Read("OUT.BIN"), "\x01\x02\x03");

  // The longest name DOS takes: 64 characters of directories and a full 8.3 name.
  std::string name = "D:";
  std::filesystem::path host;
  for (int level = 0; level < 8; ++level) {
    name += "\\ABCDEFG";
    host /= "abcdefg";
  }
  name += "\\FILENAME.MOD";
  // 2 for the drive, 8 * 8 for the directories and 13 for the backslash and name make 79.
  ASSERT_EQ(name.size(), MostFileNameLength);
  Dir.Write(host / "filename.mod", "deep");
  // The seven extra characters fall beyond the limit and are dropped; the size of 4 shows that the
  // "deep" file was opened.
  FileStream cut(System, name + "garbage", FileMode::OpenRead);
  EXPECT_EQ(cut.Size(), 4U);
}

}  // namespace
}  // namespace sonvexa
