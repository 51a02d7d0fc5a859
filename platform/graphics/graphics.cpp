/*
 * Keeps a 320 x 200 screen of palette indices and shows it in a host window. Drivers are
 * installed, then given an image, then opened; Open ends by setting a slice hook, whose presence
 * is what counts as being open. Drawing calls write to the screen array and mark it changed, and
 * Present, run by the hook, converts it to RGB and collects the window's input. Failures are kept
 * in one result until Result reads it.
 */
#include "platform/graphics/graphics.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace sonvexa {
namespace {

bool SameName(std::string_view a, std::string_view b) {
  const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  return std::ranges::equal(a, b, {}, upper, upper);
}

}  // namespace

Graphics::Graphics(Machine& machine, HostWindow& window, KeySink keys)
    : machine_(machine), window_(window), keys_(std::move(keys)) {}

int16_t Graphics::InstallDriver(std::string_view name, DetectRoutine detect) {
  if (const std::optional<int16_t> known = FindDriver(name)) {
    // The number is the position in the list plus 1, and entries are not removed, so a number once
    // given stays good.
    drivers_[*known - 1].Detect = detect;
    return *known;
  }
  drivers_.push_back({.Name = std::string(name), .Detect = detect});
  return static_cast<int16_t>(drivers_.size());
}

int16_t Graphics::RegisterDriver(const DriverImage& image) {
  const std::optional<int16_t> number = FindDriver(image.Name);
  if (!number) return static_cast<int16_t>(GraphResult::InvalidDriver);
  // Only the pointer is kept, so the image must outlive its use here.
  drivers_[*number - 1].Image = &image;
  return *number;
}

void Graphics::Open(int16_t driver, int16_t mode) {
  // The old screen goes first, so an Open that fails leaves graphics closed.
  Close();
  if (driver == DetectDriver) {
    // The first driver with an image whose routine finds a mode.
    driver = 0;
    for (size_t i = 0; i < drivers_.size() && driver == 0; ++i) {
      const Driver& candidate = drivers_[i];
      if (candidate.Detect == nullptr || candidate.Image == nullptr) continue;
      // The mode that the caller passed is replaced by the one detected.
      mode = candidate.Detect();
      if (mode >= 0) driver = static_cast<int16_t>(i + 1);
    }
    if (driver == 0) {
      result_ = GraphResult::NotDetected;
      return;
    }
  }
  if (driver < 1 || std::cmp_greater(driver, drivers_.size())) {
    result_ = GraphResult::InvalidDriver;
    return;
  }
  const DriverImage* image = drivers_[driver - 1].Image;
  if (image == nullptr) {
    result_ = GraphResult::DriverNotFound;
    return;
  }
  if (mode < 0 || std::cmp_greater_equal(mode, image->Modes.size())) {
    result_ = GraphResult::InvalidMode;
    return;
  }
  const GraphMode& chosen = image->Modes[mode];
  if (chosen.Width != ScreenWidth || chosen.Height != ScreenHeight || chosen.Colours != ScreenColours) {
    result_ = GraphResult::InvalidMode;
    return;
  }
  if (!window_.Open(ScreenWidth, ScreenHeight)) {
    result_ = GraphResult::NotDetected;
    return;
  }

  // Drawing state is reset only after the window has opened; marking the screen changed gets the
  // black picture shown even if nothing is drawn.
  screen_.fill(0);
  palette_ = DefaultVgaPalette();
  colour_ = StartColour;
  x_ = 0;
  y_ = 0;
  changed_ = true;
  close_asked_ = false;
  result_ = GraphResult::Ok;
  // The window's input comes only when it is asked for, so the machine does not rest while it is open.
  hook_.emplace(
      machine_, [this] { Present(); }, [] { return true; });
}

void Graphics::Close() {
  if (!IsOpen()) return;
  hook_.reset();
  window_.Close();
}

GraphResult Graphics::Result() { return std::exchange(result_, GraphResult::Ok); }

void Graphics::SetColour(uint8_t colour) {
  if (Drawing()) colour_ = colour;
}

void Graphics::PutPixel(int16_t x, int16_t y, uint8_t colour) {
  if (Drawing()) Plot(x, y, colour);
}

uint8_t Graphics::Pixel(int16_t x, int16_t y) const {
  // Reads need no open screen: after Close the last picture is still there.
  if (x < 0 || x >= ScreenWidth || y < 0 || y >= ScreenHeight) return 0;
  return screen_[y * ScreenWidth + x];
}

void Graphics::Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  if (!Drawing()) return;
  // A line wholly beyond one edge draws nothing; the others are walked whole, so that the part on the
  // screen has the very pixels that it would have if the screen were larger.
  if ((x1 < 0 && x2 < 0) || (y1 < 0 && y2 < 0) || (x1 > MaxX() && x2 > MaxX()) ||
      (y1 > MaxY() && y2 > MaxY())) {
    return;
  }
  const int dx = std::abs(x2 - x1);
  const int dy = -std::abs(y2 - y1);
  const int step_x = x1 < x2 ? 1 : -1;
  const int step_y = y1 < y2 ? 1 : -1;
  // Bresenham's algorithm for all directions, with dy kept negative. From (0,0) to (3,1), error
  // starts at 3 - 1 = 2 and the pixels are (0,0), (1,0), (2,1) and (3,1). Both steps may happen in
  // one round, which gives a diagonal move.
  int error = dx + dy;
  int x = x1;
  int y = y1;
  for (;;) {
    Plot(x, y, colour_);
    if (x == x2 && y == y2) break;
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x += step_x;
    }
    if (twice <= dx) {
      error += dx;
      y += step_y;
    }
  }
}

void Graphics::LineTo(int16_t x, int16_t y) {
  Line(x_, y_, x, y);
  MoveTo(x, y);
}

void Graphics::MoveTo(int16_t x, int16_t y) {
  if (!Drawing()) return;
  x_ = x;
  y_ = y;
}

bool Graphics::Drawing() {
  if (!IsOpen()) result_ = GraphResult::NotOpen;
  return IsOpen();
}

void Graphics::Plot(int x, int y, uint8_t colour) {
  // Clipping happens for each pixel, so Line can pass points beyond the edges.
  if (x < 0 || x >= ScreenWidth || y < 0 || y >= ScreenHeight) return;
  screen_[y * ScreenWidth + x] = colour;
  changed_ = true;
}

void Graphics::Present() {
  if (changed_) {
    frame_.resize(screen_.size());
    std::ranges::transform(screen_, frame_.begin(), [this](uint8_t index) { return palette_[index].Rgb(); });
    window_.Show(frame_);
    changed_ = false;
  }
  // Polled even when the picture is unchanged, or keys would wait for the next drawing.
  WindowInput input = window_.Poll();
  if (keys_) std::ranges::for_each(input.Keys, keys_);
  // The request is only noted; the window stays open until the program calls Close, and the next
  // successful Open clears the flag.
  if (input.CloseAsked) close_asked_ = true;
}

std::optional<int16_t> Graphics::FindDriver(std::string_view name) const {
  const auto found = std::ranges::find_if(drivers_, [&](const Driver& d) { return SameName(d.Name, name); });
  if (found == drivers_.end()) return std::nullopt;
  return static_cast<int16_t>(found - drivers_.begin() + 1);
}

}  // namespace sonvexa
