// Every output device of the engine on every card that has it: a tone of 440 Hz in the left voice group
// and one of 660 Hz in the right, measured where they reach the host.
#include <gmock/gmock.h>

#include <cstdio>

#include "platform/runtime/heap.h"
#include "tone_road.h"

namespace sonvexa {
namespace {

using namespace std::chrono_literals;

constexpr double LeftHz = 440;
constexpr double RightHz = 660;
// The heap that the DMA ring is taken from.
constexpr FarPtr HeapStart{0x4000, 0};
constexpr FarPtr HeapEnd{0x5000, 0};

enum class Placement : uint8_t { Both, Apart, Swapped };

struct Listening {
  SoundCard Card;
  int Device;
  Placement Expected;
  uint16_t RightPort = 0x378;  // of the stereo Covox devices
};

std::string CardName(SoundCard card) {
  switch (card) {
    case SoundCard::SbPro: return "sbpro";
    case SoundCard::Sb: return "sb";
    case SoundCard::Sb16: return "sb16";
    case SoundCard::Pas16: return "pas16";
    case SoundCard::Aria: return "aria";
    default: return "none";
  }
}

class DeviceListeningTest : public testing::TestWithParam<Listening> {
 protected:
  struct Heard {
    double LeftPitch, RightPitch;            // of the tone that belongs on each side, or of both on mono
    double LeftSeparation, RightSeparation;  // dB of the side's own tone over the other one
    double Level;                            // dB of full scale
    double Gap;                              // the quietest 20 ms against the whole
    double High;                             // dB of the strongest tone above 9 kHz against the whole
  };

  Heard Listen(uint16_t requested_rate) {
    const Listening& p = GetParam();
    output_.Settings.CovoxRightPort = p.RightPort;
    HeapManager heap(machine_.Memory);
    heap.Reset(HeapStart, HeapEnd);
    output_.AllocDmaRing(heap);
    OutputDevice* device = output_.DeviceByNumber(p.Device);
    const bool has_blaster = p.Card != SoundCard::None;
    const bool has_mixer = BlasterOf(p.Card).value_or(SbModel{.HasMixer = false}).HasMixer;
    const bool expected = p.Device <= 6 || (p.Device >= 9 && p.Device <= 11 ? has_mixer : has_blaster);
    EXPECT_EQ(device->Detect(), expected);
    if (!expected) return {};
    output_.SelectDevice(device);
    test::ToneSequencer tones(output_, LeftHz, RightHz, 6'000);
    tones.Start(requested_rate);
    machine_.Delay(ToClocks(1500ms));
    output_.StopOutput();
    machine_.Idle();

    const size_t from = OutputRate / 2;
    const size_t frames = OutputRate * 3 / 4;
    const test::Side left(host_.Sound.Samples, 0, from, frames);
    const test::Side right(host_.Sound.Samples, 1, from, frames);
    EXPECT_EQ(left.Size(), frames) << "sound stopped early";
    const bool swapped = p.Expected == Placement::Swapped;
    const double left_tone = swapped ? RightHz : LeftHz;
    const double right_tone = swapped ? LeftHz : RightHz;
    return {.LeftPitch = left.PeakNear(left_tone) / left_tone,
            .RightPitch = right.PeakNear(right_tone) / right_tone,
            .LeftSeparation = 10 * std::log10(left.BandPower(left_tone) / left.BandPower(right_tone)),
            .RightSeparation = 10 * std::log10(right.BandPower(right_tone) / right.BandPower(left_tone)),
            .Level = test::Decibels(std::max(left.Rms(0, frames), right.Rms(0, frames))),
            .Gap = std::min(left.QuietestWindow(OutputRate / 50), right.QuietestWindow(OutputRate / 50)),
            .High = test::Decibels(std::max(left.LoudestHigh(), right.LoudestHigh()))};
  }

  test::FakeHost host_;
  Machine machine_{host_.Clock};
  SoundSystem sound_{machine_, host_.Sound, GetParam().Card};
  MemoryRawSampleFile raw_file_;
  HeapManager heap_{machine_.Memory};
  SoundOutput output_{machine_, raw_file_};
};

TEST_P(DeviceListeningTest, PlaysInTuneOnTheRightSideWithoutGapsOrWhine) {
  const Listening& p = GetParam();
  const Heard heard = Listen(22'000);
  if (heard.Level == 0) return;  // not on this card
  std::printf(
      "%-5s device %2d  pitch %.4f %.4f  sides %6.1f %6.1f dB  level %6.1f dB  gap %.2f  high %6.1f dB\n",
      CardName(p.Card).c_str(), p.Device, heard.LeftPitch, heard.RightPitch, heard.LeftSeparation,
      heard.RightSeparation, heard.Level, heard.Gap, heard.High);
  EXPECT_NEAR(heard.LeftPitch, 1, 0.01);
  EXPECT_NEAR(heard.RightPitch, 1, 0.01);
  if (p.Expected == Placement::Both) {
    EXPECT_NEAR(heard.LeftSeparation, -heard.RightSeparation, 3) << "mono is the same on both sides";
    EXPECT_LT(std::abs(heard.LeftSeparation), 6) << "both tones are heard";
  } else {
    EXPECT_GT(heard.LeftSeparation, 3);
    EXPECT_GT(heard.RightSeparation, 3);
  }
  // The AdLib's level register steps in decibels, and one voice of the chip is less than a converter:
  // on a Sound Blaster, whose FM is balanced for music, the AdLib device is quieter than the others.
  const bool adlib_on_blaster = p.Device == 2 && p.Card != SoundCard::None;
  EXPECT_GT(heard.Level, adlib_on_blaster ? -36 : -24) << "loud enough";
  EXPECT_LT(heard.Level, -6) << "not too loud";
  EXPECT_GT(heard.Gap, 0.5) << "no dropout";
  EXPECT_LT(heard.High, -30) << "no carrier";
}

TEST_P(DeviceListeningTest, SilenceStartsAndEndsWithoutAClick) {
  const Listening& p = GetParam();
  output_.Settings.CovoxRightPort = p.RightPort;
  heap_.Reset({0x2000, 0}, {0x3000, 0});
  output_.AllocDmaRing(heap_);
  OutputDevice* device = output_.DeviceByNumber(p.Device);
  if (!device->Detect()) return;
  output_.SelectDevice(device);
  test::ToneSequencer silence(output_, LeftHz, RightHz, 0);
  silence.Start(22'000);
  machine_.Delay(ToClocks(300ms));
  output_.StopOutput();
  machine_.Delay(ToClocks(300ms));
  int loudest = 0;
  for (const int16_t sample : host_.Sound.Samples) loudest = std::max(loudest, std::abs(int{sample}));
  std::printf("%-5s device %2d  loudest sample of silence %d\n", CardName(p.Card).c_str(), p.Device, loudest);
  // The AdLib's carrier at rest beats slowly against the chip's own rate, a hum at about 48 Hz some
  // 10 dB below the tone, and its key-off leaves a tick.
  const int most = p.Device != 2 ? 330 : p.Card == SoundCard::None ? 1'100 : 300;
  EXPECT_LT(loudest, most) << "-40 dB, or 10 dB below the AdLib's tone";
}

std::vector<Listening> AllDevices() {
  std::vector<Listening> all;
  for (const SoundCard card : {SoundCard::SbPro, SoundCard::Sb, SoundCard::Sb16, SoundCard::Pas16,
                               SoundCard::Aria, SoundCard::None}) {
    for (int device = 1; device <= 14; ++device) {
      Placement expected = Placement::Both;
      if (device >= 9 && device <= 11) {
        // The ring carries right first for 9 and 10 and left first for 11; a Pro plays the first byte
        // of a pair on the right, a 16 on the left.
        const bool right_first = device != 11;
        expected = right_first == BlasterOf(card).value_or(SbModel{}).RightFirst ? Placement::Apart
                                                                                 : Placement::Swapped;
      }
      if (device >= 12) expected = Placement::Apart;
      all.push_back({card, device, expected});
    }
  }
  for (const int device : {4, 5, 6}) all.push_back({SoundCard::None, device, Placement::Apart, 0x278});
  return all;
}

INSTANTIATE_TEST_SUITE_P(Devices, DeviceListeningTest, testing::ValuesIn(AllDevices()),
                         [](const testing::TestParamInfo<Listening>& info) {
                           return CardName(info.param.Card) + "_" + std::to_string(info.param.Device) +
                                  (info.param.RightPort != 0x378 ? "_two_ports" : "");
                         });

}  // namespace
}  // namespace sonvexa
