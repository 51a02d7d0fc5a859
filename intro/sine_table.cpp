/*
 * Computes each sine directly from its index, so entry 300 holds about 0.5 for 30 degrees.
 */
#include "intro/sine_table.h"

#include <cmath>
#include <numbers>

namespace sonvexa {

SineTable::SineTable() : values_(Entries) {
  for (int i = 0; i < Entries; ++i) values_[i] = std::sin(i * 0.1 * std::numbers::pi / 180.0);
}

}  // namespace sonvexa
