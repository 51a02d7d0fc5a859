#include "platform/host/host_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <memory>

#include "platform/host/shared_memory.h"
#include "platform/host/system_terminal.h"

namespace sonvexa::host {
namespace {

// The parent that HangUpWithParent saw; 0 before.
pid_t started_by = 0;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)

std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  pointers.reserve(texts.size() + 1);
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

int RunChild(const ChildStart& start, ChildEnd& end) {
  std::vector<std::string> arguments{start.Program};
  arguments.insert(arguments.end(), start.Arguments.begin(), start.Arguments.end());
  std::vector<std::string> environment = start.Environment;
  const std::vector<char*> argv = Pointers(arguments);
  const std::vector<char*> envp = Pointers(environment);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::unique_ptr<posix_spawn_file_actions_t, int (*)(posix_spawn_file_actions_t*)> cleanup(
      &actions, posix_spawn_file_actions_destroy);
  for (int fd = 0; fd < 3; ++fd) {
    const int from = start.StandardFiles[fd];
    if (from < 0) {
      posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    } else if (from != fd) {
      posix_spawn_file_actions_adddup2(&actions, from, fd);
    }
  }
  // After the standard files, which may have come from the descriptor that this one takes.
  if (start.SharedMemory >= 0) {
    posix_spawn_file_actions_adddup2(&actions, start.SharedMemory, SharedMemory::ChildDescriptor);
  }
  if (!start.WorkingDirectory.empty()) {
    posix_spawn_file_actions_addchdir_np(&actions, start.WorkingDirectory.c_str());
  }

  pid_t pid = 0;
  if (const int error = posix_spawn(&pid, start.Program.c_str(), &actions, nullptr, argv.data(), envp.data());
      error != 0) {
    return error;
  }
  int status = 0;
  bool passed_on = false;
  for (;;) {
    if (waitpid(pid, &status, WUNTRACED) < 0) {
      if (errno != EINTR) return errno;
      // This program is asked to end: so is the child, which then ends in its own order while this one
      // waits, and this one ends once it is back.
      if (const int signal = ReceivedEndSignal(); signal != 0 && !passed_on) {
        kill(pid, signal);
        passed_on = true;
      }
      continue;
    }
    if (!WIFSTOPPED(status)) break;
    if (WSTOPSIG(status) != SIGTSTP) continue;
    // Ctrl-Z stopped the child. This program stops with it, so that the shell sees the whole job stopped
    // and has the terminal again; `fg` continues both.
    kill(getpid(), SIGSTOP);
    kill(pid, SIGCONT);
  }
  end = WIFSIGNALED(status) ? ChildEnd{.ExitCode = 128 + WTERMSIG(status), .Signal = WTERMSIG(status)}
                            : ChildEnd{.ExitCode = WEXITSTATUS(status), .Signal = 0};
  return 0;
}

void HangUpWithParent() {
  started_by = getppid();
  prctl(PR_SET_PDEATHSIG, SIGHUP);
  // A parent that ended between the two calls sends nothing any more.
  if (ParentEnded()) raise(SIGHUP);
}

bool ParentEnded() { return started_by != 0 && getppid() != started_by; }

}  // namespace sonvexa::host
