#include "platform/host/pulse_out.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace sonvexa {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Names another runtime folder, where the library looks for the server, while it lives.
class RuntimeFolder {
 public:
  explicit RuntimeFolder(const fs::path& folder) {
    if (const char* before = std::getenv("XDG_RUNTIME_DIR")) before_ = before;
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    folder_ = folder;
  }
  ~RuntimeFolder() {
    if (before_) {
      setenv("XDG_RUNTIME_DIR", before_->c_str(), 1);
    } else {
      unsetenv("XDG_RUNTIME_DIR");
    }
    fs::remove_all(folder_);
  }
  RuntimeFolder(const RuntimeFolder&) = delete;
  RuntimeFolder& operator=(const RuntimeFolder&) = delete;

 private:
  fs::path folder_;
  std::optional<std::string> before_;
};

// A sound server of the test's own, with a sink that plays to nowhere, in a runtime folder of its own that
// XDG_RUNTIME_DIR names while the test runs.
class PrivateServer {
 public:
  PrivateServer() {
    server_ = fork();
    if (server_ == 0) {
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
      execlp("pulseaudio", "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit",
             "-L", "module-null-sink rate=48000", "-L", "module-native-protocol-unix", nullptr);
      _exit(127);
    }
  }
  ~PrivateServer() {
    if (server_ > 0) {
      kill(server_, SIGTERM);
      waitpid(server_, nullptr, 0);
    }
  }
  PrivateServer(const PrivateServer&) = delete;
  PrivateServer& operator=(const PrivateServer&) = delete;

  // A stream on the server, once it answers; empty when it does not within a few seconds.
  std::unique_ptr<PulseOut> Stream() {
    for (auto give_up = std::chrono::steady_clock::now() + 5s; std::chrono::steady_clock::now() < give_up;) {
      if (std::unique_ptr<PulseOut> out = PulseOut::Connect()) return out;
      if (waitpid(server_, nullptr, WNOHANG) == server_) {
        server_ = -1;
        break;
      }
      std::this_thread::sleep_for(50ms);
    }
    return nullptr;
  }
  // False when the server ended before it answered: one cannot run on this machine.
  bool Running() const { return server_ > 0; }

 private:
  RuntimeFolder runtime_{fs::temp_directory_path() / ("sonvexa-pulse-" + std::to_string(getpid()))};
  pid_t server_ = -1;
};

TEST(PulseOutTest, WithoutAServerThereIsNoStream) {
  const RuntimeFolder empty(fs::temp_directory_path() / ("sonvexa-no-pulse-" + std::to_string(getpid())));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(PulseOut::Connect(), nullptr);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);  // never the connection's time-out
}

// Feeds the stream as the machine does, a slice of 20 ms whenever it is no longer ahead, and sleeps for
// its lead otherwise: the server's pace holds the machine to the time of the sound, and what is queued
// stays within a slice of the target. A new server plays nothing for its first moments, so the time is
// taken once the first 100 ms have gone.
TEST(PulseOutTest, TheServersPaceHoldsTheMachineToTheSound) {
  if (std::system("command -v pulseaudio >/dev/null 2>&1") != 0) GTEST_SKIP() << "no PulseAudio server here";
  PrivateServer server;
  const std::unique_ptr<PulseOut> out = server.Stream();
  if (out == nullptr && !server.Running()) GTEST_SKIP() << "a PulseAudio server does not run here";
  ASSERT_NE(out, nullptr);

  constexpr auto Slice = 20ms;
  constexpr int SliceFrames = SoundOut::Rate / 50;
  std::vector<int16_t> tone(SliceFrames * SoundOut::Channels);
  std::chrono::nanoseconds machine{};
  double phase = 0;
  std::chrono::steady_clock::time_point start;
  std::chrono::nanoseconds most_ahead{};
  while (machine < 2100ms) {
    const std::optional<std::chrono::nanoseconds> lead = out->Lead(machine);
    ASSERT_TRUE(lead.has_value());
    if (*lead > 0ns) {
      most_ahead = std::max(most_ahead, *lead);
      std::this_thread::sleep_for(*lead);
      continue;
    }
    for (size_t n = 0; n < tone.size(); n += 2) {
      tone[n] = tone[n + 1] = static_cast<int16_t>(8000 * std::sin(phase));
      phase += 2 * std::numbers::pi * 440 / SoundOut::Rate;
    }
    machine += Slice;
    out->Play(tone, machine);
    if (machine == 100ms) start = std::chrono::steady_clock::now();
  }
  const auto wall = std::chrono::steady_clock::now() - start;
  // Two seconds of sound take about two seconds: not run through at once, nor held back.
  EXPECT_GT(wall, 1700ms);
  EXPECT_LT(wall, 3s);
  EXPECT_LE(most_ahead, 2 * Slice);
  out->Drain();
}

}  // namespace
}  // namespace sonvexa
