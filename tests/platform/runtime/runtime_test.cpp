/*
 * Checks the life of a program under the run time: Run calls the body, catches the way it ends,
 * runs the exit procedures and returns the exit code. Halt, run-time errors, breaks and checked
 * I/O failures all end the body from wherever they occur. DOS's standard output is sent to a file,
 * so that a test can see whether an error line was printed.
 */
#include "platform/runtime/runtime.h"

#include <gmock/gmock.h>

#include "tests/support/dos_on_temp_dir.h"

namespace sonvexa {
namespace {

using testing::ElementsAre;

class RuntimeTest : public testing::Test, protected test::DosOnTempDir {
 protected:
  RuntimeTest() {
    // What the program writes on standard output lands in a file.
    const uint16_t out = System.Create("D:\\STDOUT.TXT").Value;
    // Standard output now refers to the file as well, so it stays open when the first handle is
    // closed.
    System.ForceDuplicate(out, Dos::StdOut);
    System.Close(out);
  }
  std::string Output() { return Dir.Read("STDOUT.TXT"); }

  // Inside the fixture, Host alone means the inherited member, so the type needs its namespace. It
  // must be declared before Run, which is built from it.
  sonvexa::Host host_ = Host.Interfaces();
  Runtime Run{host_,
              Pc,
              System,
              {.ProgramPath = "C:\\SUITE\\SXPCLASS.OVL",
               .Parameters = {"D:\\SONG.MOD", "/25"},
               .Environment = {"Tmp=D:\\TEMP", "PATH=C:\\BIN;D:\\"}}};
};

TEST_F(RuntimeTest, ExitProceduresRunNewestFirstOnEveryEnd) {
  for (const bool halts : {false, true}) {
    std::vector<int> order;
    // A new Runtime for each round starts with an empty chain of exit procedures.
    Runtime runtime(host_, Pc, System, {});
    const int code = runtime.Run([&](Runtime& rt) {
      rt.Exits.Add([&] { order.push_back(1); });
      rt.Exits.Add([&] { order.push_back(2); });
      if (halts) Halt(7);
      order.push_back(0);
    });
    EXPECT_EQ(code, halts ? 7 : 0);
    const std::vector<int> expected = halts ? std::vector{2, 1} : std::vector{0, 2, 1};
    EXPECT_EQ(order, expected);
  }
  EXPECT_EQ(Output(), "");
}

TEST_F(RuntimeTest, ARunTimeErrorEndsWithItsCodeAfterItsLine) {
  EXPECT_EQ(Run.Run([](Runtime&) { RunError(RunErrorCode::HeapOverflow); }), 203);
  EXPECT_EQ(Output(), "Runtime error 203.\n");
}

TEST_F(RuntimeTest, AnExitProcedureThatHaltsEndsTheProgramAnewAndTheChainGoesOn) {
  std::vector<std::string> seen;
  const int code = Run.Run([&](Runtime& rt) {
    rt.Exits.Add([&] { seen.push_back("first, code " + std::to_string(rt.ExitCode)); });
    // Taken after the first procedure is added, so DropAfter(base) keeps that one and removes
    // those added later.
    const size_t base = rt.Exits.Depth();
    rt.Exits.Add([&] { seen.push_back("dropped"); });
    rt.Exits.Add([&, base] {
      seen.push_back("last, code " + std::to_string(rt.ExitCode));
      rt.Exits.DropAfter(base);
      // Halting here replaces code 204 and withdraws the error: the next procedure sees 0 and no
      // error line is printed.
      Halt(0);
    });
    RunError(RunErrorCode::InvalidPointer);
  });
  EXPECT_EQ(code, 0);
  EXPECT_THAT(seen, ElementsAre("last, code 204", "first, code 0"));
  EXPECT_EQ(Output(), "");
}

TEST_F(RuntimeTest, DosTerminateEndsWithoutTheExitProcedures) {
  bool ran = false;
  EXPECT_EQ(Run.Run([&](Runtime& rt) {
    rt.Exits.Add([&] { ran = true; });
    // Function 4Ch in the high byte, exit code FFh in the low one.
    RegisterSet regs{.AX = 0x4CFF};
    rt.Machine.Interrupt(0x21, regs);
  }),
            255);
  EXPECT_FALSE(ran);
}

TEST_F(RuntimeTest, CtrlBreakIsNotedByInt1BhAndActedOnLater) {
  const FarPtr found = Run.Machine.Vector(0x1B);
  EXPECT_EQ(Run.Run([](Runtime& rt) {
    RegisterSet regs;
    rt.CheckBreak = false;
    rt.Machine.Interrupt(0x1B, regs);
    EXPECT_TRUE(rt.BreakPending());
    // With the check off, polling uses up the noted break without ending the program.
    rt.PollBreak();
    EXPECT_FALSE(rt.BreakPending());
    // With the vectors handed back, a break is not the run time's.
    rt.SwapVectors();
    rt.Machine.Interrupt(0x1B, regs);
    EXPECT_FALSE(rt.BreakPending());
    rt.SwapVectors();
    rt.CheckBreak = true;
    rt.Machine.Interrupt(0x1B, regs);
    // Int 1Bh merely notes the break; it is int 23h that ends the program, so the next line must
    // not be reached.
    rt.Machine.Interrupt(0x23, regs);
    ADD_FAILURE() << "int 23h did not end the program";
  }),
            BreakExitCode);
  {
    // A second Runtime on the same machine puts its own handler on int 1Bh.
    Runtime other(host_, Pc, System, {});
    EXPECT_NE(Pc.Vector(0x1B), found);
  }
  EXPECT_EQ(Pc.Vector(0x1B), Run.Machine.Vector(0x1B));
}

TEST_F(RuntimeTest, CtrlBreakEndsWith255UnlessTheCheckIsOff) {
  EXPECT_EQ(Run.Run([](Runtime& rt) {
    rt.CheckBreak = false;
    rt.Break();
    rt.CheckBreak = true;
    rt.Break();
    // Reached only if the second Break returns, and then the code would be 1.
    Halt(1);
  }),
            BreakExitCode);
}

TEST_F(RuntimeTest, IoResultsEndTheProgramOnlyWhileChecking) {
  Run.IoChecking = false;
  Run.SetIoResult(2);
  // The first failure stays until IoResult reads it, which also clears it: 2, then 0.
  Run.SetIoResult(3);
  EXPECT_TRUE(Run.IoFailed());
  EXPECT_EQ(Run.IoResult(), 2);
  EXPECT_EQ(Run.IoResult(), 0);
  EXPECT_EQ(Run.Run([](Runtime& rt) {
    rt.IoChecking = true;
    rt.SetIoResult(io_result::DiskReadError);
  }),
            100);
  EXPECT_EQ(Output(), "Runtime error 100.\n");
}

TEST_F(RuntimeTest, ParametersAndEnvironment) {
  EXPECT_EQ(Run.ParamCount(), 2);
  EXPECT_EQ(Run.ParamStr(0), "C:\\SUITE\\SXPCLASS.OVL");
  EXPECT_EQ(Run.ParamStr(1), "D:\\SONG.MOD");
  // An index past the last parameter gives an empty string and no error.
  EXPECT_EQ(Run.ParamStr(3), "");
  EXPECT_EQ(Run.CommandTail(), "D:\\SONG.MOD /25");
  // Names match without regard to case, though EnvStr below gives the entry as it was written.
  EXPECT_EQ(Run.GetEnv("TMP"), "D:\\TEMP");
  EXPECT_EQ(Run.GetEnv("path"), "C:\\BIN;D:\\");
  EXPECT_EQ(Run.GetEnv("BNK"), "");
  EXPECT_EQ(Run.EnvCount(), 2);
  EXPECT_EQ(Run.EnvStr(1), "Tmp=D:\\TEMP");
}

}  // namespace
}  // namespace sonvexa
