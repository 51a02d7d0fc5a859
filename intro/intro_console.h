// What the intro takes from the console: plain lines on the terminal, and one key from it.
#pragma once

#include <cstdint>
#include <string_view>

namespace sonvexa {

class IntroConsole {
 public:
  virtual ~IntroConsole() = default;

  virtual void WriteLine(std::string_view line) = 0;
  // Never waits.
  virtual bool KeyPressed() = 0;
  // A character; an extended key gives 0 first.
  virtual uint8_t ReadKey() = 0;
};

}  // namespace sonvexa
