#include "platform/host/host_process.h"

#include <poll.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

#include "platform/host/system_terminal.h"

namespace sonvexa::host {
namespace {

using namespace std::chrono_literals;

TEST(HostProcessTest, AChildRunsWithItsArgumentsEnvironmentAndDirectory) {
  const ChildStart start{
      .Program = "/bin/sh",
      .Arguments = {"-c", "[ \"$PWD\" = / ] && [ \"$WORD\" = 'two words' ] && exit \"$0\"", "23"},
      .Environment = {"WORD=two words"},
      .WorkingDirectory = "/",
  };
  ChildEnd end;
  ASSERT_EQ(RunChild(start, end), 0);
  EXPECT_EQ(end.ExitCode, 23);
  EXPECT_EQ(end.Signal, 0);
}

// Waits for a child that ends on SIGTERM with code 7 while a signal to end reaches this program, and
// exits with the child's code when the wait came back soon.
[[noreturn]] void WaitWhileAskedToEnd() {
  const SystemTerminal terminal;  // notes the signal instead of dying of it
  const pthread_t waiting = pthread_self();
  std::thread signaller([waiting] {
    std::this_thread::sleep_for(300ms);
    pthread_kill(waiting, SIGTERM);
  });
  const ChildStart start{.Program = "/bin/sh",
                         .Arguments = {"-c", "sleep 30 & trap 'kill $!; exit 7' TERM; wait"}};
  ChildEnd end;
  const auto started = std::chrono::steady_clock::now();
  const int error = RunChild(start, end);
  signaller.join();
  const bool soon = std::chrono::steady_clock::now() - started < 10s;
  std::exit(error == 0 && soon && ReceivedEndSignal() == SIGTERM ? end.ExitCode : 100);
}

// A program that is asked to end while its child runs asks the child too, and waits for it to end in its
// own order. Tried in a process of its own, since the signal stays noted in the one who receives it.
TEST(HostProcessTest, ATerminationSignalIsPassedOnToTheChild) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(WaitWhileAskedToEnd(), testing::ExitedWithCode(7), "");
}

// A child that asked to be hung up with its parent ends when the parent is killed outright. The child holds
// the only other end of a pipe, so the pipe reads its end once the child is gone.
TEST(HostProcessTest, AChildEndsWhenItsParentIsKilled) {
  std::array<int, 2> ends{};
  ASSERT_EQ(pipe(ends.data()), 0);
  const pid_t parent = fork();
  ASSERT_GE(parent, 0);
  if (parent == 0) {
    if (fork() == 0) {
      signal(SIGHUP, SIG_DFL);
      alarm(20);  // ends it in any case
      HangUpWithParent();
      (void)!write(ends[1], "r", 1);
      for (;;) pause();
    }
    for (;;) pause();
  }
  close(ends[1]);
  char byte = 0;
  ASSERT_EQ(read(ends[0], &byte, 1), 1);
  kill(parent, SIGKILL);
  waitpid(parent, nullptr, 0);
  pollfd ready{.fd = ends[0], .events = POLLIN, .revents = 0};
  ASSERT_EQ(poll(&ready, 1, 5000), 1);
  EXPECT_EQ(read(ends[0], &byte, 1), 0);
  close(ends[0]);
}

}  // namespace
}  // namespace sonvexa::host
