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
  other_vectors_ = {bios_break_.Address(), dos_break_.Address()};
  SwapVectors();
  PrefixSegment = Dos.Memory.StartProgram(startup_.Environment, startup_.ProgramPath, CommandTail());
  const uint16_t top = Machine.Memory.Word({PrefixSegment, psp::MemoryTopOffset});
  Heap.Reset({static_cast<uint16_t>(PrefixSegment + psp::Paragraphs), 0}, {top, 0});
  // DOS's own end of a program leaves out the exit procedures.
  Dos.Terminate = [this](uint8_t exit_code) {
    Exits.Clear();
    Halt(exit_code);
  };
}

Runtime::~Runtime() {
  Dos.Terminate = nullptr;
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
  while (ExitChain::Procedure procedure = Exits.TakeLast()) {
    try {
      procedure();
    } catch (const ProgramEnd& end) {
      ended(end);
    }
  }
  if (RunErrorPending) {
    const std::string line = "Runtime error " + std::to_string(ExitCode) + ".\n";
    Dos.Write(sonvexa::Dos::StdOut, AsBytes(line));
  }
  return ExitCode;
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
  const std::string wanted = UpperCase(name) + '=';
  for (const std::string& variable : startup_.Environment) {
    if (UpperCase(variable.substr(0, wanted.size())) == wanted) return variable.substr(wanted.size());
  }
  return {};
}

}  // namespace sonvexa
