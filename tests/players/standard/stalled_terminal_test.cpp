// The built player on a terminal that nobody reads: the screen has to wait, the music must not.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/support/tiny_mod.h"

namespace sonvexa {
namespace {

using namespace std::chrono_literals;

const std::filesystem::path Suite = BUILT_SUITE_DIR;

// A program on a pseudo-terminal of 80x25 of its own; the test holds the other end and never reads it.
class UnreadTerminal {
 public:
  UnreadTerminal(const std::filesystem::path& dir, std::vector<std::string> arguments,
                 const std::vector<std::string>& environment) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    grantpt(master_);
    unlockpt(master_);
    const std::string slave_name = ptsname(master_);
    pid_ = fork();
    if (pid_ == 0) {
      setsid();
      const int slave = open(slave_name.c_str(), O_RDWR);
      const winsize size{.ws_row = 25, .ws_col = 80, .ws_xpixel = 0, .ws_ypixel = 0};
      ioctl(slave, TIOCSWINSZ, &size);
      for (const int fd : {0, 1, 2}) dup2(slave, fd);
      if (chdir(dir.c_str()) != 0) _exit(126);
      for (const std::string& setting : environment) putenv(const_cast<char*>(setting.c_str()));
      std::vector<char*> argv;
      for (std::string& argument : arguments) argv.push_back(argument.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
  }
  ~UnreadTerminal() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(master_);
  }
  UnreadTerminal(const UnreadTerminal&) = delete;
  UnreadTerminal& operator=(const UnreadTerminal&) = delete;

  void Type(std::string_view keys) const {
    if (write(master_, keys.data(), keys.size()) < 0) ADD_FAILURE() << "no key reached the terminal";
  }
  // Reads what the program writes until it ends; its exit code, or empty when it still runs after `wait`.
  std::optional<int> ReadUntilEnd(std::chrono::seconds wait) {
    const auto give_up = std::chrono::steady_clock::now() + wait;
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    std::array<char, 4096> bytes;
    while (!Ended() && std::chrono::steady_clock::now() < give_up) {
      while (read(master_, bytes.data(), bytes.size()) > 0) {
      }
      std::this_thread::sleep_for(10ms);
    }
    return Ended();
  }
  // The exit code, or empty while the program still runs.
  std::optional<int> Ended() {
    int status = 0;
    if (!exited_ && waitpid(pid_, &status, WNOHANG) == pid_) {
      exited_ = true;
      code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return exited_ ? std::optional<int>(code_) : std::nullopt;
  }

 private:
  int master_ = -1;
  pid_t pid_ = -1;
  bool exited_ = false;
  int code_ = 0;
};

TEST(StalledTerminalTest, TheSongPlaysToItsEndWhileTheScreenWaits) {
  test::TempDir dir;
  std::filesystem::create_directory(dir / "suite");
  for (const char* file : {"SXPCLASS.OVL", "SONVEX.000"}) {
    std::filesystem::copy_file(Suite / file, dir / "suite" / file);
  }
  dir.Write(
      "suite/SONVEX.CFG",
      "Sonvexa v2.00 - Configuration\r\n\r\n[Device]\r\nPC Speaker\r\n[Frequency]\r\n15000\r\n22000\r\n");
  const std::vector<uint8_t> module = testing::TinyMod();
  dir.Write("SONG.MOD", std::span<const uint8_t>(module));

  UnreadTerminal terminal(
      dir.Path(), {(dir / "suite" / "SXPCLASS.OVL").string(), "SONG.MOD"},
      {"TERM=xterm-256color", "TMP=" + dir.Path().string(), "SONVEXA_PCM=" + (dir / "out.pcm").string()});
  // Help page and channel view in turn redraw the lower area, so the screen soon has more to send than
  // the terminal holds. The song lasts 7.68 s; all of it reaches the host while the terminal is unread.
  for (int n = 0; n < 120 && !terminal.Ended(); ++n) {
    terminal.Type(n % 2 == 0 ? "\x1BOP" : "\x1B[19~");  // F1, F8
    std::this_thread::sleep_for(100ms);
  }
  // 48 kHz stereo, 16-bit.
  EXPECT_GT(std::filesystem::file_size(dir / "out.pcm"), 7U * 48'000 * 4);
  // Once the terminal reads again, the rest of the screen goes out and the player ends.
  EXPECT_EQ(terminal.ReadUntilEnd(10s), 0);
}

}  // namespace
}  // namespace sonvexa
