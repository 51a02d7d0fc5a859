// The suite's small graphics library: drivers installed by name and registered as linked images, one
// 320 x 200 screen with 256 colours from the VGA's default palette, pixels and clipped lines in a current
// colour, a current position, and the aspect ratio of the pixels.
//
// The screen goes out to a host window after every slice of machine time in which it changed, and the
// keys typed into the window go to the program's keyboard.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/graph_result.h"
#include "platform/graphics/vga_palette.h"
#include "platform/host/host_window.h"
#include "platform/pc/machine.h"

namespace sonvexa {

// Tells which mode of its driver suits the machine, or a negative number when none does.
using DetectRoutine = int16_t (*)();

struct GraphMode {
  int16_t Width = 0;
  int16_t Height = 0;
  int16_t Colours = 0;
};

// A driver linked into the program, so that no driver file is looked for.
struct DriverImage {
  std::string_view Name;
  std::span<const GraphMode> Modes;
};

// How wide a pixel is against how high, as X / Y.
struct AspectRatio {
  uint16_t X = 0;
  uint16_t Y = 0;
};

class Graphics {
 public:
  static constexpr int16_t ScreenWidth = 320;
  static constexpr int16_t ScreenHeight = 200;
  static constexpr int16_t ScreenColours = 256;
  static constexpr int16_t DetectDriver = 0;
  static constexpr uint8_t StartColour = 15;  // white
  // 320 x 200 shown at 4:3 makes a pixel 5/6 as wide as it is high.
  static constexpr AspectRatio PixelAspect{.X = 8333, .Y = 10000};

  using KeySink = std::function<void(uint16_t key_word)>;

  Graphics(Machine& machine, HostWindow& window, KeySink keys);
  ~Graphics() { Close(); }
  Graphics(const Graphics&) = delete;
  Graphics& operator=(const Graphics&) = delete;

  // The driver's number, from 1; a name installed before gets its number again. Names match in any case.
  int16_t InstallDriver(std::string_view name, DetectRoutine detect);
  // The number of the installed driver of the image's name, or a negative GraphResult.
  int16_t RegisterDriver(const DriverImage& image);

  // Opens the screen with a driver and one of its modes; DetectDriver asks the installed drivers in turn.
  // Result() tells whether it worked.
  void Open(int16_t driver, int16_t mode);
  // Closes the window; the program is back on its terminal. Does nothing when graphics are not open.
  void Close();
  bool IsOpen() const { return hook_.has_value(); }
  // The user closed the window since graphics were opened.
  bool CloseAsked() const { return close_asked_; }

  // The result of the last call that failed, or Ok; reading it sets it back to Ok.
  GraphResult Result();

  void SetColour(uint8_t colour);
  uint8_t Colour() const { return colour_; }
  void PutPixel(int16_t x, int16_t y, uint8_t colour);
  uint8_t Pixel(int16_t x, int16_t y) const;
  // Lines take the current colour, include both ends and lose whatever lies off the screen.
  void Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
  void LineTo(int16_t x, int16_t y);
  void MoveTo(int16_t x, int16_t y);
  int16_t X() const { return x_; }
  int16_t Y() const { return y_; }
  int16_t MaxX() const { return ScreenWidth - 1; }
  int16_t MaxY() const { return ScreenHeight - 1; }
  AspectRatio Aspect() const { return PixelAspect; }
  const Palette& Colours() const { return palette_; }

 private:
  struct Driver {
    std::string Name;
    DetectRoutine Detect = nullptr;
    const DriverImage* Image = nullptr;
  };

  bool Drawing();
  void Plot(int x, int y, uint8_t colour);
  void Present();
  std::optional<int16_t> FindDriver(std::string_view name) const;

  Machine& machine_;
  HostWindow& window_;
  KeySink keys_;
  std::vector<Driver> drivers_;
  GraphResult result_ = GraphResult::Ok;
  Palette palette_ = DefaultVgaPalette();
  std::array<uint8_t, static_cast<size_t>(ScreenWidth) * ScreenHeight> screen_{};
  std::vector<uint32_t> frame_;
  uint8_t colour_ = StartColour;
  int16_t x_ = 0;
  int16_t y_ = 0;
  bool changed_ = false;
  bool close_asked_ = false;
  std::optional<SliceHook> hook_;
};

}  // namespace sonvexa
