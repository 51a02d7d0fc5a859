// Sends text video memory to the host's terminal. A picture goes out after a slice in which the cells, the
// cursor or the mode changed, and the terminal draws only what differs.
//
// The full screen starts with the first direct write into video memory. Until then the console writes
// plain lines, which stay in the terminal after the program ends; a text-mode call ends the full screen.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/host/host_terminal.h"
#include "platform/pc/machine.h"
#include "platform/pc/video_bios.h"

namespace sonvexa {

class ScreenOutput {
 public:
  ScreenOutput(Machine& machine, VideoBios& video, HostTerminal& terminal);

  // True once a program has written into video memory since the start or the last `EndFullScreen`.
  bool FullScreen();
  // Starts the full screen now, for a write that may leave video memory as it was.
  void StartFullScreen() { full_screen_ = true; }
  // Back to plain lines; what video memory now holds counts as untouched.
  void EndFullScreen();

  // Offers the terminal a picture now, when anything changed.
  void Update();
  // True while video memory holds what the terminal has not taken: a change that no slice has offered yet,
  // or a picture that the terminal held back. The machine does not rest while it does, so that what a
  // program drew before it waits for a key is on the screen while it waits.
  bool Unshown();
  // Draws what video memory holds now, so that the terminal shows exactly that; only on the full screen.
  void Flush();
  // Sends the whole picture again with the next update, for a terminal that a child drew on.
  void Redraw() { shown_any_ = false; }
  // Goes on from the full screen that the program that started this one left on the terminal, with
  // video memory as it left it: the full screen is up and nothing is drawn until something changes.
  void ContinueParentScreen();

 private:
  std::span<const uint8_t> Cells() const;
  TextPicture Picture() const;
  // The terminal already took this picture.
  bool Taken(const TextPicture& picture) const;
  void Shown(const TextPicture& picture);

  Machine& machine_;
  VideoBios& video_;
  HostTerminal& terminal_;
  bool full_screen_ = false;
  std::vector<uint8_t> untouched_;  // video memory as the program found it
  std::vector<uint8_t> shown_;      // the cells of the last picture the terminal took
  TextPicture shown_picture_;
  bool shown_any_ = false;
  SliceHook hook_;
};

}  // namespace sonvexa
