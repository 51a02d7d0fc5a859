#include "intro/svga_drivers.h"

#include <array>

namespace sonvexa {
namespace {

// Each detection routine names the mode that its driver would take.
int16_t DetectSvga256() { return 0; }
int16_t DetectSvgaS3() { return 0; }
int16_t DetectSvga32k() { return 4; }
int16_t DetectSvga16() { return 5; }
int16_t DetectTwk256() { return 6; }
int16_t DetectTwk16() { return 6; }

constexpr std::array<GraphMode, 1> Svga256Modes{{{.Width = 320, .Height = 200, .Colours = 256}}};

// The other five drivers' modes are none that the screen can show; they are linked and registered all
// the same, as the intro always has them.
constexpr DriverImage Svga256Image{.Name = "SVGA256", .Modes = Svga256Modes};
constexpr DriverImage Svga16Image{.Name = "SVGA16"};
constexpr DriverImage Svga32kImage{.Name = "SVGA32K"};
constexpr DriverImage Twk256Image{.Name = "TWK256"};
constexpr DriverImage Twk16Image{.Name = "TWK16"};
constexpr DriverImage SvgaS3Image{.Name = "SVGAS3"};

}  // namespace

SvgaDrivers::SvgaDrivers(Graphics& graphics) {
  svga256_ = graphics.InstallDriver("SVGA256", DetectSvga256);
  graphics.InstallDriver("SVGA16", DetectSvga16);
  graphics.InstallDriver("Twk256", DetectTwk256);
  graphics.InstallDriver("Twk16", DetectTwk16);
  graphics.InstallDriver("Svga32k", DetectSvga32k);
  graphics.InstallDriver("SvgaS3", DetectSvgaS3);

  // The results are not looked at: each image matches a driver installed above.
  for (const DriverImage* image :
       {&Svga256Image, &Svga16Image, &Svga32kImage, &Twk256Image, &Twk16Image, &SvgaS3Image}) {
    graphics.RegisterDriver(*image);
  }
}

}  // namespace sonvexa
