// A window on the host's display that shows one picture of a fixed size, and the keys typed into it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace sonvexa {

struct WindowInput {
  std::vector<uint16_t> Keys;  // BIOS key words: scan code * 256 + character
  bool CloseAsked = false;     // the user closed the window
};

class HostWindow {
 public:
  virtual ~HostWindow() = default;

  // Opens the window for a picture of `width` x `height` pixels, shown at 4:3. False when the host has
  // no display to show it on; the program then never waits on it.
  virtual bool Open(int width, int height) = 0;
  virtual void Close() = 0;

  // The whole picture, row by row from the top, one 0xRRGGBB word a pixel.
  virtual void Show(std::span<const uint32_t> pixels) = 0;

  // What the user did in the window since the last call. Also keeps the window drawn.
  virtual WindowInput Poll() = 0;
};

}  // namespace sonvexa
