// The terminal that the program was started in, or standard input and output when there is none.
//
// Plain lines go to the terminal as they are written. The full screen is drawn with ncursesw on the
// alternate screen, so that the user's shell and the plain lines come back when it ends. Keys are read
// from standard input and decoded here, so that Alt, Ctrl and the function keys mean the same on every
// terminal. Ctrl-C arrives as a key; Ctrl-Z stops the program and `fg` brings its screen back; a resize
// redraws; a hang-up or a termination signal asks the program to end. The terminal is put back as it was
// at every end, a crash included.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/host_terminal.h"
#include "platform/host/terminal_input.h"

namespace sonvexa {

namespace host {
// The hang-up or termination signal that asked this program to end; 0 while none has.
int ReceivedEndSignal();
}  // namespace host

class SystemTerminal final : public HostTerminal {
 public:
  SystemTerminal();
  ~SystemTerminal() override;
  SystemTerminal(const SystemTerminal&) = delete;
  SystemTerminal& operator=(const SystemTerminal&) = delete;

  bool HasScreen() const override { return is_terminal_; }
  bool HasMouse() const override { return has_mouse_; }
  bool Show(const TextPicture& picture) override;
  void EndScreen() override;
  void ShowNow(const TextPicture& picture) override;
  void LendToChild(bool keep_screen) override;
  void TakeBackFromChild(std::span<const uint8_t> left) override;
  void ContinueScreen(const TextPicture& picture) override;
  bool HandScreenToParent() override;
  void Bell() override;
  void Note(const std::string& line) override;
  std::vector<std::string> TakeNotes() override { return std::exchange(notes_, {}); }
  void Write(std::string_view text) override;
  std::optional<TerminalEvent> Poll() override;
  bool InputEnded() const override;
  int EndSignal() const override;
  void Wait(std::chrono::nanoseconds duration) override;

 private:
  struct Screen;

  void ReadInput();
  void HandleSignals();
  void Suspend();
  void StartScreen();
  void StartOver(std::span<const uint8_t> shown);
  void LeaveScreen();
  void Resize();
  void Draw(bool everything);
  void Present(const TextPicture& picture);
  // Into the picture that the next refresh draws, or with `as_shown` into ncurses' record of what the
  // terminal shows.
  void PutCell(int row, int column, bool as_shown = false);
  void SetInputMode() const;

  bool is_terminal_ = false;
  bool has_mouse_ = false;
  bool input_ended_ = false;
  bool lent_screen_ = false;        // the full screen stays up for a child
  bool handed_screen_ = false;      // and at the end for the parent
  std::vector<std::string> notes_;  // waiting for the full screen to end
  std::chrono::steady_clock::time_point last_input_{};
  std::chrono::steady_clock::time_point last_picture_{};
  TerminalInput input_;

  // The picture as last drawn, which a resize or a return from Ctrl-Z draws again.
  std::vector<uint8_t> cells_;
  TextPicture shown_;
  std::unique_ptr<Screen> screen_;
};

}  // namespace sonvexa
