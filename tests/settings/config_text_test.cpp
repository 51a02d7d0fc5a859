/*
 * Checks the text form of the settings in both directions: the exact lines that are written, and
 * how the reader treats exact, damaged, repeated and unknown input. Most tests build a text with
 * the two helpers, read it into a fresh PlayerConfig and compare fields. Keys that the text lacks
 * keep their earlier values, so an untouched default, such as volume 64, shows that something was
 * not read.
 */
#include "settings/config_text.h"

#include <gmock/gmock.h>

namespace sonvexa {
namespace {

// Every line gets its CR and LF, the last one too.
std::string Lines(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (const std::string_view line : lines) (text += line) += "\r\n";
  return text;
}

// The keys start on the third line, after the header and an empty line.
std::string WithHeader(std::initializer_list<std::string_view> lines) {
  return Lines({ConfigHeader, ""}) + Lines(lines);
}

TEST(ConfigTextTest, DefaultsGiveTheFortyEightLines) {
  // 23 lines, 16 pans and 9 closing lines make the 48. The pans are written although panning is
  // off, and the display mode comes a second time at the end.
  const std::string expected =
      Lines({"Sonvexa v2.00 - Configuration",
             "",
             "[Sonvexa Display Mode]",
             "3",
             "[Device]",
             "PC Speaker",
             "[Frequency]",
             "15000",
             "22000",
             "[Volume]",
             "64",
             "[FadeSpeed]",
             "40",
             "[LoopModule]",
             "FALSE",
             "[MonoMode]",
             "FALSE",
             "[SpatialSound]",
             "FALSE",
             "[Low Quality]",
             "TRUE",
             "[Panning]",
             "FALSE"}) +
      Lines({"-63", "63", "-63", "63", "-63", "63", "-63", "63", "-63", "63", "-63", "63", "-63", "63", "-63",
             "63"}) +
      Lines({"[Covox]", "888", "888", "[SoundBlaster]", "65535", "7", "1", "[Sonvexa Display Mode]", "3"});
  EXPECT_EQ(ConfigText(PlayerConfig{}), expected);
}

TEST(ConfigTextTest, WrittenSettingsReadBackTheSame) {
  // The rates and the volume sit at the ends of their ranges, and the pans run from -60 to 15 * 8
  // - 60 = 60, so signs and limits have to survive the trip.
  PlayerConfig written;
  written.PlayerMode = 1;
  written.DeviceName = "SoundBlaster Pro (DMA)";
  written.ClassicRate = 0;
  written.AdvancedRate = 65535;
  written.MasterVolume = 255;
  written.FadeSpeed = 7;
  written.LoopModule = written.MonoMode = written.SpatialSound = written.PanningOn = true;
  written.LowQuality = false;
  for (size_t i = 0; i < ChannelCount; ++i) written.ChannelPans[i] = static_cast<int8_t>(i * 8 - 60);
  written.CovoxLeftPort = 0x278;
  written.CovoxRightPort = 0x3BC;
  written.SbBasePort = 0x240;
  written.SbIrq = 5;
  written.SbDma = 3;

  PlayerConfig read;
  ASSERT_TRUE(ReadConfigText(ConfigText(written), read));
  EXPECT_EQ(ConfigText(read), ConfigText(written));
  // The mono port was never set in the written settings; the reader takes it from the first Covox
  // value.
  EXPECT_EQ(read.CovoxMonoPort, 0x278);
}

TEST(ConfigTextTest, HeaderMustBeExact) {
  for (const std::string_view header :
       {"Sonvexa v2.00 - Configuration ", "sonvexa v2.00 - configuration", ""}) {
    PlayerConfig config;
    EXPECT_FALSE(ReadConfigText(Lines({header, "", "[Volume]", "9"}), config));
    EXPECT_EQ(config.MasterVolume, 64);
  }
}

// After FALSE the lines "1" and "2" are not taken as pans but passed over as unknown keys, and the
// volume behind them is still found.
TEST(ConfigTextTest, PanningOffLeavesThePansUnread) {
  PlayerConfig config;
  config.ChannelPans.fill(5);
  ReadConfigText(WithHeader({"[Panning]", "FALSE", "1", "2", "[Volume]", "3"}), config);
  EXPECT_THAT(config.ChannelPans, testing::Each(5));
  EXPECT_EQ(config.MasterVolume, 3);
}

TEST(ConfigTextTest, EndInsideAKeyGivesZerosFalseAndEmpty) {
  PlayerConfig config;
  ReadConfigText(WithHeader({"[Panning]", "TRUE", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}),
                 config);
  // Ten of sixteen pans are given, and the missing six become 0 instead of keeping their defaults.
  EXPECT_THAT(config.ChannelPans, testing::ElementsAre(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 0, 0, 0, 0, 0));

  ReadConfigText(WithHeader({"[Device]"}), config);
  EXPECT_EQ(config.DeviceName, "");
  ReadConfigText(WithHeader({"[SoundBlaster]", "544"}), config);
  EXPECT_EQ(config.SbBasePort, 544);
  EXPECT_EQ(config.SbIrq, 0);
  config.LowQuality = true;
  ReadConfigText(WithHeader({"[Low Quality]"}), config);
  EXPECT_FALSE(config.LowQuality);
}

TEST(ConfigTextTest, ValuesAreReadAsTheRunTimeReadsThem) {
  struct Case {
    std::string Text;
    uint16_t Rate;
  };
  // The second rate must come out as 1 each time, which shows that the first took exactly its own
  // line. A space ends a number, "$" starts a hexadecimal one, and only the low 16 bits are kept:
  // 70000 - 65536 = 4464.
  const Case cases[] = {
      {"[Frequency]\r\n  22050 Hz and more\r\n1\r\n", 22050},
      {"[Frequency]\r\n\r\n\t 11025\r\n1\r\n", 11025},  // an empty line does not count
      {"[Frequency]\r\n$5622\r\n1\r\n", 0x5622},
      {"[Frequency]\r\n-1\r\n1\r\n", 65535},
      {"[Frequency]\r\n70000\r\n1\r\n", 70000 & 0xFFFF},
      {"[Frequency]\n8000\n1\n", 8000},  // line ends of the host's own
  };
  for (const Case& c : cases) {
    PlayerConfig config;
    ReadConfigText(Lines({ConfigHeader, ""}) + c.Text, config);
    EXPECT_EQ(config.ClassicRate, c.Rate) << c.Text;
    EXPECT_EQ(config.AdvancedRate, 1) << c.Text;
  }
}

TEST(ConfigTextTest, BadNumberZeroesTheRestOfItsKeyAndEndsTheReading) {
  PlayerConfig config;
  // Unlike the space in "22050 Hz", a letter directly after the digits spoils the number. Both
  // rates become 0 although 9000 is good, the ports read earlier stay, and the volume is never
  // reached.
  ReadConfigText(WithHeader({"[Covox]", "632", "956", "[Frequency]", "12x", "9000", "[Volume]", "10"}),
                 config);
  EXPECT_EQ(config.CovoxLeftPort, 632);
  EXPECT_EQ(config.ClassicRate, 0);
  EXPECT_EQ(config.AdvancedRate, 0);
  EXPECT_EQ(config.MasterVolume, 64);

  PlayerConfig letters;
  ReadConfigText(WithHeader({"[Volume]", "loud", "[FadeSpeed]", "1"}), letters);
  EXPECT_EQ(letters.MasterVolume, 0);
  EXPECT_EQ(letters.FadeSpeed, 40);
}

TEST(ConfigTextTest, KeysAreExactLaterOnesWinAndOthersAreSkipped) {
  PlayerConfig config;
  // "[volume]" in small letters is no key, and of the two exact ones the later 3 wins. "TRUE "
  // with its space counts as FALSE. Reading ends at the 1Ah character, so the 4 behind it has no
  // effect.
  const std::string text =
      WithHeader({"[volume]", "1", "[Volume]", "2", "[LoopModule]", "TRUE ", "[MonoMode]", "TRUE", "[Volume]",
                  "3", "[Device]", std::string(40, 'D'), "[Covox]", "632", "956", "[SpatialSound]", "TRUE"}) +
      "\x1A[Volume]\r\n4\r\n";
  ReadConfigText(text, config);
  EXPECT_EQ(config.MasterVolume, 3);
  EXPECT_FALSE(config.LoopModule);
  EXPECT_TRUE(config.MonoMode);
  EXPECT_EQ(config.DeviceName, std::string(30, 'D'));
  EXPECT_EQ(config.CovoxLeftPort, 632);
  EXPECT_EQ(config.CovoxMonoPort, 632);
  EXPECT_TRUE(config.SpatialSound);

  // With the advanced set of keys the same text leaves the Covox ports and the spatial sound at
  // their defaults, and the device name is kept at 40 characters instead of being cut to 30.
  PlayerConfig advanced;
  ReadConfigText(text, advanced, ConfigKeys::Advanced);
  EXPECT_EQ(advanced.MasterVolume, 3);
  EXPECT_EQ(advanced.CovoxLeftPort, 888);
  EXPECT_EQ(advanced.DeviceName, std::string(40, 'D'));
  EXPECT_FALSE(advanced.SpatialSound);
}

TEST(ConfigTextTest, DeviceNumberComesFromTheExactName) {
  const std::array<std::string_view, 15> engine = {
      "PC Speaker", "b", "c", "d", "e", "f", "g", "SoundBlaster Pro (DMA)",
      "i",          "j", "k", "l", "m", "n", "o"};
  struct Case {
    std::string_view Name;
    uint16_t Number;
  };
  // The eighth engine name gives 8. Two names outside the list of 15 have fixed numbers, 16 and
  // 21, while a name in other case or an empty one leaves the earlier 4.
  for (const Case c : {Case{"Gravis UltraSound", 21}, Case{"SoundBlaster Pro (DMA)", 8},
                       Case{"Pro Audio Spectrum Plus", 16}, Case{"soundblaster pro (dma)", 4}, Case{"", 4}}) {
    PlayerConfig config;
    config.DeviceNumber = 4;
    config.DeviceName = c.Name;
    DeriveDeviceNumber(config, engine);
    EXPECT_EQ(config.DeviceNumber, c.Number) << c.Name;
  }
}

}  // namespace
}  // namespace sonvexa
