// What each output device costs the host per second of music, with the machine's own chip models behind
// it, and whether a long run on a DMA device loses a buffer.
//
//   output_devices [SECONDS] [LONG_SECONDS] [DEVICE]
//
// plays SECONDS (default 20) of a two-tone signal through every device (or through DEVICE alone) at a
// requested 22,000 Hz, three times, and prints the least and the most share of one core that a run
// took: other work on the host only ever adds to a run's time, so the least is the device's own cost.
// Then it plays LONG_SECONDS (default 600) on "SoundBlaster Pro (Mono)" and prints the underruns and
// the rate it ended at.
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <numbers>
#include <utility>
#include <vector>

#include "engine/output/sound_output.h"
#include "platform/runtime/heap.h"
#include "platform/sound/sound_system.h"

namespace sonvexa {
namespace {

class NoWait final : public HostClock {
 public:
  std::chrono::nanoseconds Lead(std::chrono::nanoseconds /*machine_time*/) override { return {}; }
  void Sleep(std::chrono::nanoseconds /*duration*/) override {}
};

class Discard final : public SoundOut {
 public:
  void Play(std::span<const int16_t> /*samples*/, std::chrono::nanoseconds /*until*/) override {}
  std::optional<std::chrono::nanoseconds> Lead(std::chrono::nanoseconds /*machine_time*/) override {
    return std::nullopt;
  }
};

// Three mix buffers kept full of 440 Hz in the left voice group and 660 Hz in the right, as the
// sequencer keeps them: a buffer is filled at the tick after it was freed. A second of both tones is
// made before the clock starts, so that what is timed is the device and not the making of the tones.
class ToneSource {
 public:
  explicit ToneSource(SoundOutput& output) : output_(output) {
    for (auto& block : blocks_) block.resize(880);
  }

  void Start(uint16_t rate) {
    rate_ = rate;
    second_.resize(rate);
    for (uint16_t n = 0; n < rate; ++n) {
      const double t = static_cast<double>(n) / rate;
      second_[n] = {static_cast<int16_t>(6'000 * std::sin(2 * std::numbers::pi * 440 * t)),
                    static_cast<int16_t>(6'000 * std::sin(2 * std::numbers::pi * 660 * t))};
    }
    output_.RequestedRate = rate;
    output_.SetTickHandler([this] { Tick(); }, 150);
    for (int i = 0; i < 3; ++i) Tick();
    output_.StartOutput();
    output_.SetBufferSource([this]() -> MixBufferDesc* {
      MixBufferDesc& desc = descs_[play_];
      if (desc.State == MixBufferDesc::Free) return nullptr;
      play_ = (play_ + 1) % 3;
      return &desc;
    });
  }

  int Filled = 0;

 private:
  void Tick() {
    MixBufferDesc& desc = descs_[fill_];
    if (desc.State != MixBufferDesc::Free) return;
    const uint16_t frames = rate_ / 50;
    for (uint16_t n = 0; n < frames; ++n, sample_ = (sample_ + 1) % rate_) {
      MixFrame& frame = blocks_[fill_][n];
      frame.fill(0);
      frame[0] = second_[sample_].first;
      frame[1] = second_[sample_].second;
    }
    desc = {.State = 2, .FrameCount = frames, .Rate = rate_, .Frames = blocks_[fill_].data()};
    fill_ = (fill_ + 1) % 3;
    ++Filled;
  }

  SoundOutput& output_;
  uint16_t rate_ = 0;
  std::array<MixBufferDesc, 3> descs_{};
  std::array<std::vector<MixFrame>, 3> blocks_;
  std::vector<std::pair<int16_t, int16_t>> second_;  // left and right voice, a frame each
  int fill_ = 0;
  int play_ = 0;
  int64_t sample_ = 0;
};

struct Run {
  double CoreShare;  // of one core, while the music lasts
  uint16_t Rate;     // Hz, of the music
  uint32_t Underruns;
  int Buffers;
};

Run Play(uint16_t number, SoundCard card, int seconds) {
  NoWait clock;
  Discard sound_out;
  Machine pc(clock);
  SoundSystem sound(pc, sound_out, card);
  MemoryRawSampleFile raw_file;
  SoundOutput output(pc, raw_file);
  HeapManager heap(pc.Memory);
  heap.Reset({0x2000, 0}, {0x3000, 0});
  output.AllocDmaRing(heap);
  OutputDevice& device = *output.DeviceByNumber(number);
  device.Detect();
  output.SelectDevice(&device);
  ToneSource tones(output);
  const uint16_t rate = device.FitRate(22'000);
  tones.Start(rate);
  pc.Delay(ToClocks(std::chrono::milliseconds(200)));
  output.Queue.UnderrunCount = 0;

  uint32_t underruns = 0;
  const std::clock_t start = std::clock();
  for (int second = 0; second < seconds; ++second) {
    pc.Delay(ToClocks(std::chrono::seconds(1)));
    underruns += output.Queue.UnderrunCount;
    output.Queue.UnderrunCount = 0;
  }
  const double used = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
  const Run run{used / seconds, rate, underruns, tones.Filled};
  output.StopOutput();
  return run;
}

}  // namespace
}  // namespace sonvexa

int main(int argc, char** argv) {
  using sonvexa::SoundCard;
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 20;
  const int long_seconds = argc > 2 ? std::atoi(argv[2]) : 600;
  struct Device {
    uint16_t Number;
    SoundCard Card;
  };
  constexpr std::array<Device, 15> Devices{{{1, SoundCard::None},
                                            {2, SoundCard::None},
                                            {2, SoundCard::SbPro},
                                            {3, SoundCard::None},
                                            {4, SoundCard::None},
                                            {5, SoundCard::None},
                                            {6, SoundCard::None},
                                            {7, SoundCard::SbPro},
                                            {8, SoundCard::SbPro},
                                            {9, SoundCard::SbPro},
                                            {10, SoundCard::SbPro},
                                            {11, SoundCard::SbPro},
                                            {12, SoundCard::SbPro},
                                            {13, SoundCard::SbPro},
                                            {14, SoundCard::SbPro}}};
  const int only = argc > 3 ? std::atoi(argv[3]) : 0;
  constexpr int Runs = 3;
  std::printf("device  card  rate    core share, least and most of %d runs (chips included)\n", Runs);
  for (const Device& device : Devices) {
    if (only != 0 && device.Number != only) continue;
    double least = 1;
    double most = 0;
    uint16_t rate = 0;
    for (int i = 0; i < Runs; ++i) {
      const sonvexa::Run run = sonvexa::Play(device.Number, device.Card, seconds);
      least = std::min(least, run.CoreShare);
      most = std::max(most, run.CoreShare);
      rate = run.Rate;
    }
    std::printf("%6d  %-5s %5u   %5.2f%%  %5.2f%%\n", device.Number,
                device.Card == SoundCard::None ? "none" : "sbpro", static_cast<unsigned>(rate), 100 * least,
                100 * most);
  }
  if (long_seconds > 0) {
    const sonvexa::Run run = sonvexa::Play(9, SoundCard::SbPro, long_seconds);
    std::printf("device 9 for %d s: %u underruns, %d buffers, %5.2f%% of a core\n", long_seconds,
                static_cast<unsigned>(run.Underruns), run.Buffers, 100 * run.CoreShare);
  }
}
