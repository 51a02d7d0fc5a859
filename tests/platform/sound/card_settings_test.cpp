// What a listener hears when the mixer is turned, and when the card is set up wrongly.
#include <gmock/gmock.h>

#include <cstdio>

#include "platform/runtime/heap.h"
#include "tone_road.h"

namespace sonvexa {
namespace {

using namespace std::chrono_literals;

constexpr uint16_t Base = 0x220;

// Plays a 440 Hz tone on the left and a 660 Hz one on the right through the engine's output on an
// emulated card, then measures the samples that reached the host. A test calls Play, turns a mixer
// register, lets machine time pass with Delay and only then measures, because the measuring looks
// back over sound already played.
class CardSettingsTest : public testing::Test {
 protected:
  explicit CardSettingsTest(SoundCard card = SoundCard::SbPro) : sound_(machine_, host_.Sound, card) {
    heap_.Reset({0x2000, 0}, {0x3000, 0});
    output_.AllocDmaRing(heap_);
  }

  // Settings such as the IRQ and the DMA channel have to be changed before this call, as it
  // detects the device and starts the output in one go.
  void Play(int device, std::chrono::milliseconds length) {
    output_.SelectDevice(output_.DeviceByNumber(device));
    ASSERT_TRUE(output_.CurrentDevice()->Detect());
    tones_.Start(22'000);
    machine_.Delay(ToClocks(length));
  }
  void SetMixer(uint8_t reg, uint8_t value) {
    machine_.Out(Base + 4, reg);
    machine_.Out(Base + 5, value);
  }
  // The level of each side over the last `length`, in dB of full scale.
  std::pair<double, double> Level(std::chrono::milliseconds length) {
    const size_t frames = OutputRate * length / 1s;
    // Samples holds left and right in turn, so half its size is the frame count, and the window
    // ends at the newest frame. At least `length` must have been played, or the unsigned
    // subtraction wraps.
    const size_t from = host_.Sound.Samples.size() / 2 - frames;
    const test::Side left(host_.Sound.Samples, 0, from, frames);
    const test::Side right(host_.Sound.Samples, 1, from, frames);
    return {test::Decibels(left.Rms(0, frames)), test::Decibels(right.Rms(0, frames))};
  }
  // How strong each tone is on the left, in dB.
  double LeftToneOnLeft(std::chrono::milliseconds length) {
    const size_t frames = OutputRate * length / 1s;
    const test::Side left(host_.Sound.Samples, 0, host_.Sound.Samples.size() / 2 - frames, frames);
    // Positive when the left tone outweighs the right one: 20 dB is a hundred times its power, 0
    // dB is an equal share of both.
    return 10 * std::log10(left.BandPower(440) / left.BandPower(660));
  }

  test::FakeHost host_;
  Machine machine_{host_.Clock};
  SoundSystem sound_;
  MemoryRawSampleFile raw_file_;
  HeapManager heap_{machine_.Memory};
  SoundOutput output_{machine_, raw_file_};
  test::ToneSequencer tones_{output_, 440, 660, 6'000};
};

TEST_F(CardSettingsTest, MasterAndVoiceVolumesAreHeard) {
  Play(9, 500ms);
  const auto [left, right] = Level(200ms);
  SetMixer(0x22, 0x8F);  // master: left 8 of 15, right full
  machine_.Delay(ToClocks(300ms));
  const auto [lowered_left, same_right] = Level(200ms);
  // A mixer step is worth 2 dB here, so going from 15 to 8 takes off 7 * 2 = 14 dB. The right side
  // stays at 15 and must not move.
  EXPECT_NEAR(lowered_left - left, -14, 1);
  EXPECT_NEAR(same_right - right, 0, 1);
  SetMixer(0x04, 0x00);
  machine_.Delay(ToClocks(1000ms));
  EXPECT_LT(Level(200ms).first, -80);
}

TEST_F(CardSettingsTest, FmVolumeIsHeardOnTheAdlib) {
  Play(2, 500ms);
  const double before = Level(200ms).first;
  SetMixer(0x26, 0xBB);
  machine_.Delay(ToClocks(1000ms));
  // 0xBB puts both sides at 11 of 15, four steps of 2 dB down.
  EXPECT_NEAR(Level(200ms).first - before, -8, 1);
}

TEST_F(CardSettingsTest, FmOutputRegisterSteersTheFmChips) {
  Play(2, 500ms);
  const auto [left, right] = Level(200ms);
  // Without this, a device that was silent from the start would pass the checks for a muted side.
  ASSERT_GT(left, -40);
  struct Steering {
    uint8_t Value;
    bool Left;
    bool Right;
  };
  // Bit 0x20 cuts the right side and bit 0x40 the left. 0x9F leaves out just those two bits, so it
  // shows that the others cut nothing and that the sound returns after silence.
  for (const Steering s :
       {Steering{0x20, true, false}, {0x40, false, true}, {0x60, false, false}, {0x9F, true, true}}) {
    SetMixer(0x06, s.Value);
    machine_.Delay(ToClocks(1000ms));  // the step in the level dies away
    const auto [now_left, now_right] = Level(200ms);
    if (s.Left) EXPECT_NEAR(now_left, left, 0.5) << std::hex << int{s.Value};
    if (!s.Left) EXPECT_LT(now_left, -80) << std::hex << int{s.Value};
    if (s.Right) EXPECT_NEAR(now_right, right, 0.5) << std::hex << int{s.Value};
    if (!s.Right) EXPECT_LT(now_right, -80) << std::hex << int{s.Value};
  }
}

TEST_F(CardSettingsTest, StereoSwitchIsHeard) {
  Play(9, 500ms);
  EXPECT_GT(LeftToneOnLeft(200ms), 20);
  SetMixer(0x0E, 0x20);  // stereo off, filter off
  machine_.Delay(ToClocks(300ms));
  EXPECT_NEAR(LeftToneOnLeft(200ms), 0, 3) << "both sides hear both bytes of each pair";
}

TEST_F(CardSettingsTest, WrongIrqGivesChoppedSoundAndPlayStillStops) {
  output_.Settings.SbIrq = 5;
  Play(8, 2000ms);
  const test::Side left(host_.Sound.Samples, 0, OutputRate, OutputRate);
  EXPECT_GT(left.Rms(0, OutputRate), 0.01) << "the watchdog keeps the sound coming";
  EXPECT_LT(left.QuietestWindow(OutputRate / 50), 0.2) << "with gaps";
  // Time is counted on the machine's clock, which moves on while StopOutput waits.
  const Clocks asked = machine_.Now();
  output_.StopOutput();
  EXPECT_LE(machine_.Now() - asked, Machine::SliceLength + ToClocks(1ms))
      << "the stop is answered within one wait";
}

TEST_F(CardSettingsTest, RefusedDmaChannelIsSilentAndPlayStillStops) {
  output_.Settings.SbDma = 2;
  Play(8, 1000ms);
  EXPECT_LT(Level(500ms).first, -60);
  const Clocks asked = machine_.Now();
  output_.StopOutput();
  EXPECT_LE(machine_.Now() - asked, Machine::SliceLength + ToClocks(1ms))
      << "the stop is answered within one wait";
}

TEST_F(CardSettingsTest, TenMinutesOfDmaLoseNoBufferAndKeepTheRate) {
  Play(9, 1000ms);
  const uint16_t rate = output_.Queue.BufferRate;
  const uint16_t underruns = output_.Queue.UnderrunCount;  // the first block finds the ring empty
  size_t heard = host_.Sound.Samples.size();
  double quietest = 1;
  for (int second = 1; second < 600; ++second) {
    machine_.Delay(ToClocks(1s));
    const test::Side left(host_.Sound.Samples, 0, heard / 2, OutputRate);
    quietest = std::min(quietest, left.QuietestWindow(OutputRate / 50));
    heard = host_.Sound.Samples.size();
    // Keeps the newest second, so the buffer does not grow to ten minutes of sound. `heard` counts
    // samples of both sides, so half of it is the first frame of the next second.
    host_.Sound.Samples.erase(host_.Sound.Samples.begin(), host_.Sound.Samples.end() - 2 * OutputRate);
    heard = host_.Sound.Samples.size();
  }
  EXPECT_EQ(output_.Queue.UnderrunCount, underruns);
  EXPECT_EQ(output_.Queue.BufferRate, rate);
  EXPECT_GT(quietest, 0.5);
}

// A tone of 440 Hz and one of 6 kHz through the mono DMA device, as the output filter is switched.
class OutputFilterTest : public testing::TestWithParam<SoundCard> {
 protected:
  OutputFilterTest() {
    heap_.Reset({0x2000, 0}, {0x3000, 0});
    output_.AllocDmaRing(heap_);
    output_.SelectDevice(output_.DeviceByNumber(8));
    // A constructor cannot use ASSERT_TRUE, which has to return out of a void function.
    EXPECT_TRUE(output_.CurrentDevice()->Detect());
    tones_.Start(22'000);
  }
  void SetMixer(uint8_t reg, uint8_t value) {
    machine_.Out(Base + 4, reg);
    machine_.Out(Base + 5, value);
  }
  // The two tones' power on the left over 200 ms, in dB, after `wait`.
  std::pair<double, double> Tones(std::chrono::milliseconds wait) {
    // `wait` has to be at least the 200 ms that are measured, or sound from before the switch
    // counts too; 300 ms leaves 100 ms for the change to settle.
    machine_.Delay(ToClocks(wait));
    const size_t frames = OutputRate / 5;
    const test::Side left(host_.Sound.Samples, 0, host_.Sound.Samples.size() / 2 - frames, frames);
    return {10 * std::log10(left.BandPower(440)), 10 * std::log10(left.BandPower(6'000))};
  }

  test::FakeHost host_;
  Machine machine_{host_.Clock};
  SoundSystem sound_{machine_, host_.Sound, GetParam()};
  MemoryRawSampleFile raw_file_;
  HeapManager heap_{machine_.Memory};
  SoundOutput output_{machine_, raw_file_};
  test::ToneSequencer tones_{output_, 440, 6'000, 6'000};
};

TEST_P(OutputFilterTest, ProsFilterCutsHighTonesOnlyWhileItIsOn) {
  const bool has_filter = GetParam() == SoundCard::SbPro;
  SetMixer(0x0E, 0x20);  // off
  const auto [low, high] = Tones(600ms);
  SetMixer(0x0E, 0x00);  // on, at 3.2 kHz
  const auto [low_filtered, high_filtered] = Tones(300ms);
  EXPECT_NEAR(low_filtered, low, 1) << "the low tone passes";
  if (has_filter) {
    EXPECT_LT(high_filtered, high - 9) << "the high tone is cut";
  } else {
    EXPECT_NEAR(high_filtered, high, 1) << "no filter to switch";
  }
  SetMixer(0x0C, 0x08);  // the high range, 8.8 kHz
  const double high_range = Tones(300ms).second;
  std::printf(
      "%s output filter: 440 Hz %.1f dB, 6 kHz %.1f dB off, %.1f dB on at 3.2 kHz, %.1f dB at 8.8 kHz\n",
      has_filter ? "sbpro" : "sb16 ", low, high, high_filtered, high_range);
  EXPECT_GT(high_range, high_filtered + (has_filter ? 6 : -1));
  EXPECT_NEAR(high_range, high, has_filter ? 3 : 1);
  SetMixer(0x0E, 0x20);
  EXPECT_NEAR(Tones(300ms).second, high, 1) << "off again";
}

INSTANTIATE_TEST_SUITE_P(Cards, OutputFilterTest, testing::Values(SoundCard::SbPro, SoundCard::Sb16));

class NoCardTest : public CardSettingsTest {
 protected:
  NoCardTest() : CardSettingsTest(SoundCard::None) {}
};

TEST_F(NoCardTest, DetectsOnlyTheDevicesWithoutACard) {
  for (int device = 1; device <= 15; ++device) {
    // Devices 1 to 6 and 15 must be found and 7 to 14 refused, as those need a card.
    EXPECT_EQ(output_.DeviceByNumber(device)->Detect(), device <= 6 || device == 15) << device;
  }
}

}  // namespace
}  // namespace sonvexa
