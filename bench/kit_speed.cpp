// kit_speed FILE...
//
// What the sound kit costs: each module is played once through, without its loop, at 22,000 Hz, first by
// the kit's mixer alone into memory, as loaded and as loaded in low quality, then through the kit's card
// driver into the machine's Sound Blaster Pro, whose DMA ring the block-end interrupt fills, as VIRELLO
// plays it. Prints the music's length and the processor time that a second of music takes on each road.
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/kit/card_driver.h"
#include "platform/kit/sound_kit.h"
#include "platform/runtime/exit_chain.h"
#include "platform/runtime/heap.h"
#include "platform/sound/sound_system.h"

namespace sonvexa {
namespace {

constexpr uint16_t Rate = 22'000;
constexpr uint16_t BufferSize = 2'048;
constexpr int MostSeconds = 1'800;  // a song that never ends is cut here
constexpr int Runs = 3;

class NoWaitClock final : public HostClock {
 public:
  std::chrono::nanoseconds Lead(std::chrono::nanoseconds /*machine_time*/) override { return {}; }
  void Sleep(std::chrono::nanoseconds /*duration*/) override {}
};

class NoSound final : public SoundOut {
 public:
  void Play(std::span<const int16_t> /*samples*/, std::chrono::nanoseconds /*until*/) override {}
  std::optional<std::chrono::nanoseconds> Lead(std::chrono::nanoseconds /*machine_time*/) override {
    return std::nullopt;
  }
};

double CpuSeconds(std::clock_t start) { return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC; }

struct Result {
  double MusicSeconds = 0;
  double CpuSeconds = 0;
};

// The kit set up for the machine's card, with the module started; none when it does not load.
struct Played {
  ExitChain exits;
  kit::SoundKit kit{exits, "sbpro"};
  kit::KitModule* module = nullptr;

  explicit Played(const std::vector<uint8_t>& bytes, uint16_t load_options = 0) {
    kit.SoundSystemInit(nullptr, Rate, BufferSize, 0);
    kit.MixerStartOutput();
    module = kit.ModuleLoad(bytes, load_options);
    if (module == nullptr) return;
    kit.MixerOpenChannels(module->Record.ChannelCount, 1, nullptr);
    kit.PlayerStart(module, 0);
  }
  ~Played() { kit.ModuleFree(module); }
  Played(const Played&) = delete;
  Played& operator=(const Played&) = delete;
};

// The mixer alone, a buffer of the ring's half at a time.
Result MixerAlone(const std::vector<uint8_t>& bytes, uint16_t load_options) {
  Played played(bytes, load_options);
  if (played.module == nullptr) return {};
  std::vector<int16_t> frames(BufferSize);
  const uint16_t rate = played.kit.MixerMixRate();
  int64_t rendered = 0;
  const std::clock_t start = std::clock();
  while (played.kit.PlayerState() != 0 && rendered < int64_t{MostSeconds} * rate) {
    played.kit.Render(frames);
    rendered += static_cast<int64_t>(frames.size() / 2);
  }
  return {.MusicSeconds = static_cast<double>(rendered) / rate, .CpuSeconds = CpuSeconds(start)};
}

// The whole road: the driver on the machine's card, the machine's time run on until the song ends.
Result ThroughTheCard(const std::vector<uint8_t>& bytes) {
  NoWaitClock clock;
  NoSound out;
  Machine pc(clock);
  SoundSystem sound(pc, out, SoundCard::SbPro);
  HeapManager heap(pc.Memory);
  heap.Reset(FarPtr{0x2000, 0}, FarPtr{0x9000, 0});
  Played played(bytes);
  if (played.module == nullptr) return {};
  kit::CardDriver driver(pc, heap);
  driver.Open(0x220, 7, 1, played.kit.MixerMixRate(), BufferSize);
  driver.Start([&](std::span<int16_t> frames) { played.kit.Render(frames); });
  const Clocks begin = pc.Now();
  const std::clock_t start = std::clock();
  while (played.kit.PlayerState() != 0 && pc.Now() - begin < ToClocks(std::chrono::seconds(MostSeconds))) {
    pc.Idle();
  }
  const double cpu = CpuSeconds(start);
  driver.Close();
  return {.MusicSeconds = std::chrono::duration<double>(pc.Now() - begin).count(), .CpuSeconds = cpu};
}

int Main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: kit_speed FILE...\n");
    return 2;
  }
  for (int i = 1; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    Result alone;
    Result low;
    Result whole;
    for (int run = 0; run < Runs; ++run) {
      const Result a = MixerAlone(bytes, 0);
      const Result l = MixerAlone(bytes, kit::LowQuality);
      const Result w = ThroughTheCard(bytes);
      if (run == 0 || a.CpuSeconds < alone.CpuSeconds) alone = a;
      if (run == 0 || l.CpuSeconds < low.CpuSeconds) low = l;
      if (run == 0 || w.CpuSeconds < whole.CpuSeconds) whole = w;
    }
    if (alone.MusicSeconds == 0) {
      std::printf("%-28s not loaded\n", argv[i]);
      continue;
    }
    std::printf(
        "%-28s %7.1f s of music  mixer %6.2f ms/s  in low quality %6.2f ms/s  through the card %6.2f ms/s\n",
        argv[i], alone.MusicSeconds, 1000 * alone.CpuSeconds / alone.MusicSeconds,
        1000 * low.CpuSeconds / low.MusicSeconds, 1000 * whole.CpuSeconds / whole.MusicSeconds);
  }
  return 0;
}

}  // namespace
}  // namespace sonvexa

int main(int argc, char** argv) { return sonvexa::Main(argc, argv); }
