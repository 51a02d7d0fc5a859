/*
 * Exercises path helpers, program ending, directory changes, the floppy count and
 * country-dependent error texts against an emulated DOS whose drive D: is a temporary directory.
 * The fixture sends standard output to a file on that drive, so printed text can be read back
 * through Dir. Tests of program ending go through Runtime::Run, which turns the end into an exit
 * code; others call a DosUtil built over run_. Country data comes either from a hooked DOS
 * interrupt or from the fields of System.Country.
 */
#include "toolbox/dos_util.h"

#include <gmock/gmock.h>

#include "platform/pc/bios_data.h"
#include "tests/support/dos_on_temp_dir.h"
#include "toolbox/int_call.h"
#include "toolbox/intl_settings.h"

namespace sonvexa {
namespace {

TEST(PathTest, BackslashAndSplit) {
  EXPECT_EQ(AddBackslash(""), "");
  EXPECT_EQ(AddBackslash("C:"), "C:\\");
  EXPECT_EQ(AddBackslash("C:\\"), "C:\\");
  const std::string long_path(79, 'A');
  // The limit is 79 characters. A path that already has that length gets no backslash, and a
  // longer one is cut, so 81 characters come back as 79.
  EXPECT_EQ(AddBackslash(long_path), long_path);
  EXPECT_EQ(AddBackslash(long_path + "BC"), long_path);

  // The extension begins at the first dot and keeps at most three letters after it, hence .TAR and
  // not .MOD.
  EXPECT_EQ(ExtractExt("SONG.TAR.MOD"), ".TAR");
  EXPECT_EQ(ExtractName("C:\\MODS\\SONG.MOD"), "SONG");
  EXPECT_EQ(ExtractDir("C:\\MODS\\SONG.MOD"), "C:\\MODS\\");
  EXPECT_EQ(ExtractDir("SONG.MOD"), "");
  EXPECT_EQ(ExtractDir("A:SONG.MOD"), "A:");
  EXPECT_EQ(ExtractNameExt("C:\\X\\LONGFILENAME.MODULE"), "LONGFILE.MOD");
  EXPECT_EQ(ExtractExt("README"), "");

  EXPECT_FALSE(HasDrive("C"));
  EXPECT_TRUE(HasDrive("C:"));
  EXPECT_TRUE(IsDirAttr(0x10));
  // 0x2F sets the low attribute bits except 0x10, so the directory bit alone decides.
  EXPECT_FALSE(IsDirAttr(0x2F));
}

class DosUtilTest : public testing::Test, protected test::DosOnTempDir {
 protected:
  DosUtilTest() {
    // StdOut becomes a second handle to the same file, which is why the first can be closed at
    // once without ending the redirection.
    const uint16_t out = System.Create("D:\\STDOUT.TXT").Value;
    System.ForceDuplicate(out, Dos::StdOut);
    System.Close(out);
  }

  sonvexa::Host host_ = Host.Interfaces();
  Runtime run_{host_, Pc, System, {.ProgramPath = "D:\\SXPCLASS.OVL"}};
};

TEST_F(DosUtilTest, FatalWritesItsLineAndSkipsTheExitProcedures) {
  for (const uint8_t code : {0, 1, 2}) {
    Runtime runtime(host_, Pc, System, {});
    bool ran = false;
    const int exit_code = runtime.Run([&](Runtime& rt) {
      rt.Exits.Add([&] { ran = true; });
      DosUtil util(rt);
      util.Fatal("missing overlay", code);
    });
    EXPECT_EQ(exit_code, code);
    EXPECT_FALSE(ran);
  }
  // The file gathers the output of all three runs. Code 0 writes the bare line, while codes 1 and
  // 2 add the bell character 0x07 after it.
  EXPECT_EQ(Dir.Read("STDOUT.TXT"), "missing overlay\nmissing overlay\n\x07missing overlay\n\x07");
}

TEST_F(DosUtilTest, QuitProgramDropsLaterExitProceduresAndRunsTheEarlierOnce) {
  std::vector<std::string> ran;
  FarPtr break_vector;
  const int code = run_.Run([&](Runtime& rt) {
    rt.Exits.Add([&] { ran.push_back("kit"); });
    static_cast<void>(break_vector = rt.Machine.Vector(BiosBreakVector));
    // The vector is read just before DosUtil is built, so break_vector is the value that has to be
    // back at the end.
    auto util = std::make_shared<DosUtil>(rt);
    rt.Exits.Add([&] { ran.push_back("dropped"); });
    rt.Machine.SetVector(BiosBreakVector, {0x1234, 0x5678});
    // Exit procedures run last in, first out, so this one goes first. It shares ownership of util
    // because Halt leaves the body, and its local pointer, before the procedures run.
    rt.Exits.Add([&ran, util] {
      ran.push_back("launcher");
      util->QuitProgram();
    });
    Halt(9);
  });
  // QuitProgram replaces the exit code 9 from Halt with 0.
  EXPECT_EQ(code, 0);
  EXPECT_THAT(ran, testing::ElementsAre("launcher", "kit"));
  EXPECT_EQ(Pc.Vector(BiosBreakVector), break_vector);
}

TEST_F(DosUtilTest, DirectoriesChangeQuietly) {
  Dir.Write("MODS/NEW/SONG.MOD", "x");
  DosUtil util(run_);
  util.ChangeDir("D:\\MODS");
  EXPECT_EQ(util.GetCurrentDir(), "D:\\MODS");
  util.ChangeDir("NEW");
  EXPECT_EQ(util.GetCurrentDir(), "D:\\MODS\\NEW");
  // Neither a missing directory nor a missing drive raises an error; the current directory simply
  // stays as it was.
  util.ChangeDir("D:\\NOWHERE");
  util.ChangeDir("Q:\\");
  EXPECT_EQ(util.GetCurrentDir(), "D:\\MODS\\NEW");
  util.ChangeDir("D:\\");
  EXPECT_EQ(util.GetCurrentDir(), "D:\\");
  EXPECT_TRUE(util.IsDirectory("D:\\MODS"));
  EXPECT_FALSE(util.IsDirectory("D:\\MODS\\NEW\\SONG.MOD"));
  EXPECT_FALSE(util.IsDirectory("D:\\NOWHERE"));
}

TEST_F(DosUtilTest, FloppyCountReadsTheEquipmentWord) {
  DosUtil util(run_);
  // Bits 6 and 7 hold the number of drives less one: 0x0041 has 1 there and gives 2, 0x00C1 has 3
  // and gives 4. A zero word still counts as one drive.
  for (const auto& [word, count] : {std::pair{0x0000, 1}, std::pair{0x0041, 2}, std::pair{0x00C1, 4}}) {
    Pc.Memory.SetWord(bios_data::Equipment, static_cast<uint16_t>(word));
    EXPECT_EQ(util.FloppyCount(), count);
  }
}

TEST_F(DosUtilTest, ErrorTextSpeaksItalianInItaly) {
  uint16_t country = 39;
  // Stands in for two DOS calls: AH 0x30 reports version 5.0, and AH 0x38 fills the country block
  // at DS:DX with date format 1 and a dot as date separator.
  const InterruptHook dos(Pc, DosVector, [&](RegisterSet& r) {
    if (r.AH() == 0x30) r.AX = 0x0005;
    if (r.AH() != 0x38) return;
    Pc.Memory.SetWord({r.DS, r.DX}, 1);
    Pc.Memory.SetByte({r.DS, static_cast<uint16_t>(r.DX + 11)}, '.');
    // AL 0 asks for the current country, whose code goes back in BX. For a specific country BX
    // keeps what the caller put there, so 500 comes back as 500.
    r.BX = r.AL() == 0 ? country : r.BX;
  });
  DosUtil util(run_);
  EXPECT_EQ(util.ErrorText(10), "Ambiente non valido");
  util.ForceEnglish = true;
  EXPECT_EQ(util.ErrorText(10), "Unknown error");
  util.ForceEnglish = false;
  // The change takes effect on the next ErrorText although util already exists, so the language
  // follows the country at the time of the call.
  country = 44;
  EXPECT_EQ(util.ErrorText(2), "File not found");

  CountryRecord info;
  info.Name = "kept";
  util.GetCountry(500, info);
  EXPECT_EQ(info.Code, 500);
  // Code 500 has no known name, so the old name stays while the code and the block are filled in.
  EXPECT_EQ(info.Name, "kept");
  EXPECT_EQ(info.DateFormat(), 1);
  EXPECT_EQ(info.DateSeparator(), '.');
  util.GetCountry(0, info);
  EXPECT_EQ(info.Name, "United Kingdom");
}

TEST_F(DosUtilTest, CountryComesFromDosItself) {
  System.Country.Code = 39;
  System.Country.DateFormat = date_format::DayMonthYear;
  System.Country.DateSeparator = '/';
  System.Country.TimeSeparator = '.';
  System.Country.TimeFormat = 1;
  DosUtil util(run_);
  EXPECT_EQ(util.ErrorText(2), "File non trovato");
  const IntlSettings intl(util);
  EXPECT_EQ(intl.DateFormat, date_format::DayMonthYear);
  EXPECT_EQ(intl.DateSeparator, '/');
  EXPECT_EQ(intl.TimeSeparator, '.');
  EXPECT_TRUE(intl.Clock24());

  CountryRecord record;
  util.GetCountry(39, record);
  EXPECT_EQ(record.Name, "Italy");
  record.Block.fill(7);
  // A country that DOS does not have: the block stays, and the code and name are the ones asked for.
  util.GetCountry(49, record);
  EXPECT_EQ(record.Block[0], 7);
  EXPECT_EQ(record.Code, 49);
  EXPECT_EQ(record.Name, "Germany");
}

}  // namespace
}  // namespace sonvexa
