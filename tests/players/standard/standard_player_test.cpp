#include "players/standard/standard_player.h"

#include <gmock/gmock.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/pc/bios_data.h"
#include "platform/pc/video_bios.h"
#include "tests/support/dos_on_temp_dir.h"
#include "tests/support/tiny_mod.h"
#include "toolbox/str_util.h"

namespace sonvexa {
namespace {

using ::testing::HasSubstr;

constexpr std::string_view RawConfig =
    "Sonvexa v2.00 - Configuration\r\n\r\n[Device]\r\nRaw Sample File\r\n[Frequency]\r\n8000\r\n22000\r\n";

class StandardPlayerTest : public ::testing::Test, protected test::DosOnTempDir {
 protected:
  StandardPlayerTest() {
    Dir.Write("SUITE/SONVEX.000", "help\r\n");
    Dir.Write("SUITE/SONVEX.CFG", RawConfig);
    Dir.Write("TEMP/KEEP.TXT", "temporary files live here");
    const std::vector<uint8_t> module = testing::TinyMod();
    Dir.Write("SONG.MOD", std::span<const uint8_t>(module));
    System.SetCurrentDrive(3);
    const uint16_t out = System.Create("D:\\STDOUT.TXT").Value;
    System.ForceDuplicate(out, Dos::StdOut);
    System.Close(out);
  }

  int Play(bool mixer_panel = true) {
    Runtime runtime(host_, Pc, System,
                    {.ProgramPath = "D:\\SUITE\\SXPCLASS.OVL",
                     .Parameters = {"D:\\SONG.MOD"},
                     .Environment = {"TMP=D:\\TEMP"}});
    return runtime.Run([&](Runtime& rt) { StandardPlayer(rt, {.HasMixerPanel = mixer_panel}).PlayerMain(); });
  }

  std::string Screen() {
    std::string text;
    for (int i = 0; i < 80 * 25; ++i) text += static_cast<char>(Pc.Memory.Byte(FarPtr{0xB800, 0} + i * 2));
    return text;
  }

  // Hands the keys out as a user types them, and calls `look` while `left` keys are still to come.
  // Hands the program one key at a time. Once `left` keys are left, `look` sees the screen for a tenth
  // of a second of play before the rest come: a key is taken as soon as the program looks, so the screen
  // gets the time to catch up here.
  void OneKeyAtATime(std::function<void()> look, size_t left) {
    const auto buffer_empty = [this] {
      return Pc.Memory.Word(bios_data::KeyBufferHead) == Pc.Memory.Word(bios_data::KeyBufferTail);
    };
    auto looked_from = std::make_shared<std::optional<Clocks>>();
    const auto looking = [this, buffer_empty, left, looked_from] {
      if (Host.Terminal.Input.size() != left || !buffer_empty()) return false;
      if (!*looked_from) *looked_from = Pc.Now();
      return Pc.Now() - **looked_from < ToClocks(std::chrono::milliseconds(100));
    };
    Host.Terminal.Ready = [buffer_empty, looking] { return buffer_empty() && !looking(); };
    Host.Terminal.OnPoll = [looking, look = std::move(look)] {
      if (looking()) look();
    };
  }

  sonvexa::Host host_ = Host.Interfaces();
};

TEST_F(StandardPlayerTest, PlaysTheSongToItsEndIntoTheRawFile) {
  // A marker left from an earlier run goes.
  Dir.Write("TEMP/THEREISX.TMP");
  EXPECT_EQ(Play(), 0);
  // 64 rows at speed 6 last 7.68 s; the raw file holds a byte a sample at the device's rate.
  const size_t bytes = Dir.Read("SONG.RAW").size();
  EXPECT_NEAR(static_cast<double>(bytes), 7.68 * 8000, 8000 * 0.05);
  EXPECT_FALSE(Dir.Has("TEMP/THEREISX.TMP"));
}

TEST_F(StandardPlayerTest, EscLeavesTheQuitMarker) {
  Host.Terminal.Press(Key::Escape);
  EXPECT_EQ(Play(), 0);
  EXPECT_TRUE(Dir.Has("TEMP/THEREISX.TMP"));
  EXPECT_LT(Dir.Read("SONG.RAW").size(), 8000U);
}

TEST_F(StandardPlayerTest, WithoutItsScreenTextsItEndsWithCode1) {
  std::filesystem::remove(Dir / "SUITE/SONVEX.000");
  EXPECT_EQ(Play(), 1);
  EXPECT_THAT(Dir.Read("STDOUT.TXT"), HasSubstr("missing overlay"));
  EXPECT_FALSE(Dir.Has("SONG.RAW"));
}

TEST_F(StandardPlayerTest, AFileThatDoesNotLoadShowsTheFatalErrorBox) {
  Dir.Write("SONG.MOD", "too short");
  std::string screen;
  OneKeyAtATime([&] { screen = Screen(); }, 1);
  Host.Terminal.Press(Key::Escape);
  EXPECT_EQ(Play(), 0);
  EXPECT_THAT(screen, HasSubstr("File Damaged. Press <ESC>."));
  EXPECT_FALSE(Dir.Has("TEMP/THEREISX.TMP"));
}

TEST_F(StandardPlayerTest, TheMinishellRefusesAParameterThatItHadToCut) {
  Host.Terminal.PressFunction(10);
  // Cut to its first 30 characters, the parameter would be D:\SONG.* and blanks.
  Host.Terminal.Type("DEL D:\\SONG.*" + std::string(21, ' ') + "KEEP\r");
  Host.Terminal.Type("DEL D:\\NONE.*\r");
  std::string screen;
  OneKeyAtATime([&] { screen = Screen(); }, 6);
  Host.Terminal.Type("EXIT\r");
  Host.Terminal.Press(Key::Escape);
  EXPECT_EQ(Play(), 0);
  EXPECT_TRUE(Dir.Has("SONG.MOD"));
  EXPECT_THAT(screen, HasSubstr("Err #3"));
  // A mask that matches nothing reports the search's error.
  EXPECT_THAT(screen, HasSubstr("Err #18"));
}

TEST_F(StandardPlayerTest, TheKeysChangeWhatTheHeaderAndTheChannelViewShow) {
  Host.Terminal.Press(Key::Right);                     // speed 6 to 7
  Host.Terminal.Press(Key::Left, key_modifier::Ctrl);  // tempo 125 to 124
  Host.Terminal.Type("+");                             // volume 64 to 68, every channel with it
  Host.Terminal.Input.emplace_back(TerminalKey{.Char = '1', .Modifiers = key_modifier::Alt});  // channel 1 up
  Host.Terminal.Type("2");    // channel 2 off
  Host.Terminal.Type("/E");   // the song loops, the output filter on
  Host.Terminal.Type("ZZZ");  // nothing, while the screen catches up
  std::string screen;
  std::vector<uint8_t> attributes;
  OneKeyAtATime(
      [&] {
        screen = Screen();
        attributes.clear();
        for (int i = 0; i < 80 * 25; ++i) attributes.push_back(Pc.Memory.Byte(FarPtr{0xB800, 0} + i * 2 + 1));
      },
      1);
  Host.Terminal.Press(Key::Escape);
  EXPECT_EQ(Play(), 0);
  ASSERT_FALSE(screen.empty());
  const auto at = [&](int x, int y, size_t length) { return screen.substr((y - 1) * 80 + x - 1, length); };
  EXPECT_EQ(at(20, 1, 5), "Mem: ");
  EXPECT_EQ(at(72, 1, 6), "Stereo");
  EXPECT_EQ(at(16, 3, 9), "tiny tune");
  EXPECT_EQ(at(16, 4, 8), "001/001/");
  EXPECT_EQ(at(16, 5, 23), "NoiseTracker/ProTracker");
  EXPECT_EQ(at(16, 6, 19), "#15:Raw Sample File");
  EXPECT_EQ(at(38, 7, 3), "026");  // 68 of 255
  EXPECT_EQ(at(49, 3, 3), "007");
  EXPECT_EQ(at(49, 4, 3), "124");
  EXPECT_EQ(at(71, 3, 5), "08000");
  EXPECT_EQ(at(71, 6, 3), "ON ");
  EXPECT_EQ(at(71, 7, 3), "ON ");
  // Five lit cells of the volume bar, sixteen grey.
  EXPECT_EQ(attributes[6 * 80 + 15 + 4], 0x2E);
  EXPECT_EQ(attributes[6 * 80 + 15 + 5], 0x27);
  // The channel view: the sample that plays on channel 1, its gain; channel 2 greyed.
  EXPECT_EQ(at(4, 10, 2), "01");
  EXPECT_EQ(at(7, 10, 12), "instrument 1");
  EXPECT_EQ(at(69, 10, 3), "072");
  EXPECT_EQ(at(69, 12, 3), "068");
  EXPECT_EQ(attributes[10 * 80 + 3], 0x18);
  EXPECT_EQ(attributes[9 * 80 + 3], 0x1F);
}

TEST_F(StandardPlayerTest, SampleDumpsAsStoredAndWithTheSignFlipped) {
  Host.Terminal.Type("S");
  std::string stored;
  OneKeyAtATime([&] { stored = Dir.Has("TEMP/SONG.1") ? Dir.Read("TEMP/SONG.1") : ""; }, 2);
  Host.Terminal.Type("D");
  Host.Terminal.Press(Key::Escape);
  EXPECT_EQ(Play(), 0);
  std::string sample, flipped;
  for (size_t n = 0; n < testing::TinySampleLength; ++n) {
    sample += static_cast<char>(testing::TinySampleByte(1, n));
    flipped += static_cast<char>(testing::TinySampleByte(1, n) ^ 0x80);
  }
  EXPECT_EQ(stored, sample);
  EXPECT_EQ(Dir.Read("TEMP/SONG.1"), flipped);
  EXPECT_FALSE(Dir.Has("TEMP/SONG.2"));  // a sample without data gives no file
}

TEST_F(StandardPlayerTest, MinishellCommandsAnswer) {
  // TYPE reads it as a text file: a CR alone ends a line too, and Ctrl-Z ends the text.
  Dir.Write("NOTE.TXT",
            "first line\r\nsecond\rthird\nlast\x1A"
            "after the end");
  Host.Terminal.PressFunction(10);
  Host.Terminal.Type("volume 10\rxyz\rdel\rcopy a.mod\rtype note.txt\r");
  std::string screen;
  OneKeyAtATime([&] { screen = Screen(); }, 6);
  // A key stops TYPE, so the keys after it wait until its last line is there.
  const auto typed = Host.Terminal.Ready;
  int polls = 0;
  Host.Terminal.Ready = [&] {
    return typed() &&
           (Host.Terminal.Input.size() != 6 || Screen().find("last") != std::string::npos || ++polls > 1000);
  };
  Host.Terminal.Type("EXIT\r");
  Host.Terminal.Press(Key::Escape);
  EXPECT_EQ(Play(), 0);
  for (const std::string_view line : {"New volume is: 74", "Unknown command", "missing parameter",
                                      "too few parameters", "first line", "second", "third", "last"}) {
    EXPECT_THAT(screen, HasSubstr(line));
  }
  EXPECT_THAT(screen, ::testing::Not(HasSubstr("after")));
}

// A ZIP of one member whose header says 400 bytes packed from 1,000.
std::string OneMemberZip() {
  std::string zip = "PK\x03\x04";
  const auto word = [&](uint16_t value) {
    zip += static_cast<char>(value & 0xFF);
    zip += static_cast<char>(value >> 8);
  };
  for (const uint16_t value : {20, 0, 8, 0, 0, 0, 0, 400, 0, 1000, 0, 5, 0}) word(value);
  return zip + "A.MOD" + std::string(400, 'z');
}

TEST_F(StandardPlayerTest, MinishellListsADirectoryAndTheMembersOfAnArchive) {
  Dir.Write("X.ZIP", OneMemberZip());
  // Beside it a file of 3 GB, which takes no room on the disk: the total goes past 2^31.
  constexpr uint64_t BigSize = 3ULL << 30;
  std::filesystem::resize_file(Dir.Write("BIG.MOD", ""), BigSize);
  Host.Terminal.PressFunction(10);
  Host.Terminal.Type("dir *.mod\rinside x.zip\r");
  std::string screen;
  OneKeyAtATime([&] { screen = Screen(); }, 6);
  Host.Terminal.Type("EXIT\r");
  Host.Terminal.Press(Key::Escape);
  EXPECT_EQ(Play(), 0);
  const size_t module_size = testing::TinyMod().size();
  EXPECT_THAT(screen, HasSubstr("Directory of *.MOD"));
  EXPECT_THAT(screen, HasSubstr("SONG.MOD       " + PadLeft(std::to_string(module_size), 10) + "  "));
  EXPECT_THAT(screen, HasSubstr("BIG.MOD        " + std::to_string(BigSize) + "  "));
  EXPECT_THAT(screen, HasSubstr(std::to_string(module_size + BigSize) + " bytes in 2 file(s)"));
  EXPECT_THAT(screen, HasSubstr("A.MOD             400     1000   60.00%  zip-8"));
}

// Whatever the settings file holds, the player starts, takes its keys and ends.
TEST_F(StandardPlayerTest, NoSettingMakesItCrashOrHang) {
  const std::vector<std::string> settings = {
      "[Frequency]\r\n0\r\n0\r\n",
      "[Frequency]\r\n65535\r\n65535\r\n",
      "[Device]\r\nSoundBlaster Pro Mixed (2)\r\n[SoundBlaster]\r\n0\r\n0\r\n0\r\n",
      "[Device]\r\nSoundBlaster Pro (DMA)\r\n[SoundBlaster]\r\n65535\r\n65535\r\n65535\r\n",
      "[Device]\r\nSoundBlaster\r\n[SoundBlaster]\r\n544\r\n2\r\n2\r\n",
      "[Device]\r\nCovox Stereo\r\n[Covox]\r\n0\r\n65535\r\n",
      "[Device]\r\nPC Speaker\r\n[Volume]\r\n300\r\n[FadeSpeed]\r\n0\r\n",
  };
  for (const std::string& setting : settings) {
    SCOPED_TRACE(setting);
    test::DosOnTempDir machine;
    machine.Dir.Write("SUITE/SONVEX.000", "help\r\n");
    machine.Dir.Write("SUITE/SONVEX.CFG", "Sonvexa v2.00 - Configuration\r\n\r\n" + setting);
    const std::vector<uint8_t> module = testing::TinyMod();
    machine.Dir.Write("SONG.MOD", std::span<const uint8_t>(module));
    machine.System.SetCurrentDrive(3);
    // Keys after a while of play: a fade-out, then Esc.
    machine.Host.Terminal.Type("N");
    machine.Host.Terminal.Press(Key::Escape);
    sonvexa::Host host = machine.Host.Interfaces();
    Runtime runtime(host, machine.Pc, machine.System,
                    {.ProgramPath = "D:\\SUITE\\SXPCLASS.OVL", .Parameters = {"D:\\SONG.MOD"}});
    EXPECT_EQ(runtime.Run([](Runtime& rt) { StandardPlayer(rt, {}).PlayerMain(); }), 0);
  }
}

// The screen's height from the font that the launcher left: the lower area's frame ends on the last row,
// and a page of the sample list fills the rows inside it (the module has 31 sample slots).
TEST_F(StandardPlayerTest, TheLowerAreaEndsAtTheLastRowOfEachHeight) {
  struct Height {
    int ScanLines;
    uint8_t Font;  // 0 for the mode's own
    int LastRow;
    int ListRows;
  };
  for (const Height& height :
       {Height{400, 0, 25, 15}, Height{400, rom_font::Font8x14, 26, 16},
        Height{350, rom_font::Font8x8, 41, 31}, Height{400, rom_font::Font8x8, 48, 31}}) {
    SCOPED_TRACE(height.LastRow);
    test::DosOnTempDir machine;
    machine.Dir.Write("SUITE/SONVEX.000", "help\r\n");
    machine.Dir.Write("SUITE/SONVEX.CFG", RawConfig);
    const std::vector<uint8_t> module = testing::TinyMod();
    machine.Dir.Write("SONG.MOD", std::span<const uint8_t>(module));
    machine.System.SetCurrentDrive(3);
    const auto cell = [&](int column, int row, int offset) {
      return machine.Pc.Memory.Byte(FarPtr{0xB800, 0} + ((row - 1) * 80 + column - 1) * 2 + offset);
    };
    std::vector<uint8_t> corners;
    int list_rows = 0;
    machine.Host.Terminal.Type("I");
    machine.Host.Terminal.Press(Key::Escape);
    machine.Host.Terminal.Press(Key::Escape);
    machine.Host.Terminal.Ready = [&] {
      return machine.Pc.Memory.Word(bios_data::KeyBufferHead) ==
             machine.Pc.Memory.Word(bios_data::KeyBufferTail);
    };
    machine.Host.Terminal.OnPoll = [&] {
      if (machine.Host.Terminal.Input.size() != 2 || !machine.Host.Terminal.Ready()) return;
      corners = {cell(1, height.LastRow, 0), cell(80, height.LastRow, 0)};
      list_rows = 0;
      for (int row = 11; row <= 50 && cell(3, row, 1) == 0x10; ++row) ++list_rows;
    };
    sonvexa::Host host = machine.Host.Interfaces();
    Runtime runtime(host, machine.Pc, machine.System,
                    {.ProgramPath = "D:\\SUITE\\SXPCLASS.OVL", .Parameters = {"D:\\SONG.MOD"}});
    EXPECT_EQ(runtime.Run([&](Runtime& rt) {
      rt.Devices.Video.SetScanLines(height.ScanLines);
      rt.Devices.Video.SetMode(video_mode::Text80);
      if (height.Font != 0) rt.Devices.Video.LoadRomFont(height.Font);
      StandardPlayer(rt, {}).PlayerMain();
    }),
              0);
    EXPECT_EQ(corners, (std::vector<uint8_t>{0xC8, 0xBC}));  // the double frame's bottom corners
    EXPECT_EQ(list_rows, height.ListRows - 1);  // the module's only sample with data heads the list
  }
}

}  // namespace
}  // namespace sonvexa
