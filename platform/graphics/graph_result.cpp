/*
 * Turns a result code into text for the user, including numbers that the enumeration does not
 * name.
 */
#include "platform/graphics/graph_result.h"

namespace sonvexa {

std::string GraphErrorText(int16_t code) {
  switch (static_cast<GraphResult>(code)) {
    case GraphResult::Ok: return "No graphics error";
    case GraphResult::NotOpen: return "Graphics are not open";
    case GraphResult::NotDetected: return "No display found for graphics";
    case GraphResult::DriverNotFound: return "Graphics driver not registered";
    case GraphResult::InvalidDriver: return "Invalid graphics driver";
    case GraphResult::InvalidMode: return "Graphics mode not supported";
  }
  // Reached by codes without a case of their own: -9 gives "Graphics error -9".
  return "Graphics error " + std::to_string(code);
}

}  // namespace sonvexa
