// Converters are not told which side they are on, so the machine finds out as a stereo pair is used: two
// converters written in turn, within a few microseconds, are a pair, and the first of the two is the
// left. A converter outside a pair plays on both sides. The Covox converters and the Sound Blaster's
// direct output are such converters.
#pragma once

#include <vector>

#include "platform/sound/held_level.h"

namespace sonvexa {

class ConverterPairs {
 public:
  // Writes closer than this belong to one frame.
  static constexpr Clocks FrameWindow{12};  // 10 us

  // A converter whose output is `level`; its number.
  int Add(HeldLevel& level);

  // Converter `number` is written at `now`: its side is settled before its value is laid.
  void Written(int number, Clocks now);

  // True when converter `number` was written last, and within the frame window before `now`.
  bool WrittenJustBefore(int number, Clocks now) const;

 private:
  struct Converter {
    HeldLevel* Level;
    Clocks LastWrite{};
    bool Written = false;
  };

  void Pair(Clocks now, int left, int right);
  void Unpair(Clocks now);

  std::vector<Converter> converters_;
  int last_written_ = -1;
  int left_ = -1;
  int right_ = -1;
};

}  // namespace sonvexa
