// Child processes: started with an argument vector, never through a shell, and waited for.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace sonvexa::host {

struct ChildStart {
  std::string Program;                 // the host path of the file to run
  std::vector<std::string> Arguments;  // after the program's own name
  std::vector<std::string> Environment;
  std::string WorkingDirectory;
  std::array<int, 3> StandardFiles{0, 1, 2};  // -1 for none: the child gets /dev/null
  int SharedMemory = -1;  // a descriptor that the child finds at SharedMemory::ChildDescriptor; -1 for none
};

struct ChildEnd {
  int ExitCode = 0;
  int Signal = 0;  // the signal that ended it, 0 when it exited
};

// Runs the child to its end. A child that Ctrl-Z stops stops this program with it until both are
// continued; a hang-up or termination signal that reaches this program is passed on to the child. 0, or the
// host's error number when it could not be started.
int RunChild(const ChildStart& start, ChildEnd& end);

// Has the host hang this program up when the program that started it ends, so that a child whose parent
// was killed outright ends in order instead of running on by itself. Called by the child, from the thread
// that runs it, as it starts.
void HangUpWithParent();
// Whether the program that started this one has ended since `HangUpWithParent`.
bool ParentEnded();

}  // namespace sonvexa::host
