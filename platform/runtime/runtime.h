// The run time of one program: what it was started with, the exit chain and its exit code, the break
// check and the result of the last file operation. `RunProgram` (program.h) builds it on the real host;
// a test builds it on its own machine.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/host/host.h"
#include "platform/pc/machine.h"
#include "platform/pc/program_end.h"
#include "platform/runtime/console.h"
#include "platform/runtime/exit_chain.h"
#include "platform/runtime/heap.h"

namespace sonvexa {

// The run time's own I/O results, beside the DOS error codes that it passes on.
namespace io_result {
constexpr uint16_t DiskReadError = 100;
constexpr uint16_t DiskWriteError = 101;
constexpr uint16_t FileNotAssigned = 102;
constexpr uint16_t FileNotOpen = 103;
constexpr uint16_t NotOpenForInput = 104;
constexpr uint16_t NotOpenForOutput = 105;
constexpr uint16_t InvalidNumericFormat = 106;
constexpr uint16_t WriteProtected = 150;  // the critical errors run from 150 to 162
constexpr uint16_t DriveNotReady = 152;
constexpr uint16_t HardwareFailure = 162;
}  // namespace io_result

// Ends the program with an I/O result as its run-time error.
[[noreturn]] inline void IoError(uint16_t code) { throw ProgramEnd{static_cast<uint8_t>(code), true}; }

struct StartupInfo {
  std::string ProgramPath;               // a DOS name
  std::vector<std::string> Parameters;   // host paths among them already DOS names
  std::vector<std::string> Environment;  // "NAME=value", paths as DOS names
};

class Runtime {
 public:
  using Body = std::function<void(Runtime&)>;

  Runtime(sonvexa::Host& host, sonvexa::Machine& machine, sonvexa::Dos& dos, StartupInfo startup);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // Runs the body, then the exit chain, and reports a run-time error that is left; returns the exit code.
  int Run(const Body& body);

  sonvexa::Host& Host;
  sonvexa::Machine& Machine;
  sonvexa::Dos& Dos;

  // The program's prefix in real memory, and its heap over the rest of its block.
  uint16_t PrefixSegment = 0;
  HeapManager Heap;

  // The screen, keyboard and mouse on the host's terminal, with the console on them; Ctrl-C at the
  // console is a Ctrl-Break.
  ConsoleDevices Devices;

  ExitChain Exits;
  // The code that the program will end with; exit procedures read and may set it.
  uint8_t ExitCode = 0;
  // Set while a run-time error ends the program; an exit procedure that clears it stops the report.
  bool RunErrorPending = false;

  // Whether Ctrl-Break ends the program with exit code 255.
  bool CheckBreak = true;
  // Ends the program when the break check is on.
  void Break();
  // The run time's int 1Bh only notes a Ctrl-Break, since it may come inside an interrupt; the next
  // console call, or int 23h from the program itself, acts on it.
  bool BreakPending() const { return break_pending_; }
  void PollBreak();

  // Around a child of the program (Dos's BeforeChild and AfterChild call them for a program that hands
  // its terminal over): a child of the suite draws over the full screen, which stays up with what video
  // memory holds, and is taken back from what the child left on it; any other child gets the plain
  // terminal.
  void LendTerminal(bool suite_child);
  void TakeBackTerminal(bool suite_child);

  // For a program that a program of the suite started with `Dos.Shared`: goes on with the parent's
  // screen, mode, rows, cursor and Num Lock, and draws over its full screen when the terminal shows it.
  void ContinueFromParent();
  // At the end of such a program: leaves its screen and keyboard flags in the block, and the full screen
  // up for the parent when it is up.
  void HandBackToParent();

  // Exchanges the interrupt vectors that the run time took over at start (1Bh, 23h) with the ones it
  // found, as a program does around a child; a second call takes them over again.
  void SwapVectors();

  // Whether a failing file operation ends the program with its I/O result as a run-time error.
  bool IoChecking = true;
  // The result of the last file operation, which it clears: 0, a DOS error code or 100-162.
  uint16_t IoResult();
  // What every file operation of the run time calls with its result.
  void SetIoResult(uint16_t code);
  // True while an earlier failure has not been asked for; file operations then do nothing.
  bool IoFailed() const { return io_result_ != 0; }

  // Parameters and environment. ParamStr(0) is the program's own full name.
  int ParamCount() const { return static_cast<int>(startup_.Parameters.size()); }
  std::string ParamStr(int index) const;
  // The parameters as one text, as DOS passes them: blank-separated, without the program's name.
  std::string CommandTail() const;
  int EnvCount() const { return static_cast<int>(startup_.Environment.size()); }
  std::string EnvStr(int index) const;
  // The value of a variable, whose name is found in any case; empty when it is not set.
  std::string GetEnv(std::string_view name) const;
  const std::vector<std::string>& Environment() const { return startup_.Environment; }

 private:
  StartupInfo startup_;
  uint16_t io_result_ = 0;
  bool break_pending_ = false;
  Routine bios_break_;
  Routine dos_break_;
  static constexpr std::array<uint8_t, 2> TakenVectors{0x1B, 0x23};
  std::array<FarPtr, TakenVectors.size()> other_vectors_{};
};

}  // namespace sonvexa
