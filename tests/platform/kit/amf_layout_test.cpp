/*
 * Checks that ReadAmfLayout accepts a small AMF file built in memory, reports its header values
 * and its exact size, and refuses the file once it is cut or one of its counts is damaged.
 */
#include "platform/kit/amf_layout.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/tiny_amf.h"

namespace sonvexa::kit {
namespace {

TEST(AmfLayout, FitsAWholeFileAndNoCutOne) {
  const std::vector<uint8_t> file = sonvexa::testing::TinyAmf();
  const std::optional<AmfLayout> layout = ReadAmfLayout(ByteView(file));
  ASSERT_TRUE(layout);
  EXPECT_EQ(layout->Version, 14);
  EXPECT_EQ(layout->Channels, 4);
  EXPECT_EQ(layout->Pans, (std::vector<int8_t>{-63, 63, 63, -63}));
  EXPECT_EQ(layout->Size, file.size());
  // Tries each shorter length from 0 up, so a bounds check missing at any field would show.
  for (size_t size = 0; size < file.size(); ++size) {
    EXPECT_FALSE(ReadAmfLayout(ByteView(std::span(file).first(size)))) << size << " bytes";
  }
  // Bytes after the sample data are no harm.
  std::vector<uint8_t> longer = file;
  longer.resize(file.size() + 10);
  EXPECT_TRUE(ReadAmfLayout(ByteView(longer)));
}

TEST(AmfLayout, RefusesCountsThatDoNotFit) {
  const std::vector<uint8_t> file = sonvexa::testing::TinyAmf();
  // The sum is 85, which puts the changed length byte at 135 and the track entry at 150. A change
  // to TinyAmf's layout has to be followed here.
  constexpr size_t SampleRecord = 41 + 32 + 2 + 2 + 4 * 2;  // after pans, tempo, speed and the order
  const struct {
    const char* What;
    size_t At;
    uint8_t Value;
  } cases[] = {
      {"no channels", 40, 0},
      {"40 channels", 40, 40},
      {"a version from before 1.0", 3, 9},
      {"a longer sample", SampleRecord + 50, 33},
      {"more orders", 37, 2},
      {"a track that is not there", SampleRecord + 65, 2},
  };
  for (const auto& c : cases) {
    // A fresh copy per case keeps the damage to one byte.
    std::vector<uint8_t> damaged = file;
    damaged[c.At] = c.Value;
    EXPECT_FALSE(ReadAmfLayout(ByteView(damaged))) << c.What;
  }
}

}  // namespace
}  // namespace sonvexa::kit
