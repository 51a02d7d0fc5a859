#include "launcher/launcher.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/pc/bios_data.h"
#include "platform/sound/sound_system.h"
#include "tests/support/dos_on_temp_dir.h"

namespace sonvexa {
namespace {

// The launcher on D:, with its screen texts, a module to tag and PATH on D:\BIN.
class LauncherTest : public testing::Test, protected test::DosOnTempDir {
 protected:
  LauncherTest() {
    std::string texts;
    for (int line = 1; line <= 69; ++line) texts += "line " + std::to_string(line) + "\r\n";
    Dir.Write("SONVEX.000", texts);
    Dir.Write("MUSIC/SONG.MOD", "not really a module");
    std::filesystem::create_directory(Dir / "BIN");
    for (const auto& [name, handle] :
         {std::pair{"D:\\STDOUT.TXT", Dos::StdOut}, std::pair{"D:\\STDERR.TXT", Dos::StdErr}}) {
      const uint16_t file = System.Create(name).Value;
      System.ForceDuplicate(file, handle);
      System.Close(file);
    }
    // One key at a time, as a user types.
    Terminal().Ready = [this] {
      return Pc.Memory.Word(bios_data::KeyBufferHead) == Pc.Memory.Word(bios_data::KeyBufferTail);
    };
    System.ChangeDirectory("D:\\MUSIC");
    System.SetCurrentDrive(3);
  }

  // A program along PATH that writes its arguments, one to a line, beside itself.
  void Recorder(const std::string& name) {
    const std::filesystem::path path =
        Dir.Write("BIN/" + name, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"${0%/*}/ARGS.TXT\"\n");
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  }

  // Enter on the welcome box, a mode key, F3, Space on the first file and F10.
  void PlayFirstFileInMode(char mode_key) {
    Terminal().Press(Key::Enter);
    Terminal().Input.emplace_back(
        TerminalKey{.Char = static_cast<uint8_t>(mode_key), .Modifiers = key_modifier::Alt});
    Terminal().PressFunction(3);
    Terminal().Press(Key::Down);  // past ".."
    Terminal().Type(" ");
    Terminal().PressFunction(10);
  }

  test::FakeTerminal& Terminal() { return Host.Terminal; }

  bool ScreenShows(std::string_view text) {
    std::string screen;
    for (int i = 0; i < 80 * 50; ++i) screen += static_cast<char>(Pc.Memory.Byte(FarPtr{0xB800, 0} + i * 2));
    return screen.find(text) != std::string::npos;
  }
  uint8_t Cell(int x, int y, int byte) const {
    return Pc.Memory.Byte(FarPtr{0xB800, 0} + ((y - 1) * 80 + (x - 1)) * 2 + byte);
  }

  int Run(std::vector<std::string> parameters = {}) {
    sonvexa::Host host = Host.Interfaces();
    Runtime runtime(host, Pc, System,
                    {.ProgramPath = "D:\\LAUNCHER",
                     .Parameters = std::move(parameters),
                     .Environment = {"PATH=D:\\BIN", "TMP=D:\\"}});
    const int code = runtime.Run([](Runtime& rt) { Launcher(rt).Main(); });
    // DOS gives back the memory of a program that ends, so that a test can start the next one.
    System.Memory.FreeAllOf(runtime.PrefixSegment);
    return code;
  }
};

TEST_F(LauncherTest, AnOutsideProgramAlongPathGetsItsTail) {
  Recorder("TRAXWORK.EXE");
  // A DOS program of that name among the music, which the host does not let run, is passed over.
  Dir.Write("MUSIC/TRAXWORK.EXE", "MZ");
  bool box = false;
  Terminal().OnPoll = [&] { box = box || ScreenShows("Fatal Error"); };
  PlayFirstFileInMode('5');  // EDIT
  Terminal().Press(Key::Escape);
  Terminal().Press(Key::Escape);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Dir.Read("BIN/ARGS.TXT"), (Dir / "MUSIC" / "SONG.MOD").string() + "\n");
  EXPECT_FALSE(box);
}

TEST_F(LauncherTest, AMissingProgramShowsTheBox) {
  bool box = false;
  Terminal().OnPoll = [&] { box = box || ScreenShows("External File Not Found. Press <ESC>."); };
  PlayFirstFileInMode('5');
  Terminal().Press(Key::Escape);  // the box
  Terminal().Press(Key::Escape);  // the selector
  Terminal().Press(Key::Escape);  // the launcher
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(box);
}

// A ZIP with one stored member whose name climbs out of any directory.
std::string HostileZip() {
  const std::string name = "../../evil song.mod";
  const std::string data = "MK";
  std::string zip = "PK\x03\x04";
  const auto word = [&](uint16_t value) {
    zip += static_cast<char>(value & 0xFF);
    zip += static_cast<char>(value >> 8);
  };
  word(10);  // version
  word(0);   // flags
  word(0);   // stored
  word(0);
  word(0);  // time, date
  word(0);
  word(0);  // CRC
  word(static_cast<uint16_t>(data.size()));
  word(0);
  word(static_cast<uint16_t>(data.size()));
  word(0);
  word(static_cast<uint16_t>(name.size()));
  word(0);
  return zip + name + data;
}

TEST_F(LauncherTest, AnArchiveMemberLandsUnderAPlainNameAndGoesAfterPlay) {
  Dir.Write("MUSIC/EVIL.ZIP", HostileZip());
  // The archiver records its command line and unpacks by making the file it is asked for.
  const std::filesystem::path path = Dir.Write(
      "BIN/PKUNZIP.EXE", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"${0%/*}/ARGS.TXT\"\nprintf x > \"$3$4\"\n");
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  bool unpacked = false;
  Terminal().OnPoll = [&] { unpacked = unpacked || Dir.Has("EVIL_SON.MOD"); };
  Terminal().Press(Key::Enter);
  Terminal().PressFunction(3);
  Terminal().Press(Key::Down);  // EVIL.ZIP
  Terminal().Type(" ");
  Terminal().PressFunction(10);
  Terminal().Press(Key::Enter);   // the member
  Terminal().Press(Key::Escape);  // no player for it on D:
  Terminal().Press(Key::Escape);
  Terminal().Press(Key::Escape);
  EXPECT_EQ(Run(), 0);
  const std::string archive = (Dir / "MUSIC" / "EVIL.ZIP").string();
  EXPECT_EQ(Dir.Read("BIN/ARGS.TXT"), "/o\n" + archive + "\n" + Dir.Path().string() + "/\nEVIL_SON.MOD\n");
  EXPECT_TRUE(unpacked);
  EXPECT_FALSE(Dir.Has("EVIL_SON.MOD"));
}

TEST_F(LauncherTest, AMemberNeverReplacesAFileThatIsThere) {
  Dir.Write("MUSIC/EVIL.ZIP", HostileZip());
  Dir.Write("EVIL_SON.MOD", "mine");
  Recorder("PKUNZIP.EXE");
  Terminal().Press(Key::Enter);
  Terminal().PressFunction(3);
  Terminal().Press(Key::Down);
  Terminal().Type(" ");
  Terminal().PressFunction(10);
  Terminal().Press(Key::Enter);
  Terminal().Press(Key::Escape);
  Terminal().Press(Key::Escape);
  EXPECT_EQ(Run(), 0);
  EXPECT_FALSE(Dir.Has("BIN/ARGS.TXT"));
  EXPECT_EQ(Dir.Read("EVIL_SON.MOD"), "mine");
}

TEST_F(LauncherTest, AnArchiveListInsideAMenuOpensNoOtherMenu) {
  Dir.Write("MUSIC/EVIL.ZIP", HostileZip());
  bool setup_opened = false;
  Terminal().OnPoll = [&] { setup_opened = setup_opened || Cell(12, 1, 1) == 0x1F; };
  Terminal().Press(Key::Enter);
  Terminal().Input.emplace_back(TerminalKey{.Char = 'f', .Modifiers = key_modifier::Alt});
  Terminal().Press(Key::Enter);  // play files, from the File menu
  Terminal().Press(Key::Down);   // EVIL.ZIP
  Terminal().Type(" ");
  Terminal().PressFunction(10);
  Terminal().Press(Key::Escape);  // no member
  Terminal().Input.emplace_back(TerminalKey{.Char = 's', .Modifiers = key_modifier::Alt});
  for (int n = 0; n < 4; ++n) Terminal().Press(Key::Escape);
  EXPECT_EQ(Run(), 0);
  EXPECT_FALSE(setup_opened);
}

TEST_F(LauncherTest, SettingsChangedInAMenuAreWrittenWhenItCloses) {
  Terminal().Press(Key::Enter);
  Terminal().Input.emplace_back(TerminalKey{.Char = 's', .Modifiers = key_modifier::Alt});
  Terminal().Press(Key::Down);
  Terminal().Press(Key::Down);
  Terminal().Press(Key::Down);
  Terminal().Press(Key::Enter);  // loop the module
  Terminal().Press(Key::Escape);
  Terminal().Press(Key::Escape);
  EXPECT_EQ(Run(), 0);
  EXPECT_NE(Dir.Read("SONVEX.CFG").find("[LoopModule]\r\nTRUE"), std::string::npos) << Dir.Read("SONVEX.CFG");
}

TEST_F(LauncherTest, TheShippedMenusFitTheirWindows) {
  std::ifstream shipped(SOURCE_DIR "/data/SONVEX.000", std::ios::binary);
  std::stringstream texts;
  texts << shipped.rdbuf();
  Dir.Write("SONVEX.000", texts.str());
  // Each menu by the column of its title and the right column of its frame; the bar starts on row 3.
  struct Menu {
    int TitleColumn, FrameRight;
  };
  constexpr Menu Menus[] = {{2, 51}, {11, 54}, {21, 57}};
  constexpr uint8_t OpenTitle = 0x1F, Bar = 0x2E;
  bool bar_outside = false;
  int device_end = 0, mode_end = 0;
  Terminal().OnPoll = [&] {
    for (const Menu& menu : Menus) {
      if (Cell(menu.TitleColumn, 1, 1) != OpenTitle) continue;
      for (int x = menu.FrameRight; x <= 80; ++x) bar_outside = bar_outside || Cell(x, 3, 1) == Bar;
    }
    if (Cell(2, 1, 1) == OpenTitle) {
      // The File menu's values end in one column: the output device on row 5, the mode on row 6.
      for (int x = 2; x < 51; ++x) {
        if (Cell(x, 5, 0) != ' ') device_end = x;
        if (Cell(x, 6, 0) != ' ') mode_end = x;
      }
    }
  };
  Terminal().Press(Key::Enter);
  for (const char menu : {'f', 's', 'd'}) {
    Terminal().Input.emplace_back(
        TerminalKey{.Char = static_cast<uint8_t>(menu), .Modifiers = key_modifier::Alt});
    Terminal().Press(Key::Escape);
  }
  Terminal().Press(Key::Escape);
  EXPECT_EQ(Run(), 0);
  EXPECT_FALSE(bar_outside);
  EXPECT_NE(device_end, 0);
  EXPECT_EQ(device_end, mode_end);
}

TEST_F(LauncherTest, PansFromAnEditedFileKeepTheirBarsInsideThePanel) {
  std::string settings = "Sonvexa v2.00 - Configuration\r\n\r\n[Panning]\r\nTRUE\r\n127\r\n-128\r\n";
  for (int channel = 3; channel <= 16; ++channel) settings += "0\r\n";
  Dir.Write("SONVEX.CFG", settings);
  constexpr uint8_t Frame = 0xBA, Bar = 0xDC;
  bool shown = false, frame_whole = true;
  uint8_t right_end = 0, left_end = 0;
  Terminal().OnPoll = [&] {
    if (!ScreenShows("Panning Control Panel")) return;
    shown = true;
    for (int y = 3; y <= 22; ++y)
      frame_whole = frame_whole && Cell(1, y, 0) == Frame && Cell(80, y, 0) == Frame;
    right_end = Cell(79, 5, 0);  // channel 1, all the way right
    left_end = Cell(2, 6, 0);    // channel 2, all the way left
  };
  Terminal().Press(Key::Enter);
  Terminal().Input.emplace_back(TerminalKey{.Char = 's', .Modifiers = key_modifier::Alt});
  Terminal().Press(Key::End);
  Terminal().Press(Key::Up);
  Terminal().Press(Key::Enter);  // the panning panel
  Terminal().Press(Key::Escape);
  Terminal().Press(Key::Escape);
  Terminal().Press(Key::Escape);
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(shown);
  EXPECT_TRUE(frame_whole);
  EXPECT_EQ(right_end, Bar);
  EXPECT_EQ(left_end, Bar);
}

TEST_F(LauncherTest, ARunTimeErrorEndsWithItsNumberInTheStartDirectory) {
  // The settings cannot be written: a directory stands where the new file would be made.
  std::filesystem::create_directory(Dir / "SONVEX.$$$");
  Terminal().Press(Key::Enter);
  Terminal().Input.emplace_back(TerminalKey{.Char = 's', .Modifiers = key_modifier::Alt});
  Terminal().Press(Key::Escape);  // closing the menu writes the settings
  EXPECT_EQ(Run(), 0);
  const std::string out = Dir.Read("STDOUT.TXT");
  EXPECT_TRUE(out.ends_with("\r\nFatal Error #5!\r\n\x07\r\n")) << out;
  EXPECT_EQ(System.CurrentDirectory(3).Value, "\\MUSIC");
}

TEST_F(LauncherTest, ASignalEndsWithItsCodeAndTheScreenGivenBack) {
  constexpr int Hangup = 1;
  Terminal().Press(Key::Enter);
  Terminal().PressFunction(3);
  Terminal().OnPoll = [&] {
    if (ScreenShows("Space: Tag/Untag")) Terminal().Signal = Hangup;
  };
  EXPECT_EQ(Run(), 128 + Hangup);  // as a shell reports a program that a signal ended
  EXPECT_EQ(Dir.Read("STDOUT.TXT").find("Fatal Error"), std::string::npos);
  EXPECT_EQ(System.CurrentDirectory(3).Value, "\\MUSIC");
}

TEST_F(LauncherTest, TheSwitchGivesTheScreensHeight) {
  const std::pair<std::string, int> cases[] = {
      {"/25", 25}, {"/28", 28}, {"/43", 43}, {"/50", 50}, {"/44", 25}};
  for (const auto& [switch_text, rows] : cases) {
    int welcome_rows = 0;
    Terminal().Cells.clear();
    // Once the terminal shows the welcome box: Enter, and Esc to end.
    Terminal().OnPoll = [&] {
      std::string shown;
      for (size_t at = 0; at < Terminal().Cells.size(); at += 2)
        shown += static_cast<char>(Terminal().Cells[at]);
      if (welcome_rows != 0 || shown.find("Welcome") == std::string::npos) return;
      welcome_rows = Terminal().Picture.Rows;
      Terminal().Press(Key::Enter);
      Terminal().Press(Key::Escape);
    };
    EXPECT_EQ(Run({switch_text}), 0);
    EXPECT_EQ(welcome_rows, rows) << switch_text;
  }
}

TEST_F(LauncherTest, TheDeviceChooserOffersWhatTheModeCanPlay) {
  // Entry n of the chooser stands on row n + 1 from column 44; 17h marks one that cannot be chosen.
  constexpr uint8_t Disabled = 0x17;
  const auto offered = [this](int entry) { return Cell(44, entry + 1, 1) != Disabled; };
  std::vector<bool> classic, edit;
  bool showing = false;
  Terminal().OnPoll = [&] {
    const bool shown = ScreenShows("Gravis UltraSound");
    if (shown && !showing) {
      std::vector<bool>& seen = classic.empty() ? classic : edit;
      for (int entry = 1; entry <= 21; ++entry) seen.push_back(offered(entry));
    }
    showing = shown;
  };
  const auto chooser = [this](char mode) {
    Terminal().Input.emplace_back(
        TerminalKey{.Char = static_cast<uint8_t>(mode), .Modifiers = key_modifier::Alt});
    Terminal().Input.emplace_back(TerminalKey{.Char = 'f', .Modifiers = key_modifier::Alt});
    Terminal().Press(Key::Down);
    Terminal().Press(Key::Down);
    Terminal().Press(Key::Enter);
  };
  Terminal().Press(Key::Enter);
  chooser('1');                // CLASSIC
  Terminal().Press(Key::End);  // Gravis UltraSound, which this mode cannot play
  Terminal().Press(Key::Up);   // past the other cards to SoundBlaster ASP 16
  Terminal().Press(Key::Enter);
  Terminal().Press(Key::Escape);  // the File menu
  chooser('5');                   // EDIT
  Terminal().Press(Key::Escape);
  Terminal().Press(Key::Escape);
  Terminal().Press(Key::Escape);
  EXPECT_EQ(Run(), 0);
  ASSERT_EQ(classic.size(), 21U);
  ASSERT_EQ(edit.size(), 21U);
  EXPECT_TRUE(classic[0]);    // PC Speaker
  EXPECT_TRUE(classic[14]);   // Raw Sample File
  EXPECT_FALSE(classic[15]);  // Pro Audio Spectrum Plus
  EXPECT_TRUE(classic[17]);   // SoundBlaster ASP 16
  EXPECT_FALSE(classic[20]);  // Gravis UltraSound
  for (int entry = 1; entry <= 21; ++entry) EXPECT_EQ(edit[entry - 1], entry == 7) << entry;
  EXPECT_NE(Dir.Read("SONVEX.CFG").find("[Device]\r\nSoundBlaster ASP 16\r\n"), std::string::npos);
}

// The chooser looks for the card where the settings put it: at the port of the file, and at the port
// that the Sound Blaster dialog has stepped to since, also after a card was found elsewhere.
TEST_F(LauncherTest, TheDeviceChooserLooksForTheCardAtTheSetPort) {
  const struct {
    uint16_t Port;  // in the file
    int Steps;      // of the dialog's port entry
    bool Before, After;
  } cases[] = {{0x240, 4, false, true}, {0x220, 1, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Port);
    test::DosOnTempDir pc;
    const SoundSystem card(pc.Pc, pc.Host.Sound, SoundCard::SbPro);  // at 220h
    pc.Dir.Write("SONVEX.000", Dir.Read("SONVEX.000"));
    pc.Dir.Write("SONVEX.CFG", "Sonvexa v2.00 - Configuration\r\n\r\n[SoundBlaster]\r\n" +
                                   std::to_string(c.Port) + "\r\n7\r\n1\r\n");
    test::FakeTerminal& terminal = pc.Host.Terminal;
    terminal.Ready = [&] {
      return pc.Pc.Memory.Word(bios_data::KeyBufferHead) == pc.Pc.Memory.Word(bios_data::KeyBufferTail);
    };
    // Entry 7, "SoundBlaster", on row 8 from column 44; 17h marks one that cannot be chosen.
    std::vector<bool> offered;
    bool showing = false;
    terminal.OnPoll = [&] {
      std::string screen;
      for (int i = 0; i < 80 * 25; ++i)
        screen += static_cast<char>(pc.Pc.Memory.Byte(FarPtr{0xB800, 0} + i * 2));
      const bool shown = screen.find("Gravis UltraSound") != std::string::npos;
      if (shown && !showing)
        offered.push_back(pc.Pc.Memory.Byte(FarPtr{0xB800, 0} + (7 * 80 + 43) * 2 + 1) != 0x17);
      showing = shown;
    };
    const auto open_menu_entry = [&](char menu, int entry) {
      terminal.Input.emplace_back(
          TerminalKey{.Char = static_cast<uint8_t>(menu), .Modifiers = key_modifier::Alt});
      for (int down = 1; down < entry; ++down) terminal.Press(Key::Down);
      terminal.Press(Key::Enter);
    };
    terminal.Press(Key::Enter);  // the welcome box
    open_menu_entry('f', 3);     // the chooser
    terminal.Press(Key::Escape);
    terminal.Press(Key::Escape);  // the File menu
    open_menu_entry('d', 3);      // the Sound Blaster settings
    for (int step = 0; step < c.Steps; ++step) terminal.Press(Key::Enter);
    terminal.Press(Key::Escape);
    terminal.Press(Key::Escape);  // the Devices menu, which writes the file
    open_menu_entry('f', 3);
    terminal.Press(Key::Escape);
    terminal.Press(Key::Escape);
    terminal.Press(Key::Escape);  // the launcher
    sonvexa::Host host = pc.Host.Interfaces();
    Runtime runtime(host, pc.Pc, pc.System, {.ProgramPath = "D:\\LAUNCHER", .Environment = {"TMP=D:\\"}});
    EXPECT_EQ(runtime.Run([](Runtime& rt) { Launcher(rt).Main(); }), 0);
    EXPECT_EQ(offered, (std::vector<bool>{c.Before, c.After}));
  }
}

// A catalogue record: four texts, each a length byte and its characters in a field of its own size.
std::string CatalogueRecord(std::string_view title, std::string_view name, std::string_view size,
                            std::string_view archive) {
  std::string record;
  for (const auto& [text, field] : {std::pair{title, 26}, {name, 13}, {size, 11}, {archive, 13}}) {
    record += static_cast<char>(text.size());
    record += text;
    record.append(field - 1 - text.size(), '\0');
  }
  return record;
}

TEST_F(LauncherTest, TheCatalogueAsksForTheDiskAndPlaysAModuleFromItsArchive) {
  Dir.Write("BIN/LZMODARC", CatalogueRecord("Oxygene", "OXYGENE.MOD", "71040", "ONDISK.LZH") +
                                CatalogueRecord("", "JIMMY.STM", "61880", "SONGS.LZH"));
  Dir.Write("MUSIC/SONGS.LZH", "an archive");
  const std::filesystem::path lha = Dir.Write(
      "BIN/LHA.EXE", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"${0%/*}/ARGS.TXT\"\nprintf x > \"$3$4\"\n");
  std::filesystem::permissions(lha, std::filesystem::perms::owner_all);
  std::string listing, question;
  bool unpacked = false;
  Terminal().OnPoll = [&] {
    if (listing.empty() && ScreenShows("00001")) {
      for (int y = 3; y <= 4; ++y) {
        for (int x = 3; x <= 40; ++x) listing += static_cast<char>(Cell(x, y, 0));
        listing += '|';
      }
    }
    if (ScreenShows("Insert a disk containing: ONDISK.LZH in any drive")) question = "asked";
    unpacked = unpacked || Dir.Has("JIMMY.STM");
  };
  const auto catalogue = [this] {
    Terminal().Input.emplace_back(TerminalKey{.Char = 'f', .Modifiers = key_modifier::Alt});
    Terminal().Press(Key::Down);
    Terminal().Press(Key::Enter);
  };
  Terminal().Press(Key::Enter);
  catalogue();
  Terminal().Press(Key::Enter);   // the first record: its disk is in no drive
  Terminal().Press(Key::Escape);  // cancel
  Terminal().Press(Key::Enter);   // the catalogue again, from the File menu
  Terminal().Press(Key::Down);
  Terminal().Press(Key::Enter);   // the second record, whose archive is here
  Terminal().Press(Key::Escape);  // no player for it on D:
  Terminal().Press(Key::Escape);
  Terminal().Press(Key::Escape);
  EXPECT_EQ(Run(), 0);
  // The record number and the title, or five blanks and the file name; the size from column 36.
  EXPECT_EQ(listing, "00001Oxygene" + std::string(21, ' ') + "71040|00002     JIMMY.STM" +
                         std::string(14, ' ') + "61880|");
  EXPECT_EQ(question, "asked");
  EXPECT_EQ(Dir.Read("BIN/ARGS.TXT"),
            "e\n" + (Dir / "MUSIC" / "SONGS.LZH").string() + "\n" + Dir.Path().string() + "/\nJIMMY.STM\n");
  EXPECT_TRUE(unpacked);
  EXPECT_FALSE(Dir.Has("JIMMY.STM"));
}

TEST_F(LauncherTest, WithoutItsScreenTextsTheLauncherEndsAtOnce) {
  std::filesystem::remove(Dir / "SONVEX.000");
  EXPECT_EQ(Run(), 1);
  EXPECT_NE(Dir.Read("STDOUT.TXT").find("missing overlay\n\x07"), std::string::npos);
}

}  // namespace
}  // namespace sonvexa
