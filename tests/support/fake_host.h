// A host that never waits, and keeps what the machine gives it for a test to look at.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "tests/support/fake_window.h"

namespace sonvexa::test {

class FakeClock final : public HostClock {
 public:
  std::chrono::nanoseconds Lead(std::chrono::nanoseconds /*machine_time*/) override { return {}; }
  void Sleep(std::chrono::nanoseconds /*duration*/) override {}
};

// A host whose clock moves only while the machine sleeps, and on which a sleep without a limit ends with
// a key ten seconds later. It keeps every sleep.
struct KeyLaterClock final : HostClock {
  static constexpr std::chrono::seconds KeyAfter{10};
  std::chrono::nanoseconds Lead(std::chrono::nanoseconds machine_time) override { return machine_time - Now; }
  void Sleep(std::chrono::nanoseconds duration) override {
    Sleeps.push_back(duration);
    Now += duration == std::chrono::nanoseconds::max() ? KeyAfter : duration;
  }

  std::chrono::nanoseconds Now{};
  std::vector<std::chrono::nanoseconds> Sleeps;
};

// Keeps every sample that reaches it.
class FakeSound final : public SoundOut {
 public:
  void Play(std::span<const int16_t> samples, std::chrono::nanoseconds until) override {
    Samples.insert(Samples.end(), samples.begin(), samples.end());
    PlayedUntil = until;
  }
  std::optional<std::chrono::nanoseconds> Lead(std::chrono::nanoseconds /*machine_time*/) override {
    return std::nullopt;
  }

  std::vector<int16_t> Samples;  // left, right, left, ...
  std::chrono::nanoseconds PlayedUntil{};
};

// A terminal that a test scripts: it takes every picture, keeps the plain text written to it, and hands
// out the events queued in `Input`, one each time it is polled.
class FakeTerminal final : public HostTerminal {
 public:
  bool HasScreen() const override { return true; }
  bool HasMouse() const override { return Mouse; }
  bool Show(const TextPicture& picture) override {
    Picture = picture;
    Cells.assign(picture.Cells.begin(), picture.Cells.end());
    Picture.Cells = Cells;
    ++Pictures;
    return true;
  }
  void EndScreen() override { ++ScreenEnds; }
  void LendToChild(bool keep_screen) override {
    KeptForChild = keep_screen;
    if (!keep_screen) EndScreen();
  }
  void TakeBackFromChild(std::span<const uint8_t> left) override {
    LeftByChild.assign(left.begin(), left.end());
  }
  void ContinueScreen(const TextPicture& picture) override {
    ++Continued;
    Show(picture);
  }
  bool HandScreenToParent() override { return true; }
  void Bell() override { ++Bells; }
  void Write(std::string_view text) override { Text += text; }
  std::optional<TerminalEvent> Poll() override {
    if (OnPoll) OnPoll();
    if (Input.empty() || (Ready && !Ready())) return std::nullopt;
    TerminalEvent event = Input.front();
    Input.pop_front();
    return event;
  }
  bool InputEnded() const override { return Ended && Input.empty(); }
  int EndSignal() const override { return Signal; }
  void Wait(std::chrono::nanoseconds /*duration*/) override {}

  void Type(std::string_view characters) {
    for (const char c : characters) Input.emplace_back(TerminalKey{.Char = static_cast<uint8_t>(c)});
  }
  void Press(Key name, uint8_t modifiers = 0) {
    Input.emplace_back(TerminalKey{.Name = name, .Modifiers = modifiers});
  }
  void PressFunction(int number, uint8_t modifiers = 0) {
    Input.emplace_back(
        TerminalKey{.Name = Key::Function, .Function = static_cast<uint8_t>(number), .Modifiers = modifiers});
  }
  void Click(int column, int row, uint8_t button = mouse_button::Left) {
    Input.emplace_back(TerminalMouse{.Column = column, .Row = row, .Buttons = button});
    Input.emplace_back(TerminalMouse{.Column = column, .Row = row, .Buttons = 0});
  }

  // Runs before every poll: a test looks at the screen through it while a dialog waits.
  std::function<void()> OnPoll;
  // When set, events are handed out only while it answers true: one key at a time, as a user types.
  std::function<bool()> Ready;
  bool Mouse = false;
  bool Ended = false;
  int Signal = 0;
  std::deque<TerminalEvent> Input;
  TextPicture Picture;
  std::vector<uint8_t> Cells;
  int Pictures = 0;
  int ScreenEnds = 0;
  int Bells = 0;
  bool KeptForChild = false;
  std::vector<uint8_t> LeftByChild;
  int Continued = 0;
  std::string Text;
};

struct FakeHost {
  Host Interfaces() { return {.Clock = Clock, .Sound = Sound, .Terminal = Terminal, .Window = Window}; }

  FakeClock Clock;
  FakeSound Sound;
  FakeTerminal Terminal;
  FakeWindow Window;
};

}  // namespace sonvexa::test
