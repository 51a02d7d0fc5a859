#include "platform/host/sdl_window.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

namespace sonvexa {
namespace {

// SDL's fallbacks when it finds no display: they draw into memory, where nobody sees the window.
constexpr std::array<std::string_view, 2> UnseenDrivers{"offscreen", "dummy"};

// The share of the display that a new window takes at most.
constexpr double DisplayShare = 0.8;
constexpr int PreferredHeight = 720;

// A key of the PC keyboard: its scan code and the characters it gives alone and with Shift (0: none).
struct PcKey {
  SDL_Scancode Sdl;
  uint8_t Scan;
  char Plain;
  char Shifted;
};

// The US layout, as the BIOS reports it.
constexpr std::array PcKeys{
    PcKey{SDL_SCANCODE_ESCAPE, 0x01, 27, 27},
    PcKey{SDL_SCANCODE_1, 0x02, '1', '!'},
    PcKey{SDL_SCANCODE_2, 0x03, '2', '@'},
    PcKey{SDL_SCANCODE_3, 0x04, '3', '#'},
    PcKey{SDL_SCANCODE_4, 0x05, '4', '$'},
    PcKey{SDL_SCANCODE_5, 0x06, '5', '%'},
    PcKey{SDL_SCANCODE_6, 0x07, '6', '^'},
    PcKey{SDL_SCANCODE_7, 0x08, '7', '&'},
    PcKey{SDL_SCANCODE_8, 0x09, '8', '*'},
    PcKey{SDL_SCANCODE_9, 0x0A, '9', '('},
    PcKey{SDL_SCANCODE_0, 0x0B, '0', ')'},
    PcKey{SDL_SCANCODE_MINUS, 0x0C, '-', '_'},
    PcKey{SDL_SCANCODE_EQUALS, 0x0D, '=', '+'},
    PcKey{SDL_SCANCODE_BACKSPACE, 0x0E, 8, 8},
    PcKey{SDL_SCANCODE_TAB, 0x0F, 9, 0},
    PcKey{SDL_SCANCODE_Q, 0x10, 'q', 'Q'},
    PcKey{SDL_SCANCODE_W, 0x11, 'w', 'W'},
    PcKey{SDL_SCANCODE_E, 0x12, 'e', 'E'},
    PcKey{SDL_SCANCODE_R, 0x13, 'r', 'R'},
    PcKey{SDL_SCANCODE_T, 0x14, 't', 'T'},
    PcKey{SDL_SCANCODE_Y, 0x15, 'y', 'Y'},
    PcKey{SDL_SCANCODE_U, 0x16, 'u', 'U'},
    PcKey{SDL_SCANCODE_I, 0x17, 'i', 'I'},
    PcKey{SDL_SCANCODE_O, 0x18, 'o', 'O'},
    PcKey{SDL_SCANCODE_P, 0x19, 'p', 'P'},
    PcKey{SDL_SCANCODE_LEFTBRACKET, 0x1A, '[', '{'},
    PcKey{SDL_SCANCODE_RIGHTBRACKET, 0x1B, ']', '}'},
    PcKey{SDL_SCANCODE_RETURN, 0x1C, 13, 13},
    PcKey{SDL_SCANCODE_KP_ENTER, 0x1C, 13, 13},
    PcKey{SDL_SCANCODE_A, 0x1E, 'a', 'A'},
    PcKey{SDL_SCANCODE_S, 0x1F, 's', 'S'},
    PcKey{SDL_SCANCODE_D, 0x20, 'd', 'D'},
    PcKey{SDL_SCANCODE_F, 0x21, 'f', 'F'},
    PcKey{SDL_SCANCODE_G, 0x22, 'g', 'G'},
    PcKey{SDL_SCANCODE_H, 0x23, 'h', 'H'},
    PcKey{SDL_SCANCODE_J, 0x24, 'j', 'J'},
    PcKey{SDL_SCANCODE_K, 0x25, 'k', 'K'},
    PcKey{SDL_SCANCODE_L, 0x26, 'l', 'L'},
    PcKey{SDL_SCANCODE_SEMICOLON, 0x27, ';', ':'},
    PcKey{SDL_SCANCODE_APOSTROPHE, 0x28, '\'', '"'},
    PcKey{SDL_SCANCODE_GRAVE, 0x29, '`', '~'},
    PcKey{SDL_SCANCODE_BACKSLASH, 0x2B, '\\', '|'},
    PcKey{SDL_SCANCODE_Z, 0x2C, 'z', 'Z'},
    PcKey{SDL_SCANCODE_X, 0x2D, 'x', 'X'},
    PcKey{SDL_SCANCODE_C, 0x2E, 'c', 'C'},
    PcKey{SDL_SCANCODE_V, 0x2F, 'v', 'V'},
    PcKey{SDL_SCANCODE_B, 0x30, 'b', 'B'},
    PcKey{SDL_SCANCODE_N, 0x31, 'n', 'N'},
    PcKey{SDL_SCANCODE_M, 0x32, 'm', 'M'},
    PcKey{SDL_SCANCODE_COMMA, 0x33, ',', '<'},
    PcKey{SDL_SCANCODE_PERIOD, 0x34, '.', '>'},
    PcKey{SDL_SCANCODE_SLASH, 0x35, '/', '?'},
    PcKey{SDL_SCANCODE_SPACE, 0x39, ' ', ' '},
    PcKey{SDL_SCANCODE_HOME, 0x47, 0, 0},
    PcKey{SDL_SCANCODE_UP, 0x48, 0, 0},
    PcKey{SDL_SCANCODE_PAGEUP, 0x49, 0, 0},
    PcKey{SDL_SCANCODE_LEFT, 0x4B, 0, 0},
    PcKey{SDL_SCANCODE_RIGHT, 0x4D, 0, 0},
    PcKey{SDL_SCANCODE_END, 0x4F, 0, 0},
    PcKey{SDL_SCANCODE_DOWN, 0x50, 0, 0},
    PcKey{SDL_SCANCODE_PAGEDOWN, 0x51, 0, 0},
    PcKey{SDL_SCANCODE_INSERT, 0x52, 0, 0},
    PcKey{SDL_SCANCODE_DELETE, 0x53, 0, 0},
};

// F1 to F10 have scan codes 3Bh to 44h alone, and further rows with Shift, Ctrl and Alt; F11 and F12
// came later and stand apart.
constexpr uint8_t FunctionScan(int n, SDL_Keymod mod) {
  const int row = (mod & KMOD_ALT) != 0 ? 3 : (mod & KMOD_CTRL) != 0 ? 2 : (mod & KMOD_SHIFT) != 0 ? 1 : 0;
  if (n <= 10) return static_cast<uint8_t>(std::array{0x3B, 0x54, 0x5E, 0x68}[row] + n - 1);
  return static_cast<uint8_t>(std::array{0x85, 0x87, 0x89, 0x8B}[row] + n - 11);
}

constexpr uint16_t KeyWord(uint8_t scan, uint8_t character) {
  return static_cast<uint16_t>(scan << 8 | character);
}

// The BIOS key word for a key pressed in the window; none for a key that gives none (Shift alone).
std::optional<uint16_t> BiosKeyWord(const SDL_Keysym& key) {
  const auto mod = static_cast<SDL_Keymod>(key.mod);
  if (key.scancode >= SDL_SCANCODE_F1 && key.scancode <= SDL_SCANCODE_F12) {
    return KeyWord(FunctionScan(key.scancode - SDL_SCANCODE_F1 + 1, mod), 0);
  }
  const auto* pc = std::ranges::find(PcKeys, key.scancode, &PcKey::Sdl);
  if (pc == PcKeys.end()) return std::nullopt;
  if ((mod & KMOD_ALT) != 0) {
    // Alt with a digit row key reports scan codes 78h to 83h.
    if (pc->Scan >= 0x02 && pc->Scan <= 0x0D) return KeyWord(pc->Scan + 0x76, 0);
    return KeyWord(pc->Scan, 0);
  }
  if ((mod & KMOD_CTRL) != 0) {
    if (pc->Plain >= 'a' && pc->Plain <= 'z') return KeyWord(pc->Scan, pc->Plain - 'a' + 1);
    return KeyWord(pc->Scan, pc->Plain);
  }
  const bool caps = (mod & KMOD_CAPS) != 0 && pc->Plain >= 'a' && pc->Plain <= 'z';
  const bool shifted = ((mod & KMOD_SHIFT) != 0) != caps;
  return KeyWord(pc->Scan, static_cast<uint8_t>(shifted ? pc->Shifted : pc->Plain));
}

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
