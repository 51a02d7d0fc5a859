// A table of sines from 0 to 90 degrees in steps of a tenth of a degree, made at start-up.
#pragma once

#include <vector>

namespace sonvexa {

class SineTable {
 public:
  static constexpr int Entries = 901;

  // Entry i is sin(i / 10 degrees).
  SineTable();

  const std::vector<double>& Values() const { return values_; }

 private:
  std::vector<double> values_;
};

}  // namespace sonvexa
