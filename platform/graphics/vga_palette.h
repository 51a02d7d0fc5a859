// The 256 colours that a VGA's digital-to-analogue converter holds after a mode set, as 6-bit levels.
#pragma once

#include <array>
#include <cstdint>

namespace sonvexa {

struct DacColour {
  uint8_t R = 0;  // 0 to 63
  uint8_t G = 0;
  uint8_t B = 0;

  // 0xRRGGBB at 8 bits a channel, the top bits repeated into the bottom so that 63 becomes 255.
  constexpr uint32_t Rgb() const {
    const auto wide = [](uint8_t level) { return static_cast<uint32_t>(level << 2 | level >> 4); };
    return wide(R) << 16 | wide(G) << 8 | wide(B);
  }

  friend constexpr bool operator==(const DacColour&, const DacColour&) = default;
};

using Palette = std::array<DacColour, 256>;

// 0-15 the sixteen text colours, 16-31 a grey scale, 32-247 nine circles of 24 hues (three
// intensities, each at three saturations), 248-255 black.
Palette DefaultVgaPalette();

}  // namespace sonvexa
