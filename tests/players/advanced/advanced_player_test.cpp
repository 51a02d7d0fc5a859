/*
 * Runs the whole player in process on a machine in memory, with its files in a temporary folder,
 * and checks the screen, the kit's state and the length of play. A test first queues steps (keys,
 * waits, looks at the screen) and then calls Play, which hooks Look to the terminal's poll. When
 * the player finds no key waiting, Look runs the step at the front of the queue if its condition
 * holds, or else renders 5 ms of sound. Rendered frames are the tests' clock, so no real time is
 * involved. The queue must lead to an end, by Esc or by the song's own.
 */
#include "players/advanced/advanced_player.h"

#include <gmock/gmock.h>

#include <array>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/pc/bios_data.h"
#include "platform/pc/video_bios.h"
#include "platform/sound/sound_system.h"
#include "tests/support/dos_on_temp_dir.h"
#include "tests/support/tiny_mod.h"

namespace sonvexa {
namespace {

using ::testing::HasSubstr;

// Also written into the settings file, so that the frame counts here and the player's rate agree.
constexpr uint16_t Rate = 22000;
constexpr size_t FramesAPoll = Rate / 200;  // 5 ms of sound for every look at the keyboard

std::string Overlay() {
  std::string text;
  for (int line = 1; line <= 45; ++line) text += "text line " + std::to_string(line) + "\r\n";
  return text;
}

}  // namespace

namespace test {

// The text screen as it stood at one moment: characters and attributes, by column and row from 1.
class ScreenShot {
 public:
  // Copies the 4000 bytes of text memory, so a shot taken in a step can still be checked after the
  // player has ended and the screen has changed.
  explicit ScreenShot(const Machine& pc) {
    for (size_t i = 0; i < cells_.size(); ++i)
      cells_[i] = pc.Memory.Byte(FarPtr{0xB800, static_cast<uint16_t>(i)});
  }
  std::string Text(int x, int y, int count) const {
    std::string text;
    for (int i = 0; i < count; ++i) text += static_cast<char>(cells_[Offset(x + i, y)]);
    return text;
  }
  uint8_t Attr(int x, int y) const { return cells_[Offset(x, y) + 1]; }
  // The newline after every row keeps a search from matching text that runs from the end of one
  // row into the next.
  std::string All() const {
    std::string text;
    for (int y = 1; y <= 25; ++y) text += Text(1, y, 80) + "\n";
    return text;
  }

 private:
  // A cell is two bytes, the character and then its attribute: column 16 of row 3 is (2 * 80 + 15)
  // * 2 = 350. Nothing checks the range, and a column past 80 lands in the next row.
  static size_t Offset(int x, int y) {
    return (static_cast<size_t>(y - 1) * 80 + static_cast<size_t>(x - 1)) * 2;
  }
  std::array<uint8_t, 80 * 25 * 2> cells_{};
};

// Pads with zeros on the left: 2 in 3 digits is "002". A longer number stays whole; without the
// max, its negative padding would become a huge size.
inline std::string Digits(int value, int digits) {
  std::string text = std::to_string(value);
  return std::string(static_cast<size_t>(std::max(0, digits - static_cast<int>(text.size()))), '0') + text;
}

}  // namespace test

namespace {

// Runs the player in process with the kit beside it. Every time the loop looks at an empty keyboard,
// either the next step runs, once its condition holds, or the kit plays 5 ms more, which also runs the
// status routine in the kit's timer service.
class AdvancedPlayerTest : public ::testing::Test, protected test::DosOnTempDir {
 protected:
  // Gives every test a complete set of files. A test that needs others calls Module or Settings
  // again before Play, which replaces the whole file.
  AdvancedPlayerTest() {
    Dir.Write("SUITE/SONVEX.000", Overlay());
    Dir.Write("TEMP/KEEP.TXT", "temporary files live here");
    Module(testing::TinyMod());
    Settings("");
    System.SetCurrentDrive(3);
  }

  void Module(const std::vector<uint8_t>& bytes) { Dir.Write("SONG.MOD", std::span<const uint8_t>(bytes)); }
  // `lines` go at the end of the file and may open sections of their own. A section may also
  // repeat an earlier one: a second [Frequency] takes the place of the one written here.
  void Settings(std::string_view lines, std::string_view device = "SoundBlaster Pro") {
    Dir.Write("SUITE/SONVEX.CFG", "Sonvexa v2.00 - Configuration\r\n\r\n[Device]\r\n" + std::string(device) +
                                      "\r\n[Frequency]\r\n15000\r\n" + std::to_string(Rate) + "\r\n" +
                                      std::string(lines));
  }

  // Runs `act` at the first look at the keyboard at which `when` holds.
  void At(std::function<bool()> when, std::function<void()> act) {
    steps_.push_back({std::move(when), std::move(act)});
  }
  // A step without a condition still takes a look of its own, so the player runs between two of
  // them although no sound passes.
  void Then(std::function<void()> act) {
    At([] { return true; }, std::move(act));
  }
  // The key goes into the terminal's input, and Look holds the following steps back until that
  // input and the BIOS key buffer are both empty. The next step therefore finds the key already
  // taken. What the status routine draws in response may still need a Wait.
  void Key(TerminalKey key) {
    Then([this, key] { Host.Terminal.Input.emplace_back(key); });
  }
  void Keys(std::string_view characters) {
    for (const char c : characters) Key({.Char = static_cast<uint8_t>(c)});
  }
  // Key:: still finds the enumeration although a method of that name hides it here, because lookup
  // before :: passes over functions.
  void Esc() { Key({.Name = Key::Escape}); }
  // `ms` of sound before the next step.
  void Wait(int ms) {
    At(
        [this, until = std::make_shared<size_t>(0), ms]() mutable {
          // The target is set when the wait reaches the front of the queue, not when the test
          // queues it, so waits add up one after another. Zero means not set yet, and the shared
          // pointer keeps the value common to copies of the callable. With 200 ms the target lies
          // 4400 frames ahead, or 40 looks.
          if (*until == 0) *until = frames_ + static_cast<size_t>(Rate) * ms / 1000;
          return frames_ >= *until;
        },
        [] {});
  }

  // Every step must have run by the end, unless `every_step` is false; the steps left are then dropped.
  int Play(std::string_view card = "sbpro", std::string module = "D:\\SONG.MOD", bool every_step = true) {
    // Nothing of an earlier run stays on the screen or in the counts of sound.
    for (int i = 0; i < 80 * 25 * 2; ++i) Pc.Memory.SetByte(FarPtr{0xB800, static_cast<uint16_t>(i)}, 0);
    // Wait and PlayedSeconds count from here, so a test may call Play several times in a loop.
    // Files and the machine's state, Num Lock among it, carry over from one run to the next.
    frames_ = 0;
    played_frames_ = 0;
    heard_.clear();
    Runtime runtime(host_, Pc, System,
                    {.ProgramPath = "D:\\SUITE\\SXPADV.OVL",
                     .Parameters = {std::move(module)},
                     .Environment = {"TMP=D:\\TEMP"}});
    kit::SoundKit kit(runtime.Exits, card);
    // Steps reach the kit through this pointer. It is valid while the player runs and is cleared
    // before the kit goes out of scope, so checks that need the kit belong in a step.
    Kit = &kit;
    Host.Terminal.OnPoll = [this] { Look(); };
    const int code = runtime.Run([&](Runtime& rt) {
      // Runs inside the runtime but ahead of the player, which then finds the screen in the state
      // that the test chose.
      if (Screen_) Screen_(rt);
      AdvancedPlayer(rt, kit).AdvPlayerMain();
    });
    Kit = nullptr;
    // A step that never ran would take its expectations with it unnoticed, so leftovers count as a
    // failure.
    if (every_step) EXPECT_TRUE(steps_.empty()) << steps_.size() << " steps never ran";
    steps_.clear();
    return code;
  }

  test::ScreenShot Screen() const { return test::ScreenShot(Pc); }
  // Counts the looks that began with the player active, so its resolution is 5 ms.
  double PlayedSeconds() const { return static_cast<double>(played_frames_) / Rate; }

  kit::SoundKit* Kit = nullptr;
  // The type needs its namespace, since plain Host means the base class's member here.
  sonvexa::Host host_ = Host.Interfaces();
  // Sets up the screen as the launcher leaves it, before the player starts.
  std::function<void(Runtime&)> Screen_;

 private:
  // Steps run strictly in queue order: one whose condition does not hold yet keeps all those
  // behind it waiting, while sound goes on.
  struct Step {
    std::function<bool()> When;
    std::function<void()> Act;
  };

  void Look() {
    // Equal head and tail pointers mean that the BIOS buffer is empty. While a key is on its way,
    // neither a step nor sound comes in between, so the player handles it at the moment the test
    // meant.
    const bool keyboard_empty =
        Pc.Memory.Word(bios_data::KeyBufferHead) == Pc.Memory.Word(bios_data::KeyBufferTail);
    if (!Host.Terminal.Input.empty() || !keyboard_empty) return;
    if (!steps_.empty() && steps_.front().When()) {
      // Moved out and removed before it runs, so the callable does not depend on its place in the
      // queue.
      const Step step = std::move(steps_.front());
      steps_.pop_front();
      step.Act();
      return;
    }
    // A player that never ends would hang the test: a minute of sound is the most any test plays.
    if (frames_ > static_cast<size_t>(Rate) * 60) {
      // Dropping the steps leaves Escape as the sole input. It is pressed again at every further
      // look, which also closes a panel that is open on top of the player.
      ADD_FAILURE() << "the player did not end";
      steps_.clear();
      Host.Terminal.Press(Key::Escape);
      return;
    }
    std::vector<int16_t> sound(FramesAPoll * 2);
    // Taken before rendering, because the song may end within these 5 ms, which then still count
    // as played.
    const bool playing = Kit->PlayerState() != 0;
    Kit->Render(sound);
    for (const int16_t sample : sound) peak_ = std::max(peak_, std::abs(static_cast<int>(sample)));
    heard_.insert(heard_.end(), sound.begin(), sound.end());
    frames_ += FramesAPoll;
    if (playing) played_frames_ += FramesAPoll;
  }

  std::deque<Step> steps_;
  size_t frames_ = 0;
  size_t played_frames_ = 0;

 protected:
  // Play does not reset this; a test that measures several runs sets it to 0 before each.
  int peak_ = 0;                // of all the sound played
  std::vector<int16_t> heard_;  // the sound of the last run, left and right in turn
};

// The environment variable takes precedence over the folder beside the source tree.
std::filesystem::path MusicFolder() {
  if (const char* folder = std::getenv("SONVEXA_MUSIC")) return folder;
  return std::filesystem::path(SOURCE_DIR) / ".." / "shared" / "music";
}

TEST(CardIdFromDeviceName, TakesTheCardsThatTheLauncherNames) {
  struct Case {
    std::string_view Name;
    kit::CardId Id;
  };
  // The card's name must stand at the start, in the same case, and more text may follow it. The
  // longer names have to win over plain SoundBlaster, which they begin with, and a Pro Audio
  // Spectrum without its model is no card.
  for (const Case c :
       {Case{"SoundBlaster", kit::SoundBlaster}, Case{"SoundBlaster Pro Mixed (2)", kit::SoundBlasterPro},
        Case{"SoundBlaster Pro (DMA)", kit::SoundBlasterPro},
        Case{"SoundBlaster ASP 16", kit::SoundBlaster16},
        Case{"Pro Audio Spectrum Plus", kit::ProAudioSpectrumPlus},
        Case{"Pro Audio Spectrum 16", kit::ProAudioSpectrum16}, Case{"Aria Sound Card", kit::Aria},
        Case{"Covox+SoundBlaster", kit::NoCard}, Case{"soundblaster", kit::NoCard},
        Case{"Pro Audio Spectrum", kit::NoCard}, Case{"", kit::NoCard}}) {
    EXPECT_EQ(CardIdFromDeviceName(c.Name), c.Id) << c.Name;
  }
}

TEST_F(AdvancedPlayerTest, PlaysTheSongToItsEndAndLeavesNoMarker) {
  // The marker exists beforehand, so its absence at the end shows that the player removed it and
  // not just that it wrote none.
  Dir.Write("TEMP/THEREISX.TMP");
  Module(testing::TinyMod({.Orders = {0, 1}, .Speed = 1}));
  std::optional<test::ScreenShot> shot;
  // No Esc is queued: the song has to end the player by itself.
  Wait(200);
  Then([&] { shot = Screen(); });
  EXPECT_EQ(Play(), 0);
  EXPECT_FALSE(Dir.Has("TEMP/THEREISX.TMP"));
  // Two patterns of 64 rows at speed 1 and 125 BPM: 128 ticks of 20 ms.
  EXPECT_NEAR(PlayedSeconds(), 2.56, 0.1);
  ASSERT_TRUE(shot);
  EXPECT_THAT(shot->All(), HasSubstr("text line 39"));
  EXPECT_EQ(shot->Text(16, 3, 10), "tiny tune ");
  EXPECT_EQ(shot->Text(16, 5, 23), "NoiseTracker/ProTracker");
  EXPECT_EQ(shot->Text(16, 6, 21), "#2:Sound Blaster Pro ");
  EXPECT_EQ(shot->Text(71, 3, 5), "22000");
  EXPECT_EQ(shot->Text(71, 6, 3), "ON ");
  EXPECT_EQ(shot->Text(71, 7, 4), "OFF ");
  // The channel view: number, instrument, note, volume, effect, pan.
  EXPECT_EQ(shot->Text(4, 10, 24), "01 instrument 1         ");
  EXPECT_EQ(shot->Text(32, 10, 3), "C-5");
  EXPECT_EQ(shot->Attr(32, 10), 0x1C);
  EXPECT_EQ(shot->Text(69, 10, 3), "064");
  EXPECT_EQ(shot->Text(73, 10, 2), "- ");
  EXPECT_EQ(shot->Text(76, 10, 1), "L");
  EXPECT_EQ(shot->Text(76, 11, 1), "R");
}

TEST_F(AdvancedPlayerTest, EscLeavesTheQuitMarkerAndClosesTheKit) {
  Wait(100);
  Esc();
  EXPECT_EQ(Play(), 0);
  EXPECT_TRUE(Dir.Has("TEMP/THEREISX.TMP"));
}

TEST_F(AdvancedPlayerTest, WithoutACardItAsksForOneAndEndsInOrder) {
  struct Case {
    std::optional<std::string_view> Device;  // none: no settings file
    std::string_view Card;
  };
  // The three ways to have no card: a device that the player does not take, a known device that
  // the machine lacks, and no settings at all.
  for (const Case c :
       {Case{"Covox+SoundBlaster", "sbpro"}, Case{"SoundBlaster Pro", "none"}, Case{{}, "sbpro"}}) {
    SCOPED_TRACE(c.Device.value_or("no settings"));
    Dir.Write("TEMP/THEREISX.TMP");
    if (c.Device) {
      Settings("", *c.Device);
    } else {
      std::filesystem::remove(Dir / "SUITE/SONVEX.CFG");
    }
    std::string screen;
    std::string title_row;
    // Waits for the box itself and not for a fixed time, so Esc cannot arrive before there is
    // something to close. Esc here answers the box and must not leave the quit marker.
    At([&] { return Screen().All().find("Fatal Error") != std::string::npos; },
       [&] {
         screen = Screen().All();
         // Row 11 on its own shows that the whole title stands in one row.
         title_row = Screen().Text(1, 11, 80);
       });
    Esc();
    EXPECT_EQ(Play(c.Card), 0);
    EXPECT_THAT(screen, HasSubstr("choose a Sound Blaster"));
    EXPECT_THAT(title_row, HasSubstr(" Fatal Error ")) << "the box fits the screen at its row";
    EXPECT_FALSE(Dir.Has("TEMP/THEREISX.TMP"));
  }
}

TEST_F(AdvancedPlayerTest, WithoutItsScreenTextsItEndsWithCode1BeforeTheKit) {
  std::filesystem::remove(Dir / "SUITE/SONVEX.000");
  // Built by hand because Play keeps its kit to itself, and this test asks the kit afterwards
  // whether it was ever opened. No steps feed the terminal, so the player has to end without a
  // key.
  Runtime runtime(host_, Pc, System,
                  {.ProgramPath = "D:\\SUITE\\SXPADV.OVL", .Parameters = {"D:\\SONG.MOD"}});
  kit::SoundKit kit(runtime.Exits, "sbpro");
  EXPECT_EQ(runtime.Run([&](Runtime& rt) { AdvancedPlayer(rt, kit).AdvPlayerMain(); }), 1);
  EXPECT_FALSE(kit.Ready());
}

TEST_F(AdvancedPlayerTest, AModuleThatDoesNotLoadShowsItsErrorNumber) {
  const std::vector<uint8_t> module = testing::TinyMod();
  struct Case {
    const char* What;
    std::vector<uint8_t> File;
    std::string_view Text;
  };
  // An empty File means that none is written. The text has no valid module tag. The cut leaves 116
  // bytes after the 1084 of the header, while 64 rows of even one channel take 256.
  const std::vector<Case> cases{
      {"no file", {}, "Error #002. Press <ESC>."},
      {"text", std::vector<uint8_t>(3000, 'x'), "Error #003. Press <ESC>."},
      {"cut in its patterns", std::vector<uint8_t>(module.begin(), module.begin() + 1200),
       "Error #002. Press <ESC>."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    std::filesystem::remove(Dir / "SONG.MOD");
    if (!c.File.empty()) Module(c.File);
    std::string screen;
    At([&] { return Screen().All().find("Fatal Error") != std::string::npos; },
       [&] { screen = Screen().All(); });
    Esc();
    EXPECT_EQ(Play(), 0);
    EXPECT_THAT(screen, HasSubstr(c.Text));
    EXPECT_FALSE(Dir.Has("TEMP/THEREISX.TMP"));
  }
}

TerminalKey Plain(Key name, uint8_t modifiers = 0) { return {.Name = name, .Modifiers = modifiers}; }
// Number 12 also serves as the Num Lock switch in the tests below.
TerminalKey Function(int number, uint8_t modifiers = 0) {
  return {.Name = Key::Function, .Function = static_cast<uint8_t>(number), .Modifiers = modifiers};
}
TerminalKey Alt(char c) { return {.Char = static_cast<uint8_t>(c), .Modifiers = key_modifier::Alt}; }

// Low quality reaches the kit's loader: the square wave of the left channels is then heard without the
// values between its two levels that interpolation gives it.
TEST_F(AdvancedPlayerTest, LowQualityPlaysTheSamplesWithoutInterpolation) {
  for (const bool low : {false, true}) {
    SCOPED_TRACE(low);
    Settings(low ? "[Low Quality]\r\nTRUE\r\n" : "[Low Quality]\r\nFALSE\r\n");
    Wait(300);
    Esc();
    EXPECT_EQ(Play(), 0);
    // 100 ms of the left side, from 100 ms after the first sound.
    const auto first = std::find_if(heard_.begin(), heard_.end(), [](int16_t sample) { return sample != 0; });
    // Samples alternate left and right, so the index is first rounded down to an even one, the
    // left sample of its frame: 301 becomes 300. Then 2200 frames, 4400 values, are skipped. The
    // order of the division and the multiplication matters.
    const size_t from = static_cast<size_t>(first - heard_.begin()) / 2 * 2 + Rate / 10 * 2;
    // Keeps the loop below within the recorded sound.
    ASSERT_LT(from + Rate / 10 * 2, heard_.size());
    std::set<int16_t> levels;
    for (size_t n = from; n < from + Rate / 10 * 2; n += 2) levels.insert(heard_[n]);
    if (low) {
      EXPECT_EQ(levels.size(), 2U);
    } else {
      EXPECT_GT(levels.size(), 10U);
    }
  }
}

// The screen's height from the font that the launcher left: the lower area's frame ends on the last row,
// and the channel view has a row for each of 16 channels where the screen has room.
TEST_F(AdvancedPlayerTest, TheLowerAreaEndsAtTheLastRowOfEachHeight) {
  struct Height {
    int ScanLines;
    uint8_t Font;  // 0 for the mode's own
    int LastRow;
    int ChannelRows;
  };
  Module(testing::TinyMod({.Channels = 16}));
  // The channel view starts at row 10. With the frame's bottom in row 25 it has rows 10 to 24, one
  // too few for 16 channels; with row 26 all of them fit.
  for (const Height& height :
       {Height{400, 0, 25, 15}, Height{400, rom_font::Font8x14, 26, 16},
        Height{350, rom_font::Font8x8, 41, 16}, Height{400, rom_font::Font8x8, 48, 16}}) {
    SCOPED_TRACE(height.LastRow);
    // The order matters: the scan lines take effect at the next mode set, and the mode set loads
    // the mode's own font, so another font has to come after it.
    Screen_ = [&](Runtime& rt) {
      rt.Devices.Video.SetScanLines(height.ScanLines);
      rt.Devices.Video.SetMode(video_mode::Text80);
      if (height.Font != 0) rt.Devices.Video.LoadRomFont(height.Font);
    };
    // Reads the screen memory directly, since a ScreenShot ends at row 25.
    const auto cell = [this](int column, int row) {
      return Pc.Memory.Byte(FarPtr{0xB800, 0} + ((row - 1) * 80 + column - 1) * 2);
    };
    std::vector<uint8_t> corners;
    int channel_rows = 0;
    Wait(100);
    Then([&] {
      corners = {cell(1, height.LastRow), cell(80, height.LastRow)};
      // A blank in the first column of the channel number ends the count, and the row limit keeps
      // the frame out of it.
      for (int row = 10; row < height.LastRow && cell(4, row) != ' '; ++row) ++channel_rows;
    });
    Esc();
    EXPECT_EQ(Play(), 0);
    EXPECT_EQ(corners, (std::vector<uint8_t>{0xC8, 0xBC}));  // the double frame's bottom corners
    EXPECT_EQ(channel_rows, height.ChannelRows);
  }
}

TEST_F(AdvancedPlayerTest, HomeStepsBackToTheFirstPosition) {
  // At speed 3 a position lasts 64 * 60 ms = 3.84 s, so within the short waits below the position
  // changes by the keys alone. The screen counts positions from 1 and the kit from 0.
  Module(testing::TinyMod({.Orders = {0, 0, 0, 0, 0, 0, 0, 0}, .Speed = 3}));
  for (int i = 0; i < 5; ++i) Key(Plain(Key::PageDown));
  Wait(50);
  std::optional<test::ScreenShot> at_five;
  Then([&] {
    EXPECT_EQ(Kit->PlayerPosition(), 5);
    at_five = Screen();
  });
  Key(Plain(Key::Home));
  Wait(50);
  std::optional<test::ScreenShot> at_start;
  Then([&] {
    EXPECT_EQ(Kit->PlayerPosition(), 0);
    at_start = Screen();
  });
  Esc();
  EXPECT_EQ(Play(), 0);
  ASSERT_TRUE(at_five && at_start);
  EXPECT_EQ(at_five->Text(16, 4, 8), "006/008/");
  EXPECT_EQ(at_start->Text(16, 4, 8), "001/008/");
}

TEST_F(AdvancedPlayerTest, SpeedAndTempoKeysKeepTheirLimits) {
  struct Case {
    uint8_t Speed, Tempo;
    TerminalKey Key;
    uint8_t NewSpeed, NewTempo;
  };
  const TerminalKey left = Plain(Key::Left), right = Plain(Key::Right);
  const TerminalKey slower = Plain(Key::Left, key_modifier::Ctrl),
                    faster = Plain(Key::Right, key_modifier::Ctrl);
  // Speed stops at 1 and tempo at 255, where one more step would wrap a byte to 0. The other cases
  // show that each key changes its own value and leaves the other one.
  for (const Case& c :
       {Case{1, 125, left, 1, 125}, Case{1, 125, right, 2, 125}, Case{3, 200, left, 2, 200},
        Case{3, 255, faster, 3, 255}, Case{3, 255, slower, 3, 254}, Case{3, 100, faster, 3, 101}}) {
    SCOPED_TRACE(::testing::Message() << +c.Speed << "/" << +c.Tempo);
    Module(testing::TinyMod({.Speed = c.Speed, .Tempo = c.Tempo}));
    Wait(30);
    Key(c.Key);
    Wait(100);
    std::optional<test::ScreenShot> shot;
    Then([&] {
      // The kit packs both into one word, tempo in the high byte: speed 3 at tempo 254 is 0xFE03.
      EXPECT_EQ(Kit->PlayerSpeedTempo(), c.NewTempo << 8 | c.NewSpeed);
      shot = Screen();
    });
    Esc();
    EXPECT_EQ(Play(), 0);
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->Text(49, 3, 3), test::Digits(c.NewSpeed, 3));
    EXPECT_EQ(shot->Text(49, 4, 3), test::Digits(c.NewTempo, 3));
  }
}

TEST_F(AdvancedPlayerTest, AltKeysPanChannelsAndNumLockAddsTen) {
  Module(testing::TinyMod({.Channels = 16}));
  std::vector<int> before;
  Wait(30);
  // The pans from before the keys are kept, to prove later that neighbouring channels did not
  // move.
  Then([&] {
    for (int c = 0; c < 16; ++c) before.push_back(Kit->PlayerChannelSnapshot(c).Pan);
  });
  Key(Function(3, key_modifier::Alt));  // channel 3 full left
  Key(Alt('w'));                        // channel 2 full right
  Key(Function(12));                    // Num Lock on
  Key(Function(3, key_modifier::Alt));  // channel 13 full left
  Key(Alt('5'));                        // channel 15 to the middle
  Key(Alt('0'));                        // channel 20: there is none
  Wait(100);
  std::optional<test::ScreenShot> shot;
  Then([&] {
    // Channels count from 1 on the screen and from 0 in the kit. The plus turns the small integer
    // into an int, so a failure prints a number and not a character.
    const auto pan = [this](int channel) { return +Kit->PlayerChannelSnapshot(channel - 1).Pan; };
    EXPECT_EQ(pan(3), -63);
    EXPECT_EQ(pan(2), 63);
    EXPECT_EQ(pan(13), -63);
    EXPECT_EQ(pan(15), 0);
    for (const int untouched : {1, 4, 10, 14, 16})
      EXPECT_EQ(pan(untouched), before[untouched - 1]) << untouched;
    shot = Screen();
  });
  Esc();
  EXPECT_EQ(Play(), 0);
  ASSERT_TRUE(shot);
  // Channel n stands in row 9 + n: channel 3 in row 12, channel 15 in row 24.
  EXPECT_EQ(shot->Text(76, 12, 1), "L");
  EXPECT_EQ(shot->Text(76, 11, 1), "R");
  EXPECT_EQ(shot->Text(76, 24, 1), "M");
}

TEST_F(AdvancedPlayerTest, DigitsMuteAndBringBackTheirChannel) {
  Wait(30);
  Keys("3");
  Wait(30);
  std::optional<test::ScreenShot> muted;
  Then([&] {
    // The digit 3 is channel index 2 in the kit and row 12 on the screen.
    EXPECT_EQ(Kit->PlayerChannelState(2), kit::ChannelMuted);
    muted = Screen();
  });
  Keys("3");
  Wait(30);
  std::optional<test::ScreenShot> back;
  Then([&] {
    EXPECT_EQ(Kit->PlayerChannelState(2), 0);
    back = Screen();
  });
  Esc();
  EXPECT_EQ(Play(), 0);
  ASSERT_TRUE(muted && back);
  // A muted channel's number and its instrument's column turn from white to dark grey on the same
  // blue.
  EXPECT_EQ(muted->Attr(4, 12), 0x18);
  EXPECT_EQ(muted->Attr(28, 12), 0x18);
  EXPECT_EQ(back->Attr(4, 12), 0x1F);
}

TEST_F(AdvancedPlayerTest, ScorePagesAreRefusedAndTheViewStaysAway) {
  Wait(30);
  Key(Function(4));
  Wait(200);
  std::optional<test::ScreenShot> refused;
  // Taken 200 ms after the key, so the status routine has had several passes in which it could
  // have drawn the channels over the message. Row 10, the first channel's, must still be blank.
  Then([&] { refused = Screen(); });
  Key(Function(8));
  Wait(30);
  std::optional<test::ScreenShot> channels;
  Then([&] { channels = Screen(); });
  Esc();
  EXPECT_EQ(Play(), 0);
  ASSERT_TRUE(refused && channels);
  EXPECT_EQ(refused->Text(3, 15, 40), "Sonvexa 2.00 Advanced Mode doesn't allow");
  EXPECT_EQ(refused->Text(3, 16, 45), "        the partiture display mode!          ");
  EXPECT_EQ(refused->Text(3, 10, 76), std::string(76, ' '));
  EXPECT_EQ(channels->Text(4, 10, 2), "01");
}

TEST_F(AdvancedPlayerTest, TheVolumeStaysWithin0And64AndReachesTheKit) {
  struct Case {
    std::string_view Volume;
    std::string_view Keys;
    uint8_t Kit;
    int Lit;
    std::string_view Percent;
    bool NumLock = false;  // then + and - step by 1
  };
  // A key moves the volume by 4, or by 1 with Num Lock: 10 with ++- ends at 14 or at 11. Results
  // outside 0 to 64 stop at the limit. Lit cells are volume * 21 / 64 and the percentage volume *
  // 100 / 64, both rounded down, so 14 gives 4 cells and 021.
  for (const Case& c :
       {Case{"255", "", 64, 21, "100"}, Case{"62", "+", 64, 21, "100"}, Case{"32", "", 32, 10, "050"},
        Case{"2", "-", 0, 0, "000"}, Case{"10", "++-", 14, 4, "021"}, Case{"10", "++-", 11, 3, "017", true},
        Case{"63", "++", 64, 21, "100", true}, Case{"1", "--", 0, 0, "000", true}}) {
    SCOPED_TRACE(::testing::Message() << c.Volume << (c.NumLock ? " with Num Lock" : ""));
    Settings("[Volume]\r\n" + std::string(c.Volume) + "\r\n");
    Wait(30);
    if (c.NumLock) Key(Function(12));
    Keys(c.Keys);
    if (c.NumLock) Key(Function(12));  // off again for the next case
    Wait(60);
    std::optional<test::ScreenShot> shot;
    Then([&] {
      EXPECT_EQ(Kit->MixerMasterVolume(), c.Kit);
      shot = Screen();
    });
    Esc();
    EXPECT_EQ(Play(), 0);
    ASSERT_TRUE(shot);
    int lit = 0;
    for (int x = 16; x < 16 + 21; ++x) {
      // The bar has its 21 block characters at any volume; the lit part differs by colour alone.
      EXPECT_EQ(shot->Text(x, 7, 1), "\xDB");
      lit += shot->Attr(x, 7) == 0x2E ? 1 : 0;
    }
    EXPECT_EQ(lit, c.Lit);
    EXPECT_EQ(shot->Text(38, 7, 3), c.Percent);
  }
}

TEST_F(AdvancedPlayerTest, ALoopingSongEndsAtItsLastRowOnceSlashIsPressed) {
  Module(testing::TinyMod({.Orders = {0, 0}, .Speed = 2}));
  Settings("[LoopModule]\r\nTRUE\r\n");
  // The first pass lasts 5.12 s, so the loop is switched off well before its end and the song
  // stops in that same pass.
  Wait(3000);
  std::optional<test::ScreenShot> looping;
  Then([&] {
    EXPECT_NE(Kit->PlayerState(), 0);
    looping = Screen();
  });
  Keys("/");
  EXPECT_EQ(Play(), 0);
  EXPECT_FALSE(Dir.Has("TEMP/THEREISX.TMP"));
  ASSERT_TRUE(looping);
  EXPECT_EQ(looping->Text(71, 7, 3), "ON ");
  // 128 rows of 40 ms; the loop ends on the last row, which starts at 5.08 s.
  EXPECT_NEAR(PlayedSeconds(), 5.09, 0.05);
}

// Speed 1 at these tempos makes the song's last row last 10 to 17 ms, less than the 25 ms between two
// looks of the status routine: the end is seen all the same, in the pass that / was pressed in.
TEST_F(AdvancedPlayerTest, AShortLastRowEndsTheSongToo) {
  for (const uint8_t tempo : {255, 230, 200, 150}) {
    SCOPED_TRACE(+tempo);
    Module(testing::TinyMod({.Orders = {0, 0}, .Speed = 1, .Tempo = tempo}));
    Settings("[LoopModule]\r\nTRUE\r\n");
    // Pressed at the very start, so the first time the song reaches its end must be the last.
    Keys("/");
    EXPECT_EQ(Play(), 0);
    const double row = 2.5 / tempo;  // s
    // The allowance covers one interval of the status routine, 25 ms, and one look of 5 ms.
    EXPECT_NEAR(PlayedSeconds(), 128 * row, 0.03);
  }
}

// The song's end passes while the Minishell holds the status routine out: play ends as the shell closes,
// not one pass of the looping song later.
TEST_F(AdvancedPlayerTest, AnEndBehindTheMinishellEndsPlayWhenItCloses) {
  Module(testing::TinyMod({.Orders = {0, 0}, .Speed = 1, .Tempo = 255}));  // 1.25 s a pass
  Settings("[LoopModule]\r\nTRUE\r\n");
  Keys("/");
  Key(Function(10));
  // The pass ends at 1.25 s, behind the open shell. Waiting for the next end would give 2.5 s, far
  // outside the allowance below.
  Wait(1500);
  Keys("EXIT\r");
  EXPECT_EQ(Play(), 0);
  EXPECT_NEAR(PlayedSeconds(), 1.5, 0.1);
}

TEST_F(AdvancedPlayerTest, TheFadeOutEndsPlayWhenTheVolumeIsDown) {
  // The loop rules out the song's own end as the reason that play stops.
  Settings("[LoopModule]\r\nTRUE\r\n[FadeSpeed]\r\n40\r\n");
  Wait(100);
  double started = 0;
  // The start is read in a step right before the keys, because the wait ahead of them has already
  // added to the time played.
  Then([&] { started = PlayedSeconds(); });
  Keys("N+");
  EXPECT_EQ(Play(), 0);
  EXPECT_FALSE(Dir.Has("TEMP/THEREISX.TMP"));
  // 160 a call at 40 calls a second: 65 steps of 256 take 104 calls.
  EXPECT_NEAR(PlayedSeconds() - started, 2.6, 0.1);
}

TEST_F(AdvancedPlayerTest, LevelBarsFallWithTheTicksSinceTheNote) {
  Settings("[LoopModule]\r\nTRUE\r\n");
  int lit_bars = 0, empty_bars = 0;
  // The looks are spread over four seconds, so they meet the bar at many ages of the note.
  for (int look = 0; look < 40; ++look) {
    Wait(100);
    Then([&] {
      const test::ScreenShot shot = Screen();
      // Screen and snapshot come from the same look, with no sound rendered between them, so the
      // bar can be compared exactly.
      const kit::ChannelSnapshot snap = Kit->PlayerChannelSnapshot(0);
      // The level starts at 63 and loses one for every tick; a channel without volume has none.
      // Two levels make one cell: 10 ticks after the note, level 53 lights 26 of the 32 cells.
      const int level =
          Kit->MixerChannelVolume(0) != 0 && snap.TicksSinceNote < 63 ? 63 - snap.TicksSinceNote : 0;
      const std::string bar = shot.Text(36, 10, 32);
      EXPECT_EQ(bar, std::string(level / 2, '\x16') + std::string(32 - level / 2, ' '))
          << snap.TicksSinceNote;
      (level / 2 > 0 ? lit_bars : empty_bars) += 1;
    });
  }
  Esc();
  EXPECT_EQ(Play(), 0);
  // Both counts are needed: a bar stuck at full or at empty would leave one of them at zero.
  EXPECT_GT(lit_bars, 5);
  EXPECT_GT(empty_bars, 5);
}

TEST_F(AdvancedPlayerTest, TheInstrumentListPagesWithinItsInstruments) {
  Module(testing::TinyMod({.SampledInstruments = 26}));
  Wait(30);
  Keys("I");
  std::optional<test::ScreenShot> first;
  // No wait is needed, since this step cannot run before the player has taken the key and looks
  // for another.
  Then([&] { first = Screen(); });
  // Twenty presses are more than the 16 lines that the list can move, so the last ones meet its
  // limit.
  for (int i = 0; i < 20; ++i) Key(Plain(Key::Down));
  std::optional<test::ScreenShot> last;
  Then([&] { last = Screen(); });
  // The first Esc closes the list and brings the channel view back; the second one ends the
  // player.
  Esc();
  Wait(30);
  std::optional<test::ScreenShot> after;
  Then([&] { after = Screen(); });
  Esc();
  EXPECT_EQ(Play(), 0);
  ASSERT_TRUE(first && last && after);
  EXPECT_EQ(first->Text(3, 10, 70), "01. instrument 1" + std::string(26, ' ') + "32" + std::string(8, ' ') +
                                        "0" + std::string(9, ' ') + "32" + std::string(6, ' '));
  // 31 instruments, 15 rows a page: the top goes no further than 17.
  EXPECT_EQ(last->Text(3, 10, 19), "17. instrument 17  ");
  // With 17 at the top, row 19 holds instrument 26, the last that has a sample. Those after it are
  // left blank.
  EXPECT_EQ(last->Text(3, 19, 19), "26. instrument 26  ");
  EXPECT_EQ(last->Text(3, 20, 75), std::string(75, ' '));
  EXPECT_EQ(last->Attr(3, 24), 0x10);
  EXPECT_EQ(after->Text(4, 10, 2), "01");
}

TEST_F(AdvancedPlayerTest, DumpsWriteTheSampleBytesAsStoredOrWithTheSignFlipped) {
  Module(testing::TinyMod({.SampledInstruments = 3}));
  std::vector<std::string> stored, flipped;
  // Queues a step that reads the files in the middle of the run. Both keys write the same names,
  // so the first set has to be read before D replaces it. The vectors are filled during Play and
  // must outlive it.
  const auto read = [this](std::vector<std::string>& files) {
    Then([this, &files] {
      for (int i = 1; i <= 4; ++i)
        files.push_back(Dir.Has("TEMP/SONG." + std::to_string(i)) ? Dir.Read("TEMP/SONG." + std::to_string(i))
                                                                  : "none");
    });
  };
  Wait(30);
  Keys("S");
  read(stored);
  Keys("D");
  read(flipped);
  Esc();
  EXPECT_EQ(Play(), 0);
  ASSERT_EQ(stored.size(), 4U);
  ASSERT_EQ(flipped.size(), 4U);
  for (int i = 1; i <= 3; ++i) {
    std::string bytes, unsigned_bytes;
    for (size_t n = 0; n < testing::TinySampleLength; ++n) {
      bytes += static_cast<char>(testing::TinySampleByte(i, n));
      // Flipping the top bit turns signed samples into unsigned ones: 0x80, which is -128, becomes
      // 0x00.
      unsigned_bytes += static_cast<char>(testing::TinySampleByte(i, n) ^ 0x80);
    }
    EXPECT_EQ(stored[i - 1], bytes) << i;
    EXPECT_EQ(flipped[i - 1], unsigned_bytes) << i;
  }
  // There is no fourth sample, so no file may appear for it.
  EXPECT_EQ(stored[3], "none");
}

TEST_F(AdvancedPlayerTest, ThirtyTwoChannelsStayWithinTheScreen) {
  Module(testing::TinyMod({.Channels = 32, .SampledInstruments = 2}));
  Wait(100);
  std::optional<test::ScreenShot> channels;
  Then([&] { channels = Screen(); });
  Key(Function(12));
  Keys("9");  // channel 19 has no key
  Key(Function(7));
  Wait(100);
  std::optional<test::ScreenShot> grid;
  Then([&] {
    // Num Lock makes 9 mean channel 19, index 18 in the kit, which has to stay unmuted.
    EXPECT_EQ(Kit->PlayerChannelState(18), 0);
    grid = Screen();
  });
  Esc();
  EXPECT_EQ(Play(), 0);
  ASSERT_TRUE(channels && grid);
  // Rows 10 to 24 take 15 of the 32 channels, and the frame's bottom row below them must be
  // intact.
  EXPECT_EQ(channels->Text(4, 24, 2), "15");
  EXPECT_EQ(channels->Text(1, 25, 80), "\xC8" + std::string(78, '\xCD') + "\xBC");
  // The grid runs down three columns of 15: instrument 30 ends the second one at row 24 and 31
  // starts the third at row 10.
  EXPECT_EQ(grid->Text(3, 10, 12), "instrument 1");
  EXPECT_EQ(grid->Attr(3, 10), 0x4E);
  EXPECT_EQ(grid->Text(28, 24, 13), "instrument 30");
  EXPECT_EQ(grid->Text(53, 10, 13), "instrument 31");
  EXPECT_EQ(grid->Text(1, 25, 80), "\xC8" + std::string(78, '\xCD') + "\xBC");
}

TEST_F(AdvancedPlayerTest, TheMixerPanelNeedsACardWithAMixer) {
  struct Case {
    std::string_view Device, Card;
    bool Panel;
  };
  for (const Case& c : {Case{"SoundBlaster Pro", "sbpro", true}, Case{"SoundBlaster", "sb", false}}) {
    SCOPED_TRACE(c.Device);
    Settings("", c.Device);
    Wait(30);
    Keys("M");
    Wait(30);
    std::optional<test::ScreenShot> shot;
    Then([&] { shot = Screen(); });
    // An open panel takes one Esc for itself. Without a panel the first Esc already ends the
    // player, and a second one would be left over as a step that never ran.
    if (c.Panel) Esc();
    Esc();
    EXPECT_EQ(Play(c.Card), 0);
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->All().find("SoundBlaster Pro (v3.02) Mixer Control") != std::string::npos, c.Panel);
  }
}

TEST_F(AdvancedPlayerTest, HelpMinishellAndARateOf0) {
  // The second [Frequency] section replaces the rate that Settings writes first. A rate of 0 is
  // raised to 4000, as the screen shows below.
  Settings("[Volume]\r\n60\r\n[Frequency]\r\n15000\r\n0\r\n");
  Wait(30);
  Key(Function(1));
  Wait(60);
  std::optional<test::ScreenShot> help;
  Then([&] { help = Screen(); });
  Key(Function(10));
  Keys("volume 10\r");
  std::optional<test::ScreenShot> shell;
  Then([&] {
    EXPECT_EQ(Kit->MixerMasterVolume(), 64);
    shell = Screen();
  });
  // The shell has to be left before Esc can reach the player.
  Keys("EXIT\r");
  Esc();
  EXPECT_EQ(Play(), 0);
  ASSERT_TRUE(help && shell);
  EXPECT_EQ(help->Text(5, 11, 11), "text line 1");
  EXPECT_EQ(help->Text(5, 24, 12), "text line 14");
  EXPECT_EQ(help->Text(71, 3, 5), "04000");
  EXPECT_THAT(shell->All(), HasSubstr("New volume is: 64"));
}

// The help pages that the suite ships stay within the lower window's frame.
TEST_F(AdvancedPlayerTest, TheShippedHelpPagesFitThePanel) {
  // Binary mode keeps the line ends as they are in the file.
  std::ifstream shipped(SOURCE_DIR "/data/SONVEX.000", std::ios::binary);
  std::stringstream texts;
  texts << shipped.rdbuf();
  Dir.Write("SUITE/SONVEX.000", texts.str());
  std::vector<test::ScreenShot> pages;
  for (const int key : {1, 2}) {
    Key(Function(key));
    Wait(30);
    Then([&] { pages.push_back(Screen()); });
  }
  Esc();
  EXPECT_EQ(Play(), 0);
  ASSERT_EQ(pages.size(), 2U);
  EXPECT_EQ(pages[0].Text(5, 11, 25), "Keys while a module plays");
  EXPECT_EQ(pages[1].Text(5, 11, 15), "Views and tools");
  for (const test::ScreenShot& page : pages) {
    // The right edge of the frame is column 80, so a help line that is too long would overwrite it
    // in its row.
    for (int y = 10; y <= 24; ++y) EXPECT_EQ(page.Text(80, y, 1), "\xBA") << "row " << y;
  }
}

// On a Sound Blaster Pro the player sets the mixer's stereo switch from the settings, and F and G switch
// its output filter on and off.
TEST_F(AdvancedPlayerTest, SetsTheStereoSwitchAndFAndGTheOutputFilter) {
  // The card sits on the same machine as the player and outlives both runs, so the mixer's
  // registers can be read back while the player uses them.
  SoundSystem sound(Pc, Host.Sound, SoundCard::SbPro);
  SbMixer mixer(Pc);
  mixer.Init(1, 0x220);
  struct Case {
    std::string_view Mono;
    uint8_t Stereo;
  };
  for (const Case c : {Case{"FALSE", 1}, Case{"TRUE", 0}}) {
    SCOPED_TRACE(c.Mono);
    Settings("[MonoMode]\r\n" + std::string(c.Mono) + "\r\n");
    std::vector<int> filter;
    // Queues one reading of the filter. Three readings, before the keys, after F and after G, give
    // the list checked at the end. One key is sent in lower case and the other in upper case.
    const auto look = [&] { Then([&] { filter.push_back(mixer.Get(sb_mixer::OutputFilter)); }); };
    Wait(30);
    Then([&] { EXPECT_EQ(mixer.Get(sb_mixer::StereoOutput), c.Stereo); });
    look();
    Keys("f");
    look();
    Keys("G");
    look();
    Esc();
    EXPECT_EQ(Play(), 0);
    EXPECT_EQ(filter, (std::vector<int>{0, 1, 0}));
  }
}

// Damaged files either load or give the error box; whatever loads plays and takes the keys that read
// the module's records, and the program ends in order.
TEST_F(AdvancedPlayerTest, DamagedModulesNeverCrashIt) {
  const std::vector<uint8_t> module =
      testing::TinyMod({.Channels = 8, .Orders = {0, 1, 0}, .SampledInstruments = 3});
  // The fixed seed makes the same 24 files at every run, so a failing variant number can be
  // reproduced.
  std::mt19937 random(8);
  int played = 0;
  for (int variant = 0; variant < 24; ++variant) {
    SCOPED_TRACE(variant);
    std::vector<uint8_t> damaged = module;
    // Bytes of the header (names, sample records, order table, tag) and of the patterns.
    for (int n = 0; n < 12; ++n) damaged[random() % 1100] = static_cast<uint8_t>(random());
    // The header is 1084 bytes long, so this one falls among the pattern data. Every third variant
    // also loses up to 199 bytes at its end.
    damaged[1084 + random() % 2048] = static_cast<uint8_t>(random());
    if (variant % 3 == 0) damaged.resize(damaged.size() - random() % 200);
    Module(damaged);
    Wait(100);
    // Runs for refused modules too, where the error box is up and the state is 0.
    Then([&] { played += Kit->PlayerState() != 0 ? 1 : 0; });
    Key(Function(7));
    Wait(50);
    Keys("I");
    Esc();
    Keys("S");
    Wait(50);
    Esc();
    // Leftover steps are allowed here: on a refused module the first Esc closes the error box and
    // ends the player, while on one that plays it closes the instrument list and the rest of the
    // keys follow.
    EXPECT_EQ(Play("sbpro", "D:\\SONG.MOD", false), 0);
  }
  // Both ends are taken: some of them play, the others are refused.
  EXPECT_GT(played, 4);
  EXPECT_LT(played, 24);
}

// The AMF modules of the music folder beside the checkout, which stay outside the repository; skipped
// when there are none.
TEST_F(AdvancedPlayerTest, TheAmfModulesOfTheMusicFolderPlay) {
  std::vector<std::filesystem::path> modules;
  if (std::filesystem::is_directory(MusicFolder())) {
    for (const auto& entry : std::filesystem::directory_iterator(MusicFolder())) {
      if (entry.path().extension() == ".AMF") modules.push_back(entry.path());
    }
  }
  if (modules.empty()) GTEST_SKIP() << "no AMF modules in " << MusicFolder();
  for (const std::filesystem::path& module : modules) {
    SCOPED_TRACE(module.filename().string());
    // Each module takes the place of the last one under a short name that fits DOS.
    std::filesystem::copy_file(module, Dir / "SONG.AMF", std::filesystem::copy_options::overwrite_existing);
    peak_ = 0;
    Wait(3000);
    std::optional<test::ScreenShot> shot;
    Then([&] { shot = Screen(); });
    Esc();
    EXPECT_EQ(Play("sbpro", "D:\\SONG.AMF"), 0);
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->Text(16, 5, 15), "Advanced Module");
    EXPECT_GT(peak_, 1000);
    // Three seconds in, rows have passed and some channel plays a named instrument at a volume.
    EXPECT_NE(shot->Text(16, 4, 11).substr(8, 3), "001") << shot->Text(16, 4, 17);
    int named = 0, heard = 0;
    for (int y = 10; y <= 24; ++y) {
      named += shot->Text(7, y, 20) != std::string(20, ' ') ? 1 : 0;
      // Blanks mean that the row has no channel, and 000 that its channel is silent.
      heard += shot->Text(69, y, 3) != "000" && shot->Text(69, y, 3) != "   " ? 1 : 0;
    }
    EXPECT_GT(named, 0) << shot->All();
    EXPECT_GT(heard, 0) << shot->All();
  }
}

}  // namespace
}  // namespace sonvexa
