// A machine with the output layer on it, a stand-in for the sequencer that keeps three buffers filled, and
// recorders for the ports that devices write.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include <gmock/gmock.h>

#include "engine/output/sound_output.h"
#include "platform/pc/port_bus.h"
#include "tests/support/fake_host.h"

namespace sonvexa::test {

// Fills three buffers in turn as the sequencer does: a buffer is full from the tick after it was freed.
class FakeSequencer {
 public:
  FakeSequencer(uint16_t rate, uint16_t frames) : rate_(rate), frames_(frames) {}

  // Every frame of the buffers filled from now on.
  void SetFrame(const MixFrame& frame) {
    frame_ = frame;
    Generator = nullptr;
  }
  // Or the frames of a signal: the frame of a sample number at a rate.
  std::function<MixFrame(int64_t sample, uint16_t rate)> Generator;
  void SetRate(uint16_t rate) { rate_ = rate; }
  // While paused nothing is filled.
  bool Paused = false;

  void Tick() {
    ++Ticks;
    if (Paused) return;
    MixBufferDesc& desc = descs_[fill_];
    if (desc.State != MixBufferDesc::Free) return;
    if (Generator) {
      for (int n = 0; n < frames_; ++n) blocks_[fill_][n] = Generator(next_sample_++, rate_);
    } else {
      std::fill_n(blocks_[fill_].begin(), frames_, frame_);
    }
    desc = {.State = 2, .FrameCount = frames_, .Rate = rate_, .Frames = blocks_[fill_].data()};
    fill_ = (fill_ + 1) % 3;
    ++Filled;
  }

  MixBufferDesc* NextFilled() {
    MixBufferDesc& desc = descs_[play_];
    if (desc.State == MixBufferDesc::Free) return nullptr;
    play_ = (play_ + 1) % 3;
    return &desc;
  }

  // Hooks itself into the output layer, with three buffers filled ahead.
  void Attach(SoundOutput& output) {
    output.SetTickHandler([this] { Tick(); }, 150);
    for (int i = 0; i < 3; ++i) Tick();
    output.SetBufferSource([this] { return NextFilled(); });
  }

  int Ticks = 0;
  int Filled = 0;

 private:
  static constexpr int MostFrames = 880;

  uint16_t rate_;
  uint16_t frames_;
  MixFrame frame_{};
  std::array<MixBufferDesc, 3> descs_{};
  std::array<std::vector<MixFrame>, 3> blocks_{std::vector<MixFrame>(MostFrames),
                                               std::vector<MixFrame>(MostFrames),
                                               std::vector<MixFrame>(MostFrames)};
  int fill_ = 0;
  int play_ = 0;
  int64_t next_sample_ = 0;
};

// Keeps every byte written to its ports, in order.
class PortRecorder final : public PortDevice {
 public:
  void Write(uint16_t port, uint8_t value) override { Writes[port].push_back(value); }

  std::map<uint16_t, std::vector<uint8_t>> Writes;
};

// A frame with `left` on every voice of the left group and `right` on every voice of the right group,
// divided so that the group sums are exactly `left` and `right`.
inline MixFrame GroupFrame(int16_t left, int16_t right) {
  MixFrame frame{};
  frame[0] = left;
  frame[1] = right;
  return frame;
}

class OutputTest : public testing::Test {
 protected:
  OutputDevice& Device(uint16_t number) { return *output_.DeviceByNumber(number); }
  uint32_t BiosTicks() const { return pc_.Memory.Long({0x40, 0x6C}); }

  FakeClock clock_;
  Machine pc_{clock_};
  MemoryRawSampleFile raw_file_;
  SoundOutput output_{pc_, raw_file_};
};

}  // namespace sonvexa::test
