// The player's DOS services on a real directory: the read of any length into far memory, the file
// length, and the failures that come back as 0.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "players/vocfm/dos_calls.h"
#include "tests/support/dos_on_temp_dir.h"

namespace sonvexa {
namespace {

// Each test writes a file on the temporary drive, opens it through `dos` and checks the bytes that
// land in the emulated memory. The reads take segment, offset and count by reference and change
// them, so the tests set these again wherever a fresh address or length matters.
struct DosCallsTest : testing::Test, test::DosOnTempDir {
  std::string Bytes(size_t count) {
    std::string bytes(count, '\0');
    // The term i / 251 keeps blocks of 256 bytes from repeating: a piece landing 16,384 bytes off
    // would differ by 65 or 66 in each byte.
    for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
    return bytes;
  }

  vocfm::DosCalls dos{Pc, {0x0050, 0}};
};

TEST_F(DosCallsTest, AHugeReadGoesInPiecesEachToANormalisedAddress) {
  const std::string file = Bytes(40000);
  Dir.Write("BIG.BIN", file);
  const uint16_t handle = dos.DosOpenFile("D:\\BIG.BIN");
  ASSERT_NE(handle, 0);

  uint16_t segment = 0x1000;
  uint16_t offset = 0x002F;
  uint32_t count = 40000;
  EXPECT_EQ(dos.DosReadHuge(handle, offset, segment, count), 1);
  // 16,384 and 16,384 bytes from 1002:000F and 1402:000F, then 7,232 from 1802:000F.
  EXPECT_EQ(segment, 0x1802);
  EXPECT_EQ(offset, 0x000F + 7232);
  EXPECT_EQ(count, 0U);
  // 1000:002F and 1002:000F are the same linear address, 1002Fh, so one read from the start covers
  // all the pieces.
  EXPECT_EQ(Pc.Memory.Text({0x1000, 0x002F}, file.size()), file);
}

TEST_F(DosCallsTest, AShortFileFailsTheReadAndTheNextReadStartsAfresh) {
  Dir.Write("SHORT.BIN", Bytes(1000));
  const uint16_t handle = dos.DosOpenFile("D:\\SHORT.BIN");
  ASSERT_NE(handle, 0);
  uint16_t segment = 0x1000, offset = 0;
  uint32_t count = 20000;
  EXPECT_EQ(dos.DosReadHuge(handle, offset, segment, count), 0);
  // The count is 0 after a failure too, so only the return value tells the two outcomes apart.
  EXPECT_EQ(count, 0U);

  // Asking for the length also moves back to the start; without it the next read would begin at
  // the end of the file.
  EXPECT_EQ(dos.DosFileSize(handle), 1000U);
  count = 1000;
  EXPECT_EQ(dos.DosReadHuge(handle, offset, segment, count), 1);

  Pc.Memory.SetByte({0x2000, 0}, 0xAB);
  segment = 0x2000, offset = 0;
  count = 0;
  EXPECT_EQ(dos.DosReadHuge(handle, offset, segment, count), 1) << "nothing to read";
  EXPECT_EQ(Pc.Memory.Byte({0x2000, 0}), 0xAB);
}

TEST_F(DosCallsTest, TheFileLengthLeavesTheFileAtItsStart) {
  const std::string file = Bytes(300);
  Dir.Write("SIZE.BIN", file);
  const uint16_t handle = dos.DosOpenFile("D:\\SIZE.BIN");
  uint16_t segment = 0x1000, offset = 0;
  uint32_t count = 100;
  ASSERT_EQ(dos.DosReadHuge(handle, offset, segment, count), 1);

  // The 100 bytes read before have moved the position. Were it not reset, the next read would
  // start with byte 100, which is 188, and not with byte 0, which is 0.
  EXPECT_EQ(dos.DosFileSize(handle), 300U);
  segment = 0x1000, offset = 0, count = 10;
  ASSERT_EQ(dos.DosReadHuge(handle, offset, segment, count), 1);
  EXPECT_EQ(Pc.Memory.Text({0x1000, 0}, 10), file.substr(0, 10));
  EXPECT_EQ(dos.DosFileSize(0x7777), 0U) << "no such handle";
}

TEST_F(DosCallsTest, MissingFilesAndNamesGiveNoHandle) {
  EXPECT_EQ(dos.DosOpenFile("D:\\GONE.BIN"), 0);
  EXPECT_EQ(dos.DosFindFirst("D:\\GONE.BIN"), 0);
  EXPECT_EQ(dos.DosCreateFile("D:\\NO\\SUCH\\DIR.TMP"), 0);

  const uint16_t made = dos.DosCreateFile("D:\\MADE.TMP");
  ASSERT_NE(made, 0);
  dos.DosCloseFile(made);
  EXPECT_EQ(Dir.Read("MADE.TMP"), "");
  EXPECT_EQ(dos.DosFindFirst("D:\\MADE.TMP"), 1);
}

}  // namespace
}  // namespace sonvexa
