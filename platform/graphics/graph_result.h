// The graphics layer's result codes, and the texts that a program shows for them.
#pragma once

#include <cstdint>
#include <string>

namespace sonvexa {

enum class GraphResult : int16_t {
  Ok = 0,
  NotOpen = -1,         // a drawing call before graphics were opened
  NotDetected = -2,     // no display to show graphics on
  DriverNotFound = -3,  // the driver is installed, but no image of it is registered
  InvalidDriver = -4,   // no driver has that number, or the image is no driver that was installed
  InvalidMode = -5,     // the driver has no such mode, or not one that the screen can show
};

// Also for a number that is no code of the layer's.
std::string GraphErrorText(int16_t code);
inline std::string GraphErrorText(GraphResult result) { return GraphErrorText(static_cast<int16_t>(result)); }

}  // namespace sonvexa
