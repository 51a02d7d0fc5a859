/*
 * Programs the sound card through its ports as a DOS program would and checks its answers, its
 * interrupts and the sound that comes out. The fixture builds a machine with the card of the
 * test's parameter and offers the port sequences: reset, command bytes, answers, DMA. A block
 * needs them in order: count interrupts, reset, program the DMA channel, then write the commands
 * that start it. The tests then let machine time pass and compare interrupt counts with the
 * block's length at its rate.
 */
#include "platform/sound/sound_blaster_card.h"

#include <gmock/gmock.h>

#include "platform/pc/bits.h"
#include "platform/sound/sound_system.h"
#include "tests/support/fake_host.h"
#include "tone_road.h"

namespace sonvexa {
namespace {

using namespace std::chrono_literals;

constexpr uint16_t Base = 0x220;
constexpr uint32_t Buffer = 0x20000;

class SoundBlasterCardTest : public testing::TestWithParam<SoundCard> {
 protected:
  // Pulses the reset port and polls for the ready byte 0xAA. It gives up after 100 tries, so a
  // machine without a card returns false instead of hanging.
  bool Reset() {
    machine_.Out(Base + 6, 1);
    machine_.Out(Base + 6, 0);
    for (int i = 0; i < 100; ++i) {
      machine_.In(Base + 0x0E);
      if (machine_.In(Base + 0x0A) == 0xAA) return true;
    }
    return false;
  }
  // Waits for bit 7 of the status port to clear before every byte. The wait has no limit, so the
  // tests call this after they know that a card is there.
  void Write(std::initializer_list<uint8_t> bytes) {
    for (const uint8_t b : bytes) {
      while (Bit(machine_.In(Base + 0x0C), 7)) {
      }
      machine_.Out(Base + 0x0C, b);
    }
  }
  // Reads the data port even when no answer came within 5000 polls, so a silent card fails the
  // caller's comparison and does not hang the test.
  uint8_t ReadAnswer() {
    for (int i = 0; i < 5000 && !Bit(machine_.In(Base + 0x0E), 7); ++i) {
    }
    return machine_.In(Base + 0x0A);
  }
  // Masks the channel while its registers change and unmasks it last. Clearing the flip-flop makes
  // the next byte the low one. The count register holds one less than the length: 3500 is written
  // as 3499, bytes 0xAB and 0x0D.
  void ProgramDma(int channel, uint16_t length) {
    machine_.Out(0x0A, 4 | channel);
    machine_.Out(0x0C, 0);
    machine_.Out(0x0B, 0x58 | channel);
    machine_.Out(2 * channel, 0);
    machine_.Out(2 * channel, 0);
    machine_.Out(dma::PagePorts[channel], Buffer >> 16);
    machine_.Out(2 * channel + 1, LowByte(length - 1));
    machine_.Out(2 * channel + 1, HighByte(length - 1));
    machine_.Out(0x0A, channel);
  }
  // Counts the card's interrupts on IRQ 7, acknowledging each at the card and the controller.
  void CountInterrupts() {
    hook_.emplace(machine_, 0x0F, [this](RegisterSet&) {
      ++interrupts_;
      machine_.In(Base + 0x0E);
      machine_.Out(pic::MasterCommandPort, pic::EndOfInterrupt);
    });
    // A cleared mask bit lets IRQ 7 through. The hook is already in place by then, at vector 8 +
    // 7.
    machine_.Out(pic::MasterMaskPort, machine_.In(pic::MasterMaskPort) & ~0x80);
  }

  // Members are built in this order and destroyed in reverse: the sound system and the hook both
  // refer to the machine, so they must come after it.
  test::FakeHost host_;
  Machine machine_{host_.Clock};
  SoundSystem sound_{machine_, host_.Sound, GetParam()};
  std::optional<InterruptHook> hook_;
  int interrupts_ = 0;
};

TEST_P(SoundBlasterCardTest, AnswersResetVersionAndMixerTestAsItsCard) {
  const std::optional<SbModel> model = BlasterOf(GetParam());
  ASSERT_EQ(Reset(), model.has_value());
  if (!model) return;
  Write({0xE1});
  EXPECT_EQ(ReadAnswer(), model->Major);
  EXPECT_EQ(ReadAnswer(), model->Minor);
  // Command 0xE0 answers with the complement of the byte sent: 0xC6 gives 0x39.
  Write({0xE0, 0xC6});
  EXPECT_EQ(ReadAnswer(), 0x39);

  machine_.Out(Base + 4, 0x22);
  machine_.Out(Base + 5, 0xF3);
  machine_.Out(Base + 4, 0x22);
  EXPECT_EQ(machine_.In(Base + 5) == 0xF3, model->HasMixer);
}

TEST_P(SoundBlasterCardTest, BlockEndsWithOneInterruptAfterItsLengthAtItsRate) {
  if (!BlasterOf(GetParam())) GTEST_SKIP();
  CountInterrupts();
  ASSERT_TRUE(Reset());
  ProgramDma(1, 3500);
  // The time constant 156 means 1,000,000 / (256 - 156) = 10,000 bytes a second. The block length
  // is also sent less one, so 999 is 1000 bytes or 100 ms, which the looks at 99 and 101 ms
  // enclose.
  Write({0xD1, 0x40, 256 - 100});  // 10,000 bytes a second
  Write({0x48, LowByte(999), HighByte(999), 0x91});
  machine_.Delay(ToClocks(99ms));
  EXPECT_EQ(interrupts_, 0);
  machine_.Delay(ToClocks(2ms));
  EXPECT_EQ(interrupts_, 1);
  // Clears the flip-flop so that the count's low byte is read first.
  machine_.Out(0x0C, 0);
  const uint8_t low = machine_.In(0x03);
  EXPECT_EQ(MakeWord(machine_.In(0x03), low), 3499 - 1000) << "the ring's remaining count";
  machine_.Delay(ToClocks(200ms));
  EXPECT_EQ(interrupts_, 1) << "one block, one interrupt";
}

TEST_P(SoundBlasterCardTest, BlockOnAnUnprogrammedChannelNeverEnds) {
  if (!BlasterOf(GetParam())) GTEST_SKIP();
  CountInterrupts();
  ASSERT_TRUE(Reset());
  // Channel 2 is set up while the card plays from channel 1. The 100 bytes would take 10 ms, so
  // 500 ms leaves ample time for a wrong interrupt to show.
  ProgramDma(2, 3500);
  Write({0x40, 256 - 100, 0x14, LowByte(99), HighByte(99)});
  machine_.Delay(ToClocks(500ms));
  EXPECT_EQ(interrupts_, 0);
}

TEST_P(SoundBlasterCardTest, RaisesItsInterruptWhenAsked) {
  if (!BlasterOf(GetParam())) GTEST_SKIP();
  CountInterrupts();
  ASSERT_TRUE(Reset());
  Write({0xF2});
  machine_.Delay(ToClocks(1ms));
  EXPECT_EQ(interrupts_, 1);
}

INSTANTIATE_TEST_SUITE_P(Cards, SoundBlasterCardTest,
                         testing::Values(SoundCard::SbPro, SoundCard::Sb, SoundCard::Sb16, SoundCard::None));

TEST(SoundBlaster16Test, PlaysSixteenBitStereoLeftFirstAndEndsItsBlockOnTheWordInterrupt) {
  test::FakeHost host;
  Machine machine(host.Clock);
  SoundSystem sound(machine, host.Sound, SoundCard::Sb16);
  int word_interrupts = 0;
  const InterruptHook hook(machine, 0x0F, [&](RegisterSet&) {
    // Reading this port acknowledges the 16-bit interrupt, as Base + 0x0E does for the 8-bit one.
    // The interrupt counts when bit 7 comes back clear.
    word_interrupts += Bit(machine.In(Base + 0x0F), 7) ? 0 : 1;
    machine.Out(pic::MasterCommandPort, pic::EndOfInterrupt);
  });
  machine.Out(pic::MasterMaskPort, machine.In(pic::MasterMaskPort) & ~0x80);
  // Frames whose left word is four times their right, on channel 5.
  for (uint32_t i = 0; i < 2000; i += 2) {
    const int16_t left = i % 4 == 0 ? 8000 : -8000;
    machine.Memory.SetWord(FarPtr::FromLinear(Buffer + 2 * i), static_cast<uint16_t>(left));
    machine.Memory.SetWord(FarPtr::FromLinear(Buffer + 2 * i + 2), static_cast<uint16_t>(left / 4));
  }
  // Channel 5 is number 1 on the second controller, whose counts are in words: 1999 stands for the
  // 2000 words written above.
  machine.Out(dma::WordMaskPort, 4 | 1);
  machine.Out(dma::WordFlipFlopPort, 0);
  machine.Out(dma::WordModePort, 0x58 | 1);
  machine.Out(dma::AddressPort(5), 0);
  machine.Out(dma::AddressPort(5), 0);
  machine.Out(dma::PagePorts[5], Buffer >> 16);
  machine.Out(dma::CountPort(5), LowByte(1999));
  machine.Out(dma::CountPort(5), HighByte(1999));
  machine.Out(dma::WordMaskPort, 1);
  // The rate goes high byte first: 0x2B11 is 11,025. The block length counts words, so 999 is 1000
  // words or 500 stereo frames.
  const std::array<uint8_t, 7> start{0x41, 0x2B, 0x11, 0xB6, 0x30, LowByte(999), HighByte(999)};  // 11,025 Hz
  for (const uint8_t b : start) machine.Out(Base + 0x0C, b);
  machine.Delay(ToClocks(std::chrono::milliseconds(200)));
  EXPECT_EQ(word_interrupts, 4) << "a block of 500 frames at 11,025 Hz every 45 ms";
  const test::Side left(host.Sound.Samples, 0, 0, OutputRate / 10);
  const test::Side right(host.Sound.Samples, 1, 0, OutputRate / 10);
  // An amplitude ratio of 4 is 12 dB; swapped channels would give -12.
  EXPECT_NEAR(test::Decibels(left.Rms(0, OutputRate / 10) / right.Rms(0, OutputRate / 10)), 12, 1)
      << "the first word of a frame is the left";
}

// No value at all selects the default card, while a value in the wrong case is refused.
TEST(SoundCardSettingTest, NamesTheVariableForAValueThatIsNoCard) {
  std::string error;
  EXPECT_EQ(SoundCardFor(nullptr, error), SoundCard::SbPro);
  EXPECT_EQ(SoundCardFor("sb16", error), SoundCard::Sb16);
  EXPECT_EQ(SoundCardFor("none", error), SoundCard::None);
  EXPECT_EQ(SoundCardFor("SB16", error), std::nullopt);
  EXPECT_THAT(error, testing::HasSubstr("SONVEXA_CARD"));
}

}  // namespace
}  // namespace sonvexa
