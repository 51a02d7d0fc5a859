/*
 * Tests text and number helpers: padding, copying, trimming, conversion of integers and reals, and
 * numbers in other bases. Most are plain functions, but StrUtil and NumConv are objects because
 * they keep an error result, and NumConv a letter case, between calls. The expected values
 * concentrate on limits such as empty text, width overflow and the first bad character.
 */
#include "toolbox/str_util.h"

#include <gmock/gmock.h>

#include "toolbox/num_conv.h"

namespace sonvexa {
namespace {

TEST(StrUtilTest, PadCutsFromTheEndAndFillsOnItsSide) {
  EXPECT_EQ(PadRight("ABC", 5), "ABC  ");
  EXPECT_EQ(PadRight("ABC", 2), "AB");
  EXPECT_EQ(PadLeft("ABC", 5), "  ABC");
  // Padding on the left still cuts at the end, so AB remains and not BC.
  EXPECT_EQ(PadLeft("ABC", 2), "AB");
  EXPECT_EQ(Spaces(3), "   ");
}

TEST(StrUtilTest, CopyRangeCountsFromOneAndStopsAtTheEnd) {
  // Both positions count from 1 and are inclusive. An end beyond the text is cut to it, and an end
  // before the start gives an empty result.
  EXPECT_EQ(CopyRange("ABCDEF", 2, 4), "BCD");
  EXPECT_EQ(CopyRange("ABCDEF", 4, 2), "");
  EXPECT_EQ(CopyRange("ABCDEF", 5, 9), "EF");
  EXPECT_EQ(CopyFrom("ABCDEF", 5), "EF");
  EXPECT_EQ(CopyFrom("ABCDEF", 7), "");
}

TEST(StrUtilTest, TrimmingEndsOnEmptyText) {
  std::string blanks = "   ";
  TrimRight(blanks);
  EXPECT_EQ(blanks, "");
  std::string empty;
  TrimRightNul(empty);
  EXPECT_EQ(empty, "");
  // The explicit length is needed because a constructor without it would stop at the first zero
  // byte.
  std::string padded("SONG.MOD\0\0", 10);
  TrimRightNul(padded);
  EXPECT_EQ(padded, "SONG.MOD");
  std::string nul_then_blank("A\0 ", 3);
  TrimRight(nul_then_blank);
  // TrimRight removes blanks only, so it stops at the zero byte.
  EXPECT_EQ(nul_then_blank, std::string("A\0", 2));
  EXPECT_EQ(LastChar(""), '\0');
}

TEST(StrUtilTest, UpperCaseLeavesAccentedLettersAlone) {
  EXPECT_EQ(UpperCase("song\x8a.mod"), "SONG\x8a.MOD");
}

TEST(StrUtilTest, AsciizStopsAtZeroOrAt255) {
  RealMemory memory;
  memory.SetText({0x1000, 0}, std::string(300, 'x'));
  // The limit of 255 characters ends the copy when no zero byte is found.
  EXPECT_EQ(AsciizToStr(memory, {0x1000, 0}), std::string(255, 'x'));
  memory.SetByte({0x1000, 3}, 0);
  EXPECT_EQ(AsciizToStr(memory, {0x1000, 0}), "xxx");
}

TEST(StrUtilTest, ZeroPaddingGoesInFrontOfTheSign) {
  EXPECT_EQ(IntToStrZ(7, 3), "007");
  EXPECT_EQ(IntToStrZ(-5, 4), "00-5");
  EXPECT_EQ(IntToStrZ(12345, 3), "12345");
  EXPECT_EQ(IntToStr(INT32_MIN), "-2147483648");
}

TEST(StrUtilTest, StrToIntReadsWholeTextsOrReportsWhereItStopped) {
  struct Case {
    std::string_view Text;
    int32_t Value;
    uint8_t Error;
  };
  const Case cases[] = {
      {" 42", 42, 0},
      {"4x2", 0, 2},
      {"$1F", 31, 0},
      {"-$10", -16, 0},
      {"+7", 7, 0},
      {"42 ", 0, 3},
      {"", 0, 1},
      {"-", 0, 2},
      {"$", 0, 2},
      {"2147483647", INT32_MAX, 0},
      {"-2147483648", INT32_MIN, 0},
      {"2147483648", 0, 10},
      {"$FFFFFFFF", -1, 0},
      {"$100000000", 0, 10},
  };
  StrUtil util;
  // One object serves all cases, so a success must also reset the error left by the case before
  // it.
  for (const Case& c : cases) {
    EXPECT_EQ(util.StrToInt(c.Text), c.Value) << c.Text;
    // The error is the position, counted from 1, of the character that stopped the reading. Text
    // that ends too early reports one past its end: 1 for empty text, 2 for a lone minus. An
    // overflow reports the digit that caused it, and hexadecimal may fill all 32 bits, so
    // $FFFFFFFF is -1.
    EXPECT_EQ(util.StrToIntError, c.Error) << c.Text;
  }
}

TEST(StrUtilTest, RealToStrRightAlignsAndNeverCuts) {
  EXPECT_EQ(RealToStr(3.14159, 8, 2), "    3.14");
  EXPECT_EQ(RealToStr(-1234.5, 3, 1), "-1234.5");
  // Only the length is checked, because 2.5 lies halfway and may round to 2 or 3.
  EXPECT_EQ(RealToStr(2.5, 0, 0).size(), 1U);
}

TEST(StrUtilTest, FormatRealPlacesSignByModeAndPrefix) {
  EXPECT_EQ(FormatReal(-3.25, 4, 2, '0', '\0', 0), "-0003.25");
  EXPECT_EQ(FormatReal(3.25, 4, 2, '0', '\0', 0), " 0003.25");
  EXPECT_EQ(FormatReal(3.25, 4, 2, '0', '\0', 1), "+0003.25");
  // Mode 1 shows a plus for positive numbers but leaves a blank for zero.
  EXPECT_EQ(FormatReal(0, 1, 1, ' ', '\0', 1), " 0.0");
  EXPECT_EQ(FormatReal(-3.25, 4, 2, '0', '\0', 2), "0003.25-");
  EXPECT_EQ(FormatReal(3.25, 4, 2, '0', '\0', 3), "0003.25");
  // A prefix character takes the place in front, so mode 0 now puts the minus at the end.
  EXPECT_EQ(FormatReal(-3.25, 4, 2, '0', '$', 0), "$0003.25-");
  EXPECT_EQ(FormatReal(3.25, 4, 2, '0', '$', 1), "$0003.25");
  EXPECT_EQ(FormatReal(3.25, 4, 2, '0', '$', 2), "$0003.25+");
  // The integer part is never cut to its width, and the point stays even without decimals.
  EXPECT_EQ(FormatReal(12345, 2, 0, ' ', '\0', 3), "12345.");
  EXPECT_EQ(FormatReal(0.5, 1, 15, '*', '\0', 3), "0.5000000000000**");
}

TEST(NumConvTest, HexDigitsFollowTheCaseSetting) {
  NumConv conv;
  EXPECT_EQ(conv.HexDigit(15), 'F');
  EXPECT_EQ(conv.ByteToHex(0), "00");
  EXPECT_EQ(conv.WordToHex(4660), "1234");
  EXPECT_EQ(conv.WordToHex(0xBEEF), "BEEF");
  // 32 is the distance between upper and lower case letters in ASCII.
  conv.HexCase = 32;
  EXPECT_EQ(conv.ByteToHex(0xAB), "ab");
}

TEST(NumConvTest, StrToNumBaseKeepsTheShareOfTheFirstBadDigit) {
  NumConv conv;
  EXPECT_EQ(conv.StrToNumBase("ff", 16), 255U);
  EXPECT_FALSE(conv.NumBaseError);
  EXPECT_EQ(conv.HexToNum("7F"), 127U);
  EXPECT_EQ(conv.StrToNumBase("", 10), 0U);
  EXPECT_FALSE(conv.NumBaseError);
  EXPECT_EQ(conv.StrToNumBase("zz", 36), 35U * 36 + 35);

  // G is 16: it counts at its place and the digits left of it are not read.
  EXPECT_EQ(conv.StrToNumBase("11G", 16), 16U);
  EXPECT_TRUE(conv.NumBaseError);
  // Digits are read from the right: 1 counts once, G adds 16 * 16, and the leading 1 is not
  // reached, which gives 257.
  EXPECT_EQ(conv.StrToNumBase("1G1", 16), 1U + 16 * 16);
  // A character that is no digit at all counts as 255, so the point at the second place adds
  // 2,550.
  EXPECT_EQ(conv.StrToNumBase("2.0", 10), 0U + 10 * 255);

  // Only the first 32 characters count.
  EXPECT_EQ(conv.StrToNumBase(std::string(32, '1') + "x", 2), UINT32_MAX);
  EXPECT_FALSE(conv.NumBaseError);
}

}  // namespace
}  // namespace sonvexa
