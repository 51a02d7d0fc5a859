/*
 * Ties one program to its DOS, devices and heap, and brings its different ends onto one path: an
 * end is thrown as ProgramEnd, and Run catches it, runs the exit procedures and reports a run-time
 * error that is still pending. Around child programs the shared block carries the screen and the
 * notes. LendTerminal and TakeBackTerminal are the parent's side of that exchange,
 * ContinueFromParent and HandBackToParent the child's.
 */
#include "platform/runtime/runtime.h"

#include <string>

#include "platform/dos/short_name.h"
#include "platform/pc/byte_view.h"

namespace sonvexa {

Runtime::Runtime(sonvexa::Host& host, sonvexa::Machine& machine, sonvexa::Dos& dos, StartupInfo startup)
    : Host(host),
      Machine(machine),
      Dos(dos),
      Heap(machine.Memory),
      Devices(machine, host.Terminal),
      startup_(std::move(startup)),
      bios_break_(machine.Routines, [this](RegisterSet&) { break_pending_ = true; }),
      dos_break_(machine.Routines, [this](RegisterSet&) { PollBreak(); }) {
  Devices.Text.OnBreak = [this] { Break(); };
  if (host.Terminal.HasScreen()) Dos.TerminalOutput = &Devices.Output;
  // SwapVectors exchanges the two sets, so the run time's own addresses are laid out first; after
  // the call the array holds the vectors that were found.
  other_vectors_ = {bios_break_.Address(), dos_break_.Address()};
  SwapVectors();
  PrefixSegment = Dos.Memory.StartProgram(startup_.Environment, startup_.ProgramPath, CommandTail());
  const uint16_t top = Machine.Memory.Word({PrefixSegment, psp::MemoryTopOffset});
  // The heap begins just behind the program's prefix and ends at the segment that the prefix gives
  // as the top of memory.
  Heap.Reset({static_cast<uint16_t>(PrefixSegment + psp::Paragraphs), 0}, {top, 0});
  // DOS's own end of a program leaves out the exit procedures.
  Dos.Terminate = [this](uint8_t exit_code) {
    Exits.Clear();
    Halt(exit_code);
  };
}

Runtime::~Runtime() {
  // The callback and the output pointer lead into this object, and in RunProgram Dos outlives it.
  Dos.Terminate = nullptr;
  if (Dos.TerminalOutput == &Devices.Output) Dos.TerminalOutput = nullptr;
  // The vectors that the run time found go back, whichever set is in place.
  if (Machine.Vector(TakenVectors[0]) == bios_break_.Address()) SwapVectors();
}

void Runtime::SwapVectors() {
  for (size_t i = 0; i < TakenVectors.size(); ++i) {
    const FarPtr current = Machine.Vector(TakenVectors[i]);
    Machine.SetVector(TakenVectors[i], other_vectors_[i]);
    other_vectors_[i] = current;
  }
}

void Runtime::PollBreak() {
  if (!break_pending_) return;
  // Cleared first, because Break may leave by a throw and the same Ctrl-Break would otherwise
  // count again at the next poll.
  break_pending_ = false;
  Break();
}

int Runtime::Run(const Body& body) {
  const auto ended = [&](const ProgramEnd& end) {
    ExitCode = end.ExitCode;
    RunErrorPending = end.IsRunError;
  };
  try {
    body(*this);
  } catch (const ProgramEnd& end) {
    ended(end);
  }
  // A procedure leaves the chain before it runs, so one that ends the program is not run twice. A
  // later end replaces both the code and the flag: after run-time error 203, a procedure that
  // calls Halt(0) makes the program return 0 with no report.
  while (ExitChain::Procedure procedure = Exits.TakeLast()) {
    try {
      procedure();
    } catch (const ProgramEnd& end) {
      ended(end);
    }
  }
  if (RunErrorPending) {
    // The line stays on the plain terminal after the program's end.
    Devices.Screen.EndFullScreen();
    const std::string line = "Runtime error " + std::to_string(ExitCode) + ".\n";
    Dos.Write(sonvexa::Dos::StdOut, AsBytes(line));
  }
  return ExitCode;
}

void Runtime::LendTerminal(bool suite_child) {
  const bool keep_screen =
      suite_child && Dos.Shared && Host.Terminal.HasScreen() && Devices.Screen.FullScreen();
  if (keep_screen) {
    Devices.Screen.Flush();
    Dos.Shared->SetScreenShown(true);
  }
  Host.Terminal.LendToChild(keep_screen);
}

void Runtime::TakeBackTerminal(bool suite_child) {
  std::vector<uint8_t> left;
  // ContinueFromParent clears this flag in the child and HandBackToParent sets it again, so a
  // child that crashed between the two leaves `left` empty.
  if (suite_child && Dos.Shared && Dos.Shared->ScreenShown()) {
    const ScreenState state = Dos.Shared->Screen();
    // Cells of another frame than this program's own cannot be drawn over.
    if (state.Columns() == Devices.Video.Columns() && state.Rows() == Devices.Video.Rows()) {
      const std::span<const uint8_t> cells = state.ShownCells();
      left.assign(cells.begin(), cells.end());
    }
  }
  Host.Terminal.TakeBackFromChild(left);
  Devices.Screen.Redraw();
  if (suite_child && Dos.Shared) {
    for (const std::string& line : Dos.Shared->TakeNotes()) Host.Terminal.Note(line);
  }
}

void Runtime::ContinueFromParent() {
  if (!Dos.Shared) return;
  Dos.Shared->Screen().Restore(Machine.Memory);
  if (Dos.Shared->ScreenShown()) {
    Devices.Screen.ContinueParentScreen();
  } else {
    Devices.Screen.EndFullScreen();
  }
  // Cleared while this program runs, so that a parent that outlives a crash does not draw over cells
  // that no one left.
  Dos.Shared->SetScreenShown(false);
}

void Runtime::HandBackToParent() {
  if (!Dos.Shared) return;
  Devices.Screen.Flush();
  Dos.Shared->SetScreen(ScreenState::Capture(Machine.Memory));
  // The terminal is asked to hand its screen over only when the full screen is up; the flag tells
  // the parent whether both held.
  Dos.Shared->SetScreenShown(Devices.Screen.FullScreen() && Host.Terminal.HandScreenToParent());
  // What waits for the end of the full screen waits for the parent's.
  if (Dos.Shared->ScreenShown()) Dos.Shared->AddNotes(Host.Terminal.TakeNotes());
}

void Runtime::Break() {
  if (CheckBreak) Halt(BreakExitCode);
}

uint16_t Runtime::IoResult() {
  const uint16_t result = io_result_;
  io_result_ = 0;
  return result;
}

void Runtime::SetIoResult(uint16_t code) {
  if (code == 0) return;
  // IoError throws, so with checking on nothing is stored. With it off the first failure stays
  // until it is asked for: 2 followed by 103 makes IoResult give 2, and then 0.
  if (IoChecking) IoError(code);
  if (io_result_ == 0) io_result_ = code;
}

std::string Runtime::ParamStr(int index) const {
  if (index == 0) return startup_.ProgramPath;
  if (index < 0 || index > ParamCount()) return {};
  return startup_.Parameters[index - 1];
}

std::string Runtime::CommandTail() const {
  std::string tail;
  for (const std::string& parameter : startup_.Parameters) tail += (tail.empty() ? "" : " ") + parameter;
  return tail;
}

std::string Runtime::EnvStr(int index) const {
  if (index < 1 || index > EnvCount()) return {};
  return startup_.Environment[index - 1];
}

std::string Runtime::GetEnv(std::string_view name) const {
  // The '=' is part of what is compared, so TMP does not match TMPDIR. Capitals serve only the
  // comparison; the value comes back as it was stored.
  const std::string wanted = UpperCase(name) + '=';
  for (const std::string& variable : startup_.Environment) {
    if (UpperCase(variable.substr(0, wanted.size())) == wanted) return variable.substr(wanted.size());
  }
  return {};
}

}  // namespace sonvexa
