// engine_speed FILE...
//
// How fast the engine turns modules into sound, next to libxmp doing the same job: each file is rendered
// in memory at about 22 kHz into 8-bit mono, by the sequencer, the voice mixer and the output layer's
// frame conversion, and by libxmp with nearest-neighbour interpolation at the same rate. Prints both
// speeds in times real time, and last the geometric mean of ours over theirs as "ratio N".
#include <xmp.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/loaders/loaders.h"
#include "engine/output/frame_conversion.h"
#include "engine/playback/sequencer.h"

namespace sonvexa {
namespace {

constexpr uint16_t RequestedRate = 22'000;
constexpr double SecondsOfMusic = 120;
constexpr int Runs = 7;

class NoWaitClock final : public HostClock {
 public:
  std::chrono::nanoseconds Lead(std::chrono::nanoseconds /*machine_time*/) override { return {}; }
  void Sleep(std::chrono::nanoseconds /*duration*/) override {}
};

// Processor time of one call, which other work on the machine disturbs less than the wall clock.
template <typename Body>
double CpuSeconds(Body body) {
  const std::clock_t start = std::clock();
  body();
  return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
}

// Ours: the engine as a player runs it, with the device's part reduced to taking each buffer and
// converting its frames.
struct OurEngine {
  NoWaitClock clock;
  Machine pc{clock};
  MemoryRawSampleFile file;
  SoundOutput output{pc, file};
  EngineSettings settings;
  ModuleObject module{settings, std::pmr::new_delete_resource()};
  Sequencer sequencer{pc, output, settings, std::pmr::new_delete_resource()};
  std::vector<uint8_t> samples;

  bool Load(const std::vector<uint8_t>& bytes, const std::string& extension) {
    settings.LowQuality = false;
    module.Extension = extension;
    MemoryStream stream(bytes);
    module.RunLoaders(stream, LoaderTable);
    return module.ErrorCode == LoadError::Loaded || module.ErrorCode == LoadError::FileTooShort;
  }

  void Render(size_t frames) {
    sequencer.LoopModule = true;
    sequencer.SetMixRate(RequestedRate);
    settings.ChannelGain.fill(64);
    sequencer.StartPlaying(module);
    samples.resize(frames);
    size_t done = 0;
    while (done < frames && sequencer.IsPlaying) {
      const uint16_t count = std::min<size_t>(output.FetchMixBuffer(), frames - done);
      const MixFrame* frame = output.Queue.FramePointer;
      uint8_t* out = samples.data() + done;
      MonoBytes({frame, count}, out);
      done += count;
      sequencer.TickCallback();
    }
    sequencer.StopPlaying();
  }
};

std::vector<uint8_t> ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string ExtensionOf(const std::string& path) {
  const size_t dot = path.rfind('.');
  std::string extension = dot == std::string::npos ? "" : path.substr(dot, 4);
  for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return extension;
}

// Theirs: libxmp into 8-bit mono, nearest neighbour.
class Libxmp {
 public:
  Libxmp() : context_(xmp_create_context()) {}
  ~Libxmp() {
    if (loaded_) xmp_release_module(context_);
    xmp_free_context(context_);
  }
  Libxmp(const Libxmp&) = delete;
  Libxmp& operator=(const Libxmp&) = delete;

  bool Load(const std::vector<uint8_t>& bytes) {
    loaded_ = xmp_load_module_from_memory(context_, bytes.data(), static_cast<long>(bytes.size())) == 0;
    return loaded_;
  }

  void Render(int rate, size_t frames) {
    samples_.resize(frames);
    xmp_start_player(context_, rate, XMP_FORMAT_8BIT | XMP_FORMAT_MONO);
    xmp_set_player(context_, XMP_PLAYER_INTERP, XMP_INTERP_NEAREST);
    constexpr size_t Chunk = 441;  // as much as one of our buffers
    for (size_t done = 0; done < frames; done += Chunk) {
      const size_t count = std::min(Chunk, frames - done);
      if (xmp_play_buffer(context_, samples_.data() + done, static_cast<int>(count), 0) < 0) {
        xmp_restart_module(context_);
      }
    }
    xmp_end_player(context_);
  }

 private:
  xmp_context context_;
  bool loaded_ = false;
  std::vector<uint8_t> samples_;
};

int Main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: engine_speed FILE...\n");
    return 2;
  }
  const uint16_t rate = OutputTimer::FitTimerRate(RequestedRate);
  const auto frames = static_cast<size_t>(SecondsOfMusic * rate);
  double log_sum = 0;
  int measured = 0;
  for (int i = 1; i < argc; ++i) {
    const std::vector<uint8_t> bytes = ReadFile(argv[i]);
    OurEngine ours;
    Libxmp theirs;
    if (!ours.Load(bytes, ExtensionOf(argv[i])) || !theirs.Load(bytes)) {
      std::printf("%-28s not loaded\n", argv[i]);
      continue;
    }
    // The two take turns, so that both meet the same load on the machine; the fastest run of each counts.
    double our_seconds = 1e9;
    double their_seconds = 1e9;
    for (int run = 0; run < Runs; ++run) {
      our_seconds = std::min(our_seconds, CpuSeconds([&] { ours.Render(frames); }));
      their_seconds = std::min(their_seconds, CpuSeconds([&] { theirs.Render(rate, frames); }));
    }
    const double our_speed = SecondsOfMusic / our_seconds;
    const double their_speed = SecondsOfMusic / their_seconds;
    std::printf("%-28s %5u Hz  engine %8.0fx  libxmp %8.0fx  %.2f\n", argv[i], rate, our_speed, their_speed,
                our_speed / their_speed);
    log_sum += std::log(our_speed / their_speed);
    ++measured;
  }
  std::printf("ratio %.2f\n", measured > 0 ? std::exp(log_sum / measured) : 0.0);
  return 0;
}

}  // namespace
}  // namespace sonvexa

int main(int argc, char** argv) { return sonvexa::Main(argc, argv); }
