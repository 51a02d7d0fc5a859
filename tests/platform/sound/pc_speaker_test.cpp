/*
 * Plays two tones one after the other through the timer and speaker ports and measures what
 * reaches the fake host's samples. Tone lets the machine's time run while the speaker is on, so
 * both tones and the gap between them have fixed places in the output, and the test cuts its
 * slices from there.
 */
#include "platform/sound/pc_speaker.h"

#include <gmock/gmock.h>

#include "platform/sound/sound_system.h"
#include "tone_road.h"

namespace sonvexa {
namespace {

using namespace std::chrono_literals;

// The run time's tone: channel 2 as a square wave with the speaker on, then off again.
void Tone(Machine& machine, int hz, std::chrono::milliseconds length) {
  const auto count = static_cast<uint16_t>(ClocksPerSecond / hz);
  machine.Out(pit::ControlPort, pit::Channel2SquareWave);
  machine.Out(pit::Channel2Port, LowByte(count));
  machine.Out(pit::Channel2Port, HighByte(count));
  machine.Out(speaker::ControlPort, machine.In(speaker::ControlPort) | 3);
  machine.Delay(ToClocks(length));
  machine.Out(speaker::ControlPort, machine.In(speaker::ControlPort) & 0xFC);
}

TEST(PcSpeakerTest, ErrorBeepSoundsBothItsTones) {
  test::FakeHost host;
  Machine machine(host.Clock);
  SoundSystem sound(machine, host.Sound, SoundCard::None);
  Tone(machine, 1000, 50ms);
  machine.Delay(ToClocks(50ms));
  Tone(machine, 2000, 50ms);
  machine.Delay(ToClocks(100ms));

  // OutputRate / 20 frames are 50 ms. The pause is measured from 75 to 100 ms, the later half of
  // the gap, so the first tone's decay does not count.
  const size_t tone = OutputRate / 20;
  const test::Side first(host.Sound.Samples, 0, 0, tone);
  const test::Side pause(host.Sound.Samples, 0, tone + tone / 2, tone / 2);
  const test::Side second(host.Sound.Samples, 0, 2 * tone, tone);
  EXPECT_NEAR(first.PeakNear(1000) / 1000, 1, 0.005);
  EXPECT_NEAR(second.PeakNear(2000) / 2000, 1, 0.005);
  EXPECT_GT(test::Decibels(first.Rms(0, tone)), -20) << "it is heard";
  EXPECT_LT(test::Decibels(pause.Rms(0, tone / 2)), -40) << "and stops";
}

}  // namespace
}  // namespace sonvexa
