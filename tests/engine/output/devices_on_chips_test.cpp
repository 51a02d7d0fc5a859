// Every device against the machine's own chip models, listened to with numbers: a tone of 1,000 Hz in
// the left voice group and 1,500 Hz in the right, and what reaches the host is checked for pitch, side,
// loudness and gaps.
#include <cmath>
#include <numbers>

#include <gmock/gmock.h>

#include "engine/output/sound_output.h"
#include "output_fixture.h"
#include "platform/sound/sound_system.h"

namespace sonvexa {
namespace {

using namespace std::chrono_literals;

constexpr double LeftTone = 1'000;
constexpr double RightTone = 1'500;
constexpr int16_t GroupAmplitude = 8'000;

struct Heard {
  std::vector<double> Left, Right;
};

// The power of one frequency in a stretch of samples at 48 kHz.
double PowerAt(std::span<const double> samples, double frequency) {
  const double w = 2 * std::numbers::pi * frequency / SoundOut::Rate;
  const double coefficient = 2 * std::cos(w);
  double s1 = 0;
  double s2 = 0;
  for (const double x : samples) {
    const double s0 = x + coefficient * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return (s1 * s1 + s2 * s2 - coefficient * s1 * s2) / static_cast<double>(samples.size());
}

// The frequency within 5% of `near` with the most power, to 1 Hz.
double Pitch(std::span<const double> samples, double near) {
  double best = near;
  double best_power = 0;
  for (double f = near * 0.95; f <= near * 1.05; f += 1) {
    if (const double power = PowerAt(samples, f); power > best_power) {
      best_power = power;
      best = f;
    }
  }
  return best;
}

double Rms(std::span<const double> samples) {
  double mean = 0;
  for (const double x : samples) mean += x;
  mean /= static_cast<double>(samples.size());
  double sum = 0;
  for (const double x : samples) sum += (x - mean) * (x - mean);
  return std::sqrt(sum / static_cast<double>(samples.size()));
}

// The quietest 10 ms of a stretch against its whole.
double QuietestWindow(std::span<const double> samples) {
  constexpr size_t Window = SoundOut::Rate / 100;
  double quietest = 1e9;
  for (size_t start = 0; start + Window <= samples.size(); start += Window) {
    quietest = std::min(quietest, Rms(samples.subspan(start, Window)));
  }
  return quietest / Rms(samples);
}

enum class Sides { Mono, Apart, Swapped };

struct Case {
  uint16_t Device;
  SoundCard Card;
  Sides Expected;
  bool CovoxPair = false;  // the stereo Covox on 378h and 278h, not both on 378h

  friend std::ostream& operator<<(std::ostream& out, const Case& c) {
    return out << "device " << c.Device << " card " << static_cast<int>(c.Card)
               << (c.CovoxPair ? " pair" : "");
  }
};

class DevicesOnChipsTest : public testing::TestWithParam<Case> {
 protected:
  // Plays two seconds of the tone and gives back what the host heard after the first 300 ms.
  Heard Listen(const Case& c) {
    test::FakeHost host;
    Machine pc(host.Clock);
    SoundSystem sound(pc, host.Sound, c.Card);
    MemoryRawSampleFile raw_file;
    SoundOutput output(pc, raw_file);
    HeapManager heap(pc.Memory);
    heap.Reset({0x2000, 0}, {0x3000, 0});
    output.AllocDmaRing(heap);
    if (c.CovoxPair) output.Settings.CovoxRightPort = 0x278;
    OutputDevice& device = *output.DeviceByNumber(c.Device);
    EXPECT_TRUE(device.Detect());
    output.SelectDevice(&device);
    const uint16_t rate = device.FitRate(22'000);
    output.RequestedRate = rate;

    test::FakeSequencer sequencer(rate, rate / 50);
    sequencer.Generator = [](int64_t n, uint16_t at) {
      const double t = static_cast<double>(n) / at;
      return test::GroupFrame(
          static_cast<int16_t>(GroupAmplitude * std::sin(2 * std::numbers::pi * LeftTone * t)),
          static_cast<int16_t>(GroupAmplitude * std::sin(2 * std::numbers::pi * RightTone * t)));
    };
    sequencer.Attach(output);
    output.StartOutput();
    pc.Delay(ToClocks(2s));
    output.StopOutput();
    sound.Flush();

    Heard heard;
    const std::vector<int16_t>& samples = host.Sound.Samples;
    for (size_t i = 2 * SoundOut::Rate * 3 / 10; i + 1 < samples.size() && i < 2 * SoundOut::Rate * 19 / 10;
         i += 2) {
      heard.Left.push_back(samples[i]);
      heard.Right.push_back(samples[i + 1]);
    }
    return heard;
  }
};

TEST_P(DevicesOnChipsTest, PlaysTheToneAtItsPitchOnItsSideWithoutGaps) {
  const Case& c = GetParam();
  const Heard heard = Listen(c);
  ASSERT_GT(heard.Left.size(), static_cast<size_t>(SoundOut::Rate));

  // The tone each side mainly carries.
  const double left_tone = c.Expected == Sides::Swapped ? RightTone : LeftTone;
  const double right_tone = c.Expected == Sides::Mono    ? LeftTone
                            : c.Expected == Sides::Apart ? RightTone
                                                         : LeftTone;
  EXPECT_NEAR(Pitch(heard.Left, left_tone), left_tone, left_tone / 100) << c;
  EXPECT_NEAR(Pitch(heard.Right, right_tone), right_tone, right_tone / 100) << c;
  for (const std::vector<double>* side : {&heard.Left, &heard.Right}) {
    EXPECT_GT(QuietestWindow(*side), 0.5) << c;
    EXPECT_GT(Rms(*side), 300) << c;
    EXPECT_LT(Rms(*side), 20'000) << c;
  }

  // How much more of the left tone than of the right each side carries. The DMA devices play one frame
  // fewer than each buffer holds, which raises the pitch by a fraction of a percent.
  const auto band = [](const std::vector<double>& side, double tone) {
    double most = 0;
    for (double f = tone * 0.99; f <= tone * 1.01; f += 0.5) most = std::max(most, PowerAt(side, f));
    return most;
  };
  const auto balance = [&](const std::vector<double>& side) {
    return band(side, LeftTone) / band(side, RightTone);
  };
  const double left = balance(heard.Left);
  const double right = balance(heard.Right);
  // The second mixed form gives each side 5/3 of its own group against the other: a power of about 2.8.
  switch (c.Expected) {
    case Sides::Mono: EXPECT_NEAR(left / right, 1, 0.2) << c; break;
    case Sides::Apart:
      EXPECT_GT(left, 1.5) << c;
      EXPECT_LT(right, 1 / 1.5) << c;
      break;
    case Sides::Swapped:
      EXPECT_LT(left, 1 / 1.5) << c;
      EXPECT_GT(right, 1.5) << c;
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Devices, DevicesOnChipsTest,
    testing::Values(Case{1, SoundCard::None, Sides::Mono}, Case{2, SoundCard::None, Sides::Mono},
                    Case{3, SoundCard::None, Sides::Mono}, Case{4, SoundCard::None, Sides::Mono},
                    Case{4, SoundCard::None, Sides::Apart, true},
                    Case{5, SoundCard::None, Sides::Apart, true},
                    Case{6, SoundCard::None, Sides::Apart, true}, Case{7, SoundCard::Sb, Sides::Mono},
                    Case{7, SoundCard::SbPro, Sides::Mono}, Case{7, SoundCard::Sb16, Sides::Mono},
                    Case{8, SoundCard::Sb, Sides::Mono}, Case{8, SoundCard::SbPro, Sides::Mono},
                    Case{8, SoundCard::Sb16, Sides::Mono}, Case{9, SoundCard::SbPro, Sides::Apart},
                    Case{10, SoundCard::SbPro, Sides::Apart},
                    // The ring puts the second mixed form's left side first, and
                    // the Sound Blaster 16 plays the first byte on the left.
                    Case{11, SoundCard::SbPro, Sides::Swapped}, Case{9, SoundCard::Sb16, Sides::Swapped},
                    Case{11, SoundCard::Sb16, Sides::Apart}, Case{12, SoundCard::SbPro, Sides::Apart},
                    // The Covox, written first, and the card's direct output form a stereo pair.
                    Case{13, SoundCard::SbPro, Sides::Apart}, Case{14, SoundCard::SbPro, Sides::Apart}));

}  // namespace
}  // namespace sonvexa
