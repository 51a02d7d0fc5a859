/*
 * Writes two seconds of a 500 Hz sine at 8 kHz to the DSP device in chunks of 200 ms, on a machine
 * without a card. The machine time used shows how long the writer was held, and the host's samples
 * show the pitch and that no gap opened between chunks.
 */
#include "platform/sound/dsp_stream.h"

#include <gmock/gmock.h>

#include "platform/runtime/sbdsp_device.h"
#include "tone_road.h"

namespace sonvexa {
namespace {

using namespace std::chrono_literals;

TEST(DspStreamTest, PlaysAtTheRateItIsGivenAndHoldsAWriterThatIsAhead) {
  test::FakeHost host;
  Machine machine(host.Clock);
  SoundSystem sound(machine, host.Sound, SoundCard::None);
  SbDspDevice device(machine.Memory, sound.Stream());
  constexpr FarPtr RateWord{0x2000, 0};
  machine.Memory.SetWord(RateWord, 8'000);
  ASSERT_EQ(device.Control(SbDspDevice::Category, SbDspDevice::SetRateFunction, RateWord), DosError::None);

  std::vector<uint8_t> chunk(1'600);
  int64_t n = 0;
  for (int i = 0; i < 10; ++i) {  // two seconds
    // `n` runs on from chunk to chunk, so the sine has no jump where two of them meet.
    for (uint8_t& sample : chunk)
      sample = static_cast<uint8_t>(128 + 60 * std::sin(2 * std::numbers::pi * 500 * n++ / 8'000.0));
    size_t done = 0;
    device.Write(chunk, done);
    EXPECT_EQ(done, chunk.size());
  }
  // Before its last chunk of 200 ms the writer waited until no more than 150 ms were still to play.
  EXPECT_NEAR(ToNanoseconds(machine.Now()) / 1ms, 2000 - 200 - 150, 25);
  machine.Delay(ToClocks(300ms));

  const test::Side left(host.Sound.Samples, 0, OutputRate / 10, OutputRate * 17 / 10);
  EXPECT_NEAR(left.PeakNear(500) / 500, 1, 0.002);
  EXPECT_GT(left.QuietestWindow(OutputRate / 50), 0.8);
}

}  // namespace
}  // namespace sonvexa
