// The SVGA drivers linked into the intro. Each is installed by name with a detection routine and then
// registered as a linked image, so that graphics open without a driver file. The intro opens SVGA256.
#pragma once

#include <cstdint>

#include "platform/graphics/graphics.h"

namespace sonvexa {

class SvgaDrivers {
 public:
  explicit SvgaDrivers(Graphics& graphics);

  // The driver number that graphics open with: 320 x 200 in 256 colours is its mode 0.
  int16_t Svga256() const { return svga256_; }

 private:
  int16_t svga256_ = 0;
};

}  // namespace sonvexa
