#include "platform/sound/mix_bus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace sonvexa {
namespace {

// How much of frame `n` the machine time [from, to) covers.
double Cover(int64_t n, Clocks from, Clocks to) {
  const int64_t begin = std::max(MixBus::Position(from), n * ClocksPerSecond);
  const int64_t end = std::min(MixBus::Position(to), (n + 1) * ClocksPerSecond);
  return end > begin ? static_cast<double>(end - begin) / ClocksPerSecond : 0;
}

TEST(MixBusTest, AHeldLevelIsLaidOnEachFrameByHowMuchOfItItCovers) {
  struct Span {
    int64_t From;  // clocks
    int64_t To;
    int64_t HandedOn;  // the frames that end by then are gone before the level is laid
  };
  // A frame lasts about 24.9 clocks. Inside one frame, across two, across many, and from a frame that
  // has already been handed on.
  for (const Span span : {Span{3, 10, 0}, Span{20, 30, 0}, Span{10, 1'000, 0}, Span{0, 600, 100}}) {
    MixBus bus;
    std::vector<StereoFrame> taken;
    bus.TakeFinished(Clocks{span.HandedOn}, taken);
    const int64_t open = bus.FirstOpenFrame();
    bus.AddHeld(Clocks{span.From}, Clocks{span.To}, 0.5F, -0.25F);
    taken.clear();
    bus.TakeFinished(Clocks{2'000}, taken);
    for (size_t k = 0; k < taken.size(); ++k) {
      const double cover = Cover(open + static_cast<int64_t>(k), Clocks{span.From}, Clocks{span.To});
      EXPECT_NEAR(taken[k].Left, 0.5 * cover, 1e-6) << span.From << ".." << span.To << ", frame " << k;
      EXPECT_NEAR(taken[k].Right, -0.25 * cover, 1e-6) << span.From << ".." << span.To << ", frame " << k;
    }
  }
}

}  // namespace
}  // namespace sonvexa
