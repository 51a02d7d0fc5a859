// A tmux server of its own for a test that runs a program in a real terminal.
#pragma once

#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace sonvexa::test {

using namespace std::chrono_literals;

// What a shell command prints.
inline std::string Output(const std::string& command) {
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    std::array<char, 4096> buffer;
    while (const size_t count = fread(buffer.data(), 1, buffer.size(), pipe))
      output.append(buffer.data(), count);
    pclose(pipe);
  }
  return output;
}

// A tmux server of its own, with one window that runs a shell.
// One window that runs a shell whose prompt is "ready$ ".
class Tmux {
 public:
  Tmux(int columns, int rows, const std::string& environment)
      : socket_("sxtest" + std::to_string(getpid()) + "_" + std::to_string(++count_)) {
    Run("-f /dev/null new-session -d -s t -x " + std::to_string(columns) + " -y " + std::to_string(rows) +
        " 'env " + environment + " PS1=ready\\$\\  bash --norc --noprofile'");
    WaitFor("ready$");
  }
  ~Tmux() { Run("kill-server"); }
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;

  std::string Run(const std::string& arguments) const {
    return Output("tmux -L " + socket_ + " " + arguments + " 2>/dev/null");
  }
  void Keys(const std::string& keys) const { Run("send-keys -t t " + keys); }
  void Type(const std::string& text) const { Run("send-keys -t t -l '" + text + "'"); }
  std::string Screen() const { return Run("capture-pane -t t -p"); }
  std::string Line(int row) const {
    const std::string screen = Screen();
    size_t start = 0;
    for (int i = 1; i < row && start != std::string::npos; ++i) start = screen.find('\n', start) + 1;
    return screen.substr(start, screen.find('\n', start) - start);
  }
  // Waits up to ten seconds, time enough on a machine that runs all tests at once, for a text to appear.
  bool WaitFor(const std::string& text) const {
    for (int i = 0; i < 500; ++i) {
      if (Screen().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }
  // The program that the window's shell runs now; empty when it runs none.
  std::string ChildPid() const {
    const std::string shell = Run("display-message -p -t t '#{pane_pid}'");
    return Output("pgrep -P " + shell.substr(0, shell.find('\n')) + " | tr -d '\\n'");
  }

 private:
  static inline int count_ = 0;
  std::string socket_;
};

}  // namespace sonvexa::test
