// The DSP's ADPCM output, heard before anything else is mixed in: each sample's level is read off the
// frames that it covers.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "platform/pc/bits.h"
#include "platform/pc/machine.h"
#include "platform/sound/sound_blaster_card.h"
#include "tests/support/fake_host.h"

namespace sonvexa {
namespace {

using namespace std::chrono_literals;

constexpr uint16_t Base = 0x220;
constexpr uint32_t Buffer = 0x20000;
// A time constant of 131: 8,000 samples a second, six output frames each.
constexpr uint8_t TimeConstant = 131;
constexpr int FramesPerSample = OutputRate / 8000;

class AdpcmOutputTest : public testing::Test {
 protected:
  AdpcmOutputTest() {
    bus_.Attach(card_);
    machine_.Ports.Attach(card_, Base, 16);
    hook_.emplace(machine_, 0x0F, [this](RegisterSet&) {
      ++interrupts_;
      machine_.In(Base + 0x0E);
      machine_.Out(pic::MasterCommandPort, pic::EndOfInterrupt);
    });
    machine_.Out(pic::MasterMaskPort, machine_.In(pic::MasterMaskPort) & ~0x80);
    machine_.Out(Base + 6, 1);
    machine_.Out(Base + 6, 0);
    machine_.In(Base + 0x0A);
    Write({0xD1, 0x40, TimeConstant});
  }

  void Write(std::initializer_list<uint8_t> bytes) {
    for (const uint8_t b : bytes) machine_.Out(Base + 0x0C, b);
  }

  // Puts the bytes into the DMA buffer and channel 1, read once from the start.
  void Load(const std::vector<uint8_t>& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i)
      machine_.Memory.SetByte(FarPtr::FromLinear(Buffer + i), bytes[i]);
    const auto count = static_cast<uint16_t>(bytes.size() - 1);
    machine_.Out(0x0A, 4 | 1);
    machine_.Out(0x0C, 0);
    machine_.Out(0x0B, 0x48 | 1);
    machine_.Out(0x02, 0);
    machine_.Out(0x02, 0);
    machine_.Out(0x83, Buffer >> 16);
    machine_.Out(0x03, LowByte(count));
    machine_.Out(0x03, HighByte(count));
    machine_.Out(0x0A, 1);
  }

  // The unsigned 8-bit levels played, one for each sample period from the start of the block.
  std::vector<int> Levels(int samples) {
    machine_.Delay(ToClocks(std::chrono::microseconds(125 * (samples + 2))));
    std::vector<StereoFrame> frames;
    const int64_t first = bus_.FirstOpenFrame();
    bus_.TakeFinished(machine_.Now(), frames);
    std::vector<int> levels;
    // The first sample plays one period after the command; the middle frame of each period is whole.
    for (int n = 1; n <= samples; ++n) {
      const size_t at = static_cast<size_t>(start_frame_ - first + n * FramesPerSample + FramesPerSample / 2);
      levels.push_back(at < frames.size() ? static_cast<int>(std::lround(frames[at].Left * 256)) + 0x80 : -1);
    }
    return levels;
  }

  void Start(std::initializer_list<uint8_t> command) {
    start_frame_ = MixBus::FrameAt(machine_.Now());
    Write(command);
  }

  test::FakeHost host_;
  Machine machine_{host_.Clock};
  MixBus bus_;
  ConverterPairs pairs_;
  std::array<uint8_t, 256> mixer_{};
  SoundBlasterCard card_{SbModel{.Major = 2, .Minor = 1, .HasMixer = false},
                         machine_.Time,
                         machine_.Pic,
                         machine_.Dma,
                         bus_,
                         pairs_,
                         mixer_};
  std::optional<InterruptHook> hook_;
  int interrupts_ = 0;
  int64_t start_frame_ = 0;
};

// Each step worked by hand from the rule of the packing; the cases reach the step up, the step down at
// a zero, the largest step and the negative zero.
TEST_F(AdpcmOutputTest, DecodesEachPackingFromItsReferenceAsTheCardDoes) {
  const struct {
    const char* Packing;
    uint8_t Command;
    std::vector<uint8_t> Bytes;  // the reference first
    std::vector<int> Levels;
  } cases[] = {
      {"4-bit", 0x75, {0x80, 0x77, 0x70, 0x5D, 0x88}, {0x80, 135, 150, 180, 184, 206, 162, 158, 156}},
      {"2.6-bit", 0x77, {0x80, 0x6D, 0xF2}, {0x80, 131, 138, 148, 134, 130, 128}},
      {"2-bit", 0x17, {0x80, 0x55, 0x5C}, {0x80, 129, 132, 138, 150, 174, 222, 174, 190}},
      {"4-bit at the top", 0x75, {250, 0x77, 0x0F}, {250, 255, 255, 255, 240}},
  };
  for (const auto& c : cases) {
    Load(c.Bytes);
    const auto count = static_cast<uint16_t>(c.Bytes.size() - 1);
    Start({c.Command, LowByte(count), HighByte(count)});
    EXPECT_EQ(Levels(static_cast<int>(c.Levels.size())), c.Levels) << c.Packing;
  }
}

// Without a reference the levels go on from where the block before left them; the interrupt comes once
// the last sample of the block has been played: 3 bytes are 6 samples, 750 us.
TEST_F(AdpcmOutputTest, ABlockWithoutReferenceGoesOnFromTheOneBeforeAndEndsAfterItsSamples) {
  Load({0x80, 0x77});
  Start({0x75, 1, 0});
  Levels(3);
  EXPECT_EQ(interrupts_, 1);
  Load({0x11, 0x11, 0x11});
  Start({0x74, 2, 0});
  machine_.Delay(ToClocks(700us));
  EXPECT_EQ(interrupts_, 1);
  // From 150 at step 2: +1 at that step is (3 << 2) >> 1 = 6 each, the step staying.
  EXPECT_EQ(Levels(6), (std::vector<int>{156, 162, 168, 174, 180, 186}));
  EXPECT_EQ(interrupts_, 2);
}

}  // namespace
}  // namespace sonvexa
