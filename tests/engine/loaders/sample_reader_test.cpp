/*
 * Feeds raw bytes to ReadSampleData under each encoding and compares the signed 8-bit samples that
 * result. Read wraps the setup, so a test states just the file bytes and the encoding.
 */
#include "engine/loaders/sample_reader.h"

#include <gmock/gmock.h>

#include "tests/engine/loaders/load_helper.h"

namespace sonvexa::test {
namespace {

using testing::ElementsAre;

std::vector<int8_t> Read(std::vector<uint8_t> file, SampleEncoding encoding) {
  EngineSettings settings;
  ModuleObject module(settings, std::pmr::new_delete_resource());
  MemoryStream stream(std::move(file));
  // The length is the whole stream, so every byte given counts as sample data.
  SampleHeader header{.Length = static_cast<int32_t>(stream.Size())};
  ReadSampleData(module, stream, header, encoding);
  // Copied out, because the header and the module end with this function.
  return {header.Data.Bytes().begin(), header.Data.Bytes().end()};
}

TEST(SampleReaderTest, Encodings) {
  EXPECT_THAT(Read({0x00, 0x7F, 0x80, 0xFF}, SampleEncoding::Signed), ElementsAre(0, 127, -128, -1));
  EXPECT_THAT(Read({0x00, 0x7F, 0x80, 0xFF}, SampleEncoding::Unsigned), ElementsAre(-128, -1, 0, 127));
  // Each byte adds to a running sum that wraps at 8 bits: 5, 5 + 1 = 6, 6 - 2 = 4, 4 - 128 = -124.
  EXPECT_THAT(Read({0x05, 0x01, 0xFE, 0x80}, SampleEncoding::Delta), ElementsAre(5, 6, 4, -124));
}

TEST(SampleReaderTest, GuessesUnsignedDataByItsCrossings) {
  // Silence recorded unsigned: noise around 80h, crossing bit 7 between 7Fh and 80h.
  std::vector<uint8_t> unsigned_noise;
  for (int i = 0; i < 400; ++i) unsigned_noise.push_back(i % 2 == 0 ? 0x7E : 0x81);
  const std::vector<int8_t> converted = Read(unsigned_noise, SampleEncoding::Guessed);
  EXPECT_EQ(converted[0], -2);
  EXPECT_EQ(converted[1], 1);
  // Signed data swinging around 0 stay as they are.
  std::vector<uint8_t> signed_wave;
  // The wave goes 16, 16, -16, -16, so its sign changes happen near 0 and not at the extremes.
  for (int i = 0; i < 400; ++i) signed_wave.push_back(i % 4 < 2 ? 0x10 : 0xF0);
  const std::vector<int8_t> kept = Read(signed_wave, SampleEncoding::Guessed);
  EXPECT_EQ(kept[0], 0x10);
  EXPECT_EQ(kept[2], -0x10);
  // Equal counts keep the data signed.
  EXPECT_FALSE(LooksUnsigned(std::vector<int8_t>{0x7F, -0x80, -1, 0}));
}

TEST(SampleReaderTest, LongSamplesAreWholeAndDecodedThroughout) {
  std::vector<uint8_t> file(70'000, 1);
  const std::vector<int8_t> delta = Read(file, SampleEncoding::Delta);
  ASSERT_EQ(delta.size(), 70'000U);
  // With all bytes 1, sample i is i + 1 modulo 256. These two neighbours show the sum carrying on
  // across byte 65,520; a restart there would give 1.
  EXPECT_EQ(delta[65'519], static_cast<int8_t>(65'520 % 256));
  EXPECT_EQ(delta[65'520], static_cast<int8_t>(65'521 % 256));
  EXPECT_EQ(delta[69'999], static_cast<int8_t>(70'000 % 256));
  const std::vector<int8_t> flipped = Read(file, SampleEncoding::Unsigned);
  EXPECT_EQ(flipped[69'999], -127);
}

}  // namespace
}  // namespace sonvexa::test
