/*
 * Checks text files written and read by line on top of DOS. A file goes through Assign, then
 * Reset, Rewrite or Append, and finally Close. Failures are not returned but left in the Runtime's
 * I/O result, which blocks further work until IoResult fetches it, or ends the program when
 * checking is on.
 */
#include "platform/runtime/text_file.h"

#include <gmock/gmock.h>

#include "tests/support/dos_on_temp_dir.h"

namespace sonvexa {
namespace {

using testing::ElementsAre;

class TextFileTest : public testing::Test, protected test::DosOnTempDir {
 protected:
  // With checking on, a failure would end the program instead of leaving a result to look at.
  TextFileTest() { Run.IoChecking = false; }

  std::vector<std::string> Lines(std::string_view name) {
    TextFile file(Run);
    file.Assign(name);
    file.Reset();
    std::vector<std::string> lines;
    while (!file.Eof()) lines.push_back(file.ReadLine());
    return lines;
  }

  sonvexa::Host host_ = Host.Interfaces();
  Runtime Run{host_, Pc, System, {}};
};

TEST_F(TextFileTest, WritesCrLfAndReadsAnyLineEndUpToCtrlZ) {
  {
    TextFile file(Run);
    file.Assign("D:\\SONVEX.CFG");
    file.Rewrite();
    file.WriteLine("Sonvexa v2.00 - Configuration");
    file.Write("Mode=");
    file.WriteLine("1");
    file.Close();
  }
  EXPECT_EQ(Dir.Read("SONVEX.CFG"), "Sonvexa v2.00 - Configuration\r\nMode=1\r\n");
  EXPECT_THAT(Lines("D:\\SONVEX.CFG"), ElementsAre("Sonvexa v2.00 - Configuration", "Mode=1"));

  // LF, CR and CR LF each end one line. Ctrl-Z ends the file, so "last" counts as a line without a
  // line end, and what follows is never read.
  Dir.Write("mixed.txt", "unix\nmac\rdos\r\nlast\x1Ahidden\r\n");
  EXPECT_THAT(Lines("D:\\MIXED.TXT"), ElementsAre("unix", "mac", "dos", "last"));

  // A long line keeps 255 characters and the next line starts where it should.
  Dir.Write("long.txt", std::string(300, 'x') + "\r\nnext");
  // Of 300 characters, 255 are kept and the other 45 are skipped; they do not become a line of
  // their own.
  const std::vector<std::string> lines = Lines("D:\\LONG.TXT");
  ASSERT_EQ(lines.size(), 2U);
  EXPECT_EQ(lines[0].size(), TextFile::MostLine);
  EXPECT_EQ(lines[1], "next");
  EXPECT_EQ(Run.IoResult(), 0);
}

TEST_F(TextFileTest, AppendWritesOverAClosingCtrlZ) {
  Dir.Write("log.txt", "one\r\n\x1A");
  TextFile file(Run);
  file.Assign("D:\\LOG.TXT");
  // Writing starts at the Ctrl-Z, not after it. Left in place, it would hide "two" from a reader
  // that stops there.
  file.Append();
  file.WriteLine("two");
  file.Close();
  EXPECT_EQ(Dir.Read("log.txt"), "one\r\ntwo\r\n");
}

TEST_F(TextFileTest, FailuresWaitInIoResultAndStopWhatFollows) {
  struct Case {
    std::string_view What;
    std::function<void(TextFile&)> Do;
    uint16_t Result;
  };
  Dir.Write("there.txt", "x\r\n");
  // Each case is a chain of calls in which the last one fails. The plain 2 and 3 are DOS's own
  // codes for a missing file and a missing path.
  const std::vector<Case> cases = {
      {"missing file", [](TextFile& f) { f.Assign("D:\\MISSING.TXT"), f.Reset(); }, 2},
      {"missing directory", [](TextFile& f) { f.Assign("D:\\NODIR\\X.TXT"), f.Rewrite(); }, 3},
      {"not assigned", [](TextFile& f) { f.Reset(); }, io_result::FileNotAssigned},
      {"not open", [](TextFile& f) { f.Assign("D:\\THERE.TXT"), f.ReadLine(); }, io_result::FileNotOpen},
      {"closed twice", [](TextFile& f) { f.Assign("D:\\THERE.TXT"), f.Reset(), f.Close(), f.Close(); },
       io_result::FileNotOpen},
      {"read from output", [](TextFile& f) { f.Assign("D:\\NEW.TXT"), f.Rewrite(), f.ReadLine(); },
       io_result::NotOpenForInput},
      {"write to input", [](TextFile& f) { f.Assign("D:\\THERE.TXT"), f.Reset(), f.WriteLine("x"); },
       io_result::NotOpenForOutput},
  };
  for (const Case& c : cases) {
    TextFile file(Run);
    c.Do(file);
    EXPECT_TRUE(Run.IoFailed()) << c.What;
    // Nothing happens while the result waits.
    file.Assign("D:\\THERE.TXT");
    file.Reset();
    // The last two cases had opened their file, yet it is not open here: Reset does nothing while
    // a result waits.
    EXPECT_FALSE(file.IsOpen()) << c.What;
    // Fetching the result also clears it, which the next case needs because all cases share one
    // Runtime.
    EXPECT_EQ(Run.IoResult(), c.Result) << c.What;
  }
}

TEST_F(TextFileTest, WithCheckingOnAFailureEndsTheProgram) {
  const uint16_t out = System.Create("D:\\STDOUT.TXT").Value;
  System.ForceDuplicate(out, Dos::StdOut);
  const int code = Run.Run([](Runtime& rt) {
    // The fixture turned checking off, so it must be turned on before the file is touched.
    rt.IoChecking = true;
    TextFile file(rt);
    file.Assign("D:\\SONVEX.000");
    // The file does not exist, so this call ends the program with DOS's code 2.
    file.Reset();
  });
  EXPECT_EQ(code, 2);
  EXPECT_EQ(Dir.Read("STDOUT.TXT"), "Runtime error 2.\n");
}

}  // namespace
}  // namespace sonvexa
