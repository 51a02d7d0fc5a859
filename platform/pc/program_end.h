// How a program ends before its last line. This is the only exception in the suite: it unwinds to the
// program's entry, and destructors give back timer, vectors and terminal on the way.
#pragma once

#include <cstdint>

namespace sonvexa {

constexpr uint8_t BreakExitCode = 255;

struct ProgramEnd {
  uint8_t ExitCode = 0;
  bool IsRunError = false;  // the entry reports it, unless an exit procedure ends the program anew
};

[[noreturn]] inline void Halt(uint8_t exit_code = 0) { throw ProgramEnd{exit_code}; }

enum class RunErrorCode : uint8_t { DivisionByZero = 200, HeapOverflow = 203, InvalidPointer = 204 };

[[noreturn]] inline void RunError(RunErrorCode code) { throw ProgramEnd{static_cast<uint8_t>(code), true}; }

}  // namespace sonvexa
