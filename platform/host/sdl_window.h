// The host window on SDL2: the picture scaled up to 4:3 with sharp pixels, keys as BIOS key words.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/host/host_window.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace sonvexa {

class SdlWindow final : public HostWindow {
 public:
  SdlWindow() = default;
  ~SdlWindow() override { Close(); }
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  bool Open(int width, int height) override;
  void Close() override;
  void Show(std::span<const uint32_t> pixels) override;
  WindowInput Poll() override;

 private:
  void Draw();

  bool video_ = false;  // SDL's video is on for this window
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* picture_ = nullptr;   // the picture as it is, one texel a pixel
  SDL_Texture* enlarged_ = nullptr;  // the picture enlarged by whole pixels, to be smoothed to the window
  int enlarged_factor_ = 0;
  bool has_picture_ = false;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace sonvexa
