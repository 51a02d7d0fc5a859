// A window that a test looks into: it keeps the last picture shown, and hands out the keys and the
// closing that the test has queued for it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/host/host_window.h"

namespace sonvexa::test {

class FakeWindow final : public HostWindow {
 public:
  bool Open(int width, int height) override {
    if (!HasDisplay) return false;
    IsOpen = true;
    Width = width;
    Height = height;
    Picture.clear();
    return true;
  }
  void Close() override {
    IsOpen = false;
    ++Closes;
  }
  void Show(std::span<const uint32_t> pixels) override {
    Picture.assign(pixels.begin(), pixels.end());
    ++Shows;
  }
  WindowInput Poll() override {
    WindowInput input{.Keys = std::move(KeysToType), .CloseAsked = CloseToAsk};
    KeysToType.clear();
    CloseToAsk = false;
    return input;
  }

  // 0xRRGGBB of the last picture shown; 0 where nothing was.
  uint32_t PixelAt(int x, int y) const {
    const size_t at = static_cast<size_t>(y) * Width + x;
    return at < Picture.size() ? Picture[at] : 0;
  }

  bool HasDisplay = true;
  bool IsOpen = false;
  int Width = 0;
  int Height = 0;
  int Shows = 0;
  int Closes = 0;
  std::vector<uint32_t> Picture;
  std::vector<uint16_t> KeysToType;
  bool CloseToAsk = false;
};

}  // namespace sonvexa::test
