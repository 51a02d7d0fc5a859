/*
 * Finds stereo pairs from the timing of writes and pans their levels to match. Written compares
 * each write with the one before it, whichever converter that went to, and makes or dissolves the
 * one pair that can exist at a time.
 */
#include "platform/sound/converter_pairs.h"

namespace sonvexa {
namespace {

// A pair whose partner has not been written for this long has come apart.
constexpr Clocks PairLifetime{ClocksPerSecond / 100};

}  // namespace

int ConverterPairs::Add(HeldLevel& level) {
  converters_.push_back({.Level = &level});
  return static_cast<int>(converters_.size()) - 1;
}

bool ConverterPairs::WrittenJustBefore(int number, Clocks now) const {
  const Converter& converter = converters_[number];
  // To be asked before Written is called for the same write, since that call makes this true.
  return last_written_ == number && converter.Written && now - converter.LastWrite <= FrameWindow;
}

void ConverterPairs::Written(int number, Clocks now) {
  const bool follows_another = last_written_ >= 0 && last_written_ != number &&
                               now - converters_[last_written_].LastWrite <= FrameWindow;
  if (follows_another && (left_ != last_written_ || right_ != number)) {
    Pair(now, last_written_, number);
  } else if (left_ >= 0 && (number == left_ || number == right_)) {
    const int partner = number == left_ ? right_ : left_;
    // A pair member that goes on alone gets both sides back, or one side would stay silent.
    if (now - converters_[partner].LastWrite > PairLifetime) Unpair(now);
  }
  converters_[number].LastWrite = now;
  converters_[number].Written = true;
  last_written_ = number;
}

void ConverterPairs::Pair(Clocks now, int left, int right) {
  // Comes first so that a converter left out of the new pair plays on both sides again.
  Unpair(now);
  left_ = left;
  right_ = right;
  converters_[left].Level->SetPan(now, 1, 0);
  converters_[right].Level->SetPan(now, 0, 1);
}

void ConverterPairs::Unpair(Clocks now) {
  if (left_ < 0) return;
  converters_[left_].Level->SetPan(now, 1, 1);
  converters_[right_].Level->SetPan(now, 1, 1);
  left_ = right_ = -1;
}

}  // namespace sonvexa
