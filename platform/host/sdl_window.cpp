#include "platform/host/sdl_window.h"

#include "platform/host/sdl_keys.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace sonvexa {
namespace {

// SDL's fallbacks when it finds no display: they draw into memory, where nobody sees the window.
constexpr std::array<std::string_view, 2> UnseenDrivers{"offscreen", "dummy"};

bool IsSet(const char* variable) {
  const char* value = std::getenv(variable);  // NOLINT(concurrency-mt-unsafe): one thread
  return value != nullptr && *value != '\0';
}

// The video drivers that can reach a display here, for SDL to try in turn: SDL would otherwise try every
// driver it has, and the Wayland one writes its own complaint to standard error when no session is
// there to join. Empty when there is no display at all; the user's own choice in SDL_VIDEODRIVER stands.
std::optional<std::string> UsableVideoDrivers() {
  if (IsSet("SDL_VIDEODRIVER")) return std::nullopt;
  std::string drivers;
  const char* wayland = std::getenv("WAYLAND_DISPLAY");  // NOLINT(concurrency-mt-unsafe): one thread
  // A socket name is looked for in XDG_RUNTIME_DIR; a path names the socket itself.
  if (IsSet("WAYLAND_DISPLAY") && (IsSet("XDG_RUNTIME_DIR") || wayland[0] == '/')) drivers = "wayland";
  if (IsSet("DISPLAY")) drivers += drivers.empty() ? "x11" : ",x11";
  return drivers;
}

// The share of the display that a new window takes at most.
constexpr double DisplayShare = 0.8;
constexpr int PreferredHeight = 720;

// The largest 4:3 rectangle in the middle of the window.
SDL_Rect FourToThree(int window_width, int window_height) {
  const int width = std::min(window_width, window_height * 4 / 3);
  const int height = std::min(window_height, window_width * 3 / 4);
  return {(window_width - width) / 2, (window_height - height) / 2, width, height};
}

}  // namespace

bool SdlWindow::Open(int width, int height) {
  Close();
  // The terminal side handles signals; SDL is not to turn Ctrl-C into a quit event.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (const std::optional<std::string> drivers = UsableVideoDrivers(); drivers) {
    if (drivers->empty()) return false;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers->c_str());
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  video_ = true;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr ||
      std::ranges::find(UnseenDrivers, std::string_view(driver)) != UnseenDrivers.end()) {
    Close();
    return false;
  }

  int window_height = PreferredHeight;
  if (SDL_Rect usable; SDL_GetDisplayUsableBounds(0, &usable) == 0) {
    window_height =
        std::min(window_height, static_cast<int>(std::min(usable.h, usable.w * 3 / 4) * DisplayShare));
  }
  window_height = std::max(window_height, height);
  window_ = SDL_CreateWindow("Sonvexa", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, window_height * 4 / 3,
                             window_height, SDL_WINDOW_RESIZABLE);
  if (window_ != nullptr) {
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_TARGETTEXTURE);
    if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (renderer_ != nullptr) {
    picture_ =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
  }
  if (picture_ == nullptr) {
    Close();
    return false;
  }
  SDL_SetTextureScaleMode(picture_, SDL_ScaleModeNearest);
  width_ = width;
  height_ = height;
  SDL_ShowCursor(SDL_DISABLE);
  return true;
}

void SdlWindow::Close() {
  if (!video_) return;
  if (enlarged_ != nullptr) SDL_DestroyTexture(enlarged_);
  if (picture_ != nullptr) SDL_DestroyTexture(picture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  video_ = false;
  window_ = nullptr;
  renderer_ = nullptr;
  picture_ = nullptr;
  enlarged_ = nullptr;
  enlarged_factor_ = 0;
  has_picture_ = false;
}

void SdlWindow::Show(std::span<const uint32_t> pixels) {
  if (picture_ == nullptr || pixels.size() != static_cast<size_t>(width_) * height_) return;
  SDL_UpdateTexture(picture_, nullptr, pixels.data(), width_ * static_cast<int>(sizeof(uint32_t)));
  has_picture_ = true;
  Draw();
}

// Sharp pixels at any size: the picture is first enlarged by a whole factor with no smoothing, to at
// least the window's size, and only that is smoothed down to the window. Every pixel so becomes an
// even block, and only its edges blend.
void SdlWindow::Draw() {
  int window_width = 0;
  int window_height = 0;
  SDL_GetRendererOutputSize(renderer_, &window_width, &window_height);
  const SDL_Rect place = FourToThree(window_width, window_height);
  const int factor = std::max({1, (place.w + width_ - 1) / width_, (place.h + height_ - 1) / height_});
  if (factor != enlarged_factor_) {
    if (enlarged_ != nullptr) SDL_DestroyTexture(enlarged_);
    enlarged_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                  width_ * factor, height_ * factor);
    if (enlarged_ != nullptr) SDL_SetTextureScaleMode(enlarged_, SDL_ScaleModeLinear);
    enlarged_factor_ = factor;
  }

  SDL_Texture* shown = picture_;
  if (enlarged_ != nullptr && SDL_SetRenderTarget(renderer_, enlarged_) == 0) {
    SDL_RenderCopy(renderer_, picture_, nullptr, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
    shown = enlarged_;
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (has_picture_) SDL_RenderCopy(renderer_, shown, nullptr, &place);
  SDL_RenderPresent(renderer_);
}

WindowInput SdlWindow::Poll() {
  WindowInput input;
  if (window_ == nullptr) return input;
  bool redraw = false;
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    switch (event.type) {
      case SDL_QUIT: input.CloseAsked = true; break;
      case SDL_KEYDOWN:
        if (const std::optional<uint16_t> key = BiosKeyWord(event.key.keysym)) input.Keys.push_back(*key);
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) input.CloseAsked = true;
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
            event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          redraw = true;
        }
        break;
      default: break;
    }
  }
  if (redraw) Draw();
  return input;
}

}  // namespace sonvexa
