// Plays a tone of 440 Hz on the left voice group and 660 Hz on the right through one output device, in
// real time on the host's audio device, as a program does: for trying the sound against a real sound
// server and recording what it plays.
//
//   build/bench/sound_trial DEVICE SECONDS      (SONVEXA_CARD and SONVEXA_PCM as for the programs)
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string>

#include "engine/output/sound_output.h"
#include "platform/host/audio_clock.h"
#include "platform/host/wall_clock.h"
#include "platform/runtime/heap.h"
#include "platform/sound/sound_system.h"

namespace {

using namespace sonvexa;

// Three buffers go round in a ring: Fill writes the one at filling_ and the buffer source hands
// out the one at handed_. Both indices start at 0 and step modulo 3, so buffers are handed out in
// the order they were filled. The callbacks set in Start hold this object's address, so it must
// stay in place while the output runs.
class Tones {
 public:
  explicit Tones(SoundOutput& output) : output_(output) {}

  void Start(uint16_t rate) {
    // A device must be selected before this call. The rate that FitRate returns replaces the one
    // asked for, and the tones, the buffer lengths and the output then share it.
    rate_ = output_.CurrentDevice()->FitRate(rate);
    output_.RequestedRate = rate_;
    output_.SetTickHandler([this] { Tick(); }, 150);
    // Three fills put 3/150 s, or 20 ms, of sound in the ring before the output starts.
    for (int i = 0; i < 3; ++i) Fill();
    output_.StartOutput();
    output_.SetBufferSource([this]() -> MixBufferDesc* {
      MixBufferDesc& next = buffers_[handed_];
      // On a buffer that is still free, handed_ stays where it is, so the next call tries the same
      // buffer again.
      if (next.State == MixBufferDesc::Free) return nullptr;
      handed_ = (handed_ + 1) % 3;
      return &next;
    });
  }

 private:
  // Refills whatever came free since the last tick, be it one buffer or several. Fill leaves its
  // buffer no longer free, so the loop ends after three rounds at most.
  void Tick() {
    while (buffers_[filling_].State == MixBufferDesc::Free) Fill();
  }
  void Fill() {
    std::array<MixFrame, 880>& frames = frames_[filling_];
    MixBufferDesc& buffer = buffers_[filling_];
    filling_ = (filling_ + 1) % 3;
    // A tick is seldom a whole number of frames, so the remainder is carried over: at 22,000 Hz
    // the counts run 146, 147, 147, which is 440 frames in three ticks. Without the carry the
    // buffers would fall behind the music's rate.
    spare_ += rate_;
    const int count = spare_ / 150;
    spare_ %= 150;
    for (int i = 0; i < count; ++i, ++frame_) {
      const double t = static_cast<double>(frame_) / rate_;
      frames[i].fill(0);
      frames[i][0] = static_cast<int16_t>(6000 * std::sin(2 * std::numbers::pi * 440 * t));
      frames[i][1] = static_cast<int16_t>(6000 * std::sin(2 * std::numbers::pi * 660 * t));
    }
    buffer = {.State = 2, .FrameCount = static_cast<uint16_t>(count), .Rate = rate_, .Frames = frames.data()};
  }

  SoundOutput& output_;
  uint16_t rate_ = 0;
  std::array<MixBufferDesc, 3> buffers_{};
  std::array<std::array<MixFrame, 880>, 3> frames_{};
  int filling_ = 0;
  int handed_ = 0;
  int spare_ = 0;
  int64_t frame_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: sound_trial DEVICE SECONDS\n");
    return 2;
  }
  const int device = std::atoi(argv[1]);
  const int seconds = std::atoi(argv[2]);
  std::string error;
  const std::optional<SoundCard> card = SoundCardFor(std::getenv("SONVEXA_CARD"), error);
  const auto report = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
  std::unique_ptr<SoundOut> sound = card ? OpenSoundOut(std::getenv("SONVEXA_PCM"), error, report) : nullptr;
  // One test covers both failures, since without a card the sound was never opened. Past it, *card
  // holds a value.
  if (!sound) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  // Passes calls on to the real output and reports when the first samples arrive, counted from its
  // own construction and so including the machine's setup.
  struct Timed final : SoundOut {
    explicit Timed(SoundOut& inner) : Inner(inner) {}
    void Play(std::span<const int16_t> samples, std::chrono::nanoseconds until) override {
      if (!First) {
        First = true;
        std::fprintf(stderr, "first sound at %.3f s, machine %.3f s\n",
                     std::chrono::duration<double>(std::chrono::steady_clock::now() - Began).count(),
                     until.count() / 1e9);
      }
      Inner.Play(samples, until);
    }
    std::optional<std::chrono::nanoseconds> Lead(std::chrono::nanoseconds t) override {
      return Inner.Lead(t);
    }
    void Drain() override { Inner.Drain(); }
    SoundOut& Inner;
    bool First = false;
    std::chrono::steady_clock::time_point Began = std::chrono::steady_clock::now();
  } timed(*sound);
  WallClock wall;
  AudioClock clock(wall, timed);
  Machine machine(clock);
  SoundSystem chips(machine, timed, *card);
  MemoryRawSampleFile raw_file;
  SoundOutput output(machine, raw_file);
  HeapManager heap(machine.Memory);
  heap.Reset({0x2000, 0}, {0x3000, 0});
  output.AllocDmaRing(heap);
  output.SelectDevice(output.DeviceByNumber(device));
  if (!output.CurrentDevice()->Detect()) {
    std::fprintf(stderr, "device %d is not on this card\n", device);
    return 1;
  }
  Tones tones(output);
  tones.Start(22'000);
  const auto start = std::chrono::steady_clock::now();
  machine.Delay(ToClocks(std::chrono::seconds(seconds)));
  std::fprintf(stderr, "played at %.3f s\n",
               std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  output.StopOutput();
  // Taken after StopOutput, so unlike the figure printed above it includes the time that stopping
  // took.
  const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
  std::printf("%s: %d s of machine time in %.3f s; underruns %d\n", output.CurrentDevice()->Name.c_str(),
              seconds, spent.count(), output.Queue.UnderrunCount);
}
