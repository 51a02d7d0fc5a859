/*
 * Checks a stream over bytes in memory: the position moves with reads and writes, and the first
 * failure stays in the status until Reset.
 */
#include "platform/runtime/stream.h"

#include <gmock/gmock.h>

namespace sonvexa {
namespace {

using testing::ElementsAre;

TEST(MemoryStreamTest, ShortReadZeroFillsAndSticks) {
  MemoryStream stream({1, 2, 3});
  std::array<uint8_t, 2> first{};
  stream.Read(first);
  EXPECT_THAT(first, ElementsAre(1, 2));
  std::array<uint8_t, 4> past_end{9, 9, 9, 9};
  // One byte is left, yet all four come back as zero, not 3 followed by zeros.
  stream.Read(past_end);
  EXPECT_THAT(past_end, ElementsAre(0, 0, 0, 0));
  EXPECT_EQ(stream.Status(), StreamStatus::ReadError);
  EXPECT_EQ(stream.ErrorInfo(), 0);

  // Nothing works until the status is cleared.
  stream.Seek(0);
  std::array<uint8_t, 1> again{9};
  stream.Read(again);
  EXPECT_THAT(again, ElementsAre(0));
  stream.Reset();
  stream.Seek(0);
  stream.Read(again);
  EXPECT_THAT(again, ElementsAre(1));
}

TEST(MemoryStreamTest, SeekPastTheEndFails) {
  MemoryStream stream({1, 2, 3});
  // The end itself is a valid position, as appending starts there; one further is an error.
  stream.Seek(3);
  EXPECT_TRUE(stream.Ok());
  stream.Seek(4);
  EXPECT_EQ(stream.Status(), StreamStatus::Error);
}

TEST(MemoryStreamTest, WritesOverwriteThenAppend) {
  MemoryStream stream({1, 2, 3});
  // From position 2, the 7 replaces the 3, and 8 and 9 lengthen the data to five bytes.
  stream.Seek(2);
  const std::array<uint8_t, 3> bytes{7, 8, 9};
  stream.Write(bytes);
  EXPECT_THAT(stream.Bytes(), ElementsAre(1, 2, 7, 8, 9));
  EXPECT_EQ(stream.Position(), 5U);
}

}  // namespace
}  // namespace sonvexa
