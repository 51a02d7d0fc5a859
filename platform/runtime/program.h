// The one entry of every program of the suite. Its `main` is
//
//   int main(int argc, char** argv) { return sonvexa::RunProgram(argc, argv, Body); }
//
// which builds the real host, the machine, DOS and the run time, runs the body, unwinds a Halt or a
// run-time error, runs the exit chain and returns the exit code.
#pragma once

#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/runtime/runtime.h"

namespace sonvexa {

int RunProgram(int argc, char** argv, const Runtime::Body& body);

// Where the host meets DOS: makes the host's working directory the current drive and directory, and
// turns the host paths that come in (the program's path, the parameters that name something that is
// there, TMP, PATH, BNK and COMSPEC) into DOS names; PATH leaves out directories too deep for DOS. A TMP that
// is not set becomes the host's own temporary directory, so that the suite's marker and swap files do not
// land among the user's music.
StartupInfo ReadStartup(Dos& dos, const std::string& program_path, const std::vector<std::string>& arguments,
                        const std::vector<std::string>& environment, const std::string& working_directory);

}  // namespace sonvexa
