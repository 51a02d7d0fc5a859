/*
 * Drives the FM chips as a program does, with a register number to an address port and then its
 * value to the port after it. The timer tests attach one chip to a bare machine and read its
 * status as machine time is spent. The port tests build the whole sound system for a card, key a
 * sine, let time pass and measure the last 200 ms at the host. Which chip a port reaches is told
 * by the pitch that arrives on each side.
 */
#include "platform/sound/fm_chips.h"

#include <gmock/gmock.h>

#include <cmath>
#include <utility>

#include "platform/pc/machine.h"
#include "tests/support/fake_host.h"
#include "tone_road.h"

namespace sonvexa {
namespace {

using namespace std::chrono_literals;

class Opl2Test : public testing::Test {
 protected:
  Opl2Test() { fm_.AttachBoth(machine_.Ports, opl::AddressPort); }

  void Set(uint8_t reg, uint8_t value) {
    machine_.Out(opl::AddressPort, reg);
    machine_.Out(opl::DataPort, value);
  }
  // Keeps the three flag bits: 0x80 when either timer has run out, 0x40 for timer 1 and 0x20 for
  // timer 2. Timer 1 alone thus reads 0xC0.
  uint8_t Status() { return machine_.In(opl::AddressPort) & 0xE0; }

  test::FakeClock clock_;
  Machine machine_{clock_};
  MixBus bus_;
  FmChips fm_{machine_.Time, bus_, 4, FmChips::Chips::One};
};

TEST_F(Opl2Test, TimerOneRunsOutAfterItsSteps) {
  // Masks both timers, then clears the flags, so that the first reading starts from nothing.
  Set(0x04, 0x60);
  Set(0x04, 0x80);
  EXPECT_EQ(Status(), 0x00);
  // The timer counts up and runs out on passing 0xFF, so this start value leaves a single step of
  // 80 us.
  Set(0x02, 0xFF);
  Set(0x04, 0x21);
  EXPECT_EQ(Status(), 0x00) << "80 us have not passed";
  machine_.Spend(ToClocks(std::chrono::microseconds(80)));
  EXPECT_EQ(Status(), 0xC0);
  Set(0x04, 0x60);
  Set(0x04, 0x80);
  EXPECT_EQ(Status(), 0x00);
}

TEST_F(Opl2Test, MaskedTimerSetsNoFlagAndTimerTwoIsFourTimesSlower) {
  Set(0x02, 0xF0);  // 16 steps of 80 us
  Set(0x03, 0xFC);  // 4 steps of 320 us
  Set(0x04, 0x80);
  Set(0x04, 0x42);  // timer 1 masked, timer 2 runs
  // Both timers are due at the same moment, 16 * 80 = 4 * 320 = 1280 us. At 1270 us neither has
  // run out; 20 us later only timer 2 may show, since timer 1 is masked.
  machine_.Spend(ToClocks(std::chrono::microseconds(1270)));
  EXPECT_EQ(Status(), 0x00);
  machine_.Spend(ToClocks(std::chrono::microseconds(20)));
  EXPECT_EQ(Status(), 0xA0);
}

// The FM chips of each card as a program reaches them through the ports, heard at the host.
class FmPortsTest : public testing::TestWithParam<SoundCard> {
 protected:
  static constexpr uint16_t Base = 0x220;

  void Set(uint16_t address_port, uint8_t reg, uint8_t value) {
    machine_.Out(address_port, reg);
    machine_.Out(address_port + 1, value);
  }
  // A sine on channel 1: the modulator silent, the carrier at full level, held while keyed.
  void Tone(uint16_t address_port, uint16_t fnum, uint8_t block) {
    // Registers 0x20 to 0x80 set the modulator and those 3 higher the carrier. All of it is
    // written before the key-on below, so the note starts with its envelope in place.
    for (const auto& [reg, value] : {std::pair<uint8_t, uint8_t>{0x20, 0x21},
                                     {0x40, 0x3F},
                                     {0x60, 0xF0},
                                     {0x80, 0x0F},
                                     {0x23, 0x21},
                                     {0x43, 0x00},
                                     {0x63, 0xF0},
                                     {0x83, 0x0F},
                                     {0xC0, 0x00}}) {
      Set(address_port, reg, value);
    }
    Set(address_port, 0xA0, fnum & 0xFF);
    // Key-on is bit 0x20, the block sits above the top two bits of the pitch number. For 580
    // (0x244) at block 4 this writes 0x32, after 0x44 went to 0xA0.
    Set(address_port, 0xB0, 0x20 | block << 2 | fnum >> 8);
  }
  // Power of `hz` on each side over the last 200 ms, in dB of full scale.
  std::pair<double, double> Heard(double hz) {
    const size_t frames = OutputRate / 5;
    const size_t from = host_.Sound.Samples.size() / 2 - frames;
    const test::Side left(host_.Sound.Samples, 0, from, frames);
    const test::Side right(host_.Sound.Samples, 1, from, frames);
    return {10 * std::log10(left.PowerAt(hz) + 1e-12), 10 * std::log10(right.PowerAt(hz) + 1e-12)};
  }

  test::FakeHost host_;
  Machine machine_{host_.Clock};
  SoundSystem sound_{machine_, host_.Sound, GetParam()};
};

// 440 Hz and 660 Hz at block 4.
constexpr uint16_t Fnum440 = 580;
// The chip's pitch is fnum * 49716 / 2^(20 - block), so 870 at block 4 gives 870 * 49716 / 65536,
// about 660 Hz.
constexpr uint16_t Fnum660 = 870;

TEST_P(FmPortsTest, AdlibPortsAndTheCardsOwnReachEveryChip) {
  Tone(opl::AddressPort, Fnum440, 4);
  // If these ports led to a chip of their own, the 440 Hz note would go on sounding beside this
  // one.
  if (GetParam() != SoundCard::None) Tone(Base + 8, Fnum660, 4);  // the same channel, retuned
  machine_.Delay(ToClocks(400ms));
  const double hz = GetParam() == SoundCard::None ? 440 : 660;
  const auto [left, right] = Heard(hz);
  EXPECT_GT(left, -30);
  EXPECT_NEAR(left, right, 0.5) << "both sides";
  EXPECT_LT(Heard(GetParam() == SoundCard::None ? 660 : 440).first, left - 40) << "one tone only";
}

TEST_P(FmPortsTest, TheProsTwoChipsPlayOneSideEach) {
  if (GetParam() != SoundCard::SbPro) GTEST_SKIP() << "one chip";
  Tone(Base, Fnum440, 4);
  Tone(Base + 2, Fnum660, 4);
  machine_.Delay(ToClocks(400ms));
  const auto [left440, right440] = Heard(440);
  const auto [left660, right660] = Heard(660);
  EXPECT_GT(left440, -30);
  EXPECT_GT(right660, -30);
  EXPECT_LT(right440, left440 - 40);
  EXPECT_LT(left660, right660 - 40);
  EXPECT_EQ(machine_.In(Base) & 0xE0, 0) << "each half answers with its status";
  EXPECT_EQ(machine_.In(Base + 2) & 0xE0, 0);
}

TEST_P(FmPortsTest, TheSixteensFirstPortsReachItsChipAndNotItsSecondRegisterSet) {
  if (GetParam() != SoundCard::Sb16) GTEST_SKIP() << "no such ports";
  Tone(Base, Fnum440, 4);
  Tone(Base + 2, Fnum660, 4);  // the same channel in the set that an OPL2 lacks
  machine_.Delay(ToClocks(400ms));
  const auto [left, right] = Heard(440);
  EXPECT_GT(left, -30);
  EXPECT_NEAR(left, right, 0.5) << "both sides";
  EXPECT_LT(Heard(660).first, left - 40);
  EXPECT_EQ(sound_.Fm().Right(), nullptr);
  EXPECT_EQ(machine_.In(Base) & 0xE0, 0);
  EXPECT_EQ(machine_.In(Base + 2) & 0xE0, 0);
}

TEST_P(FmPortsTest, ChipRestsOnceItsNotesHaveEnded) {
  Tone(opl::AddressPort, Fnum440, 4);
  machine_.Delay(ToClocks(300ms));
  const double note = Heard(440).first;
  // Writes 0x12 where the key-on wrote 0x32: the pitch stays and only the key bit drops, so the
  // note fades at the fastest release, set by 0x0F in Tone.
  Set(opl::AddressPort, 0xB0, Fnum440 >> 8 | 4 << 2);  // key off
  machine_.Delay(ToClocks(300ms));
  EXPECT_FALSE(sound_.Fm().Left().Sounding());
  EXPECT_LT(Heard(440).first, note - 50);
  Set(opl::AddressPort, 0xB0, 0x20 | 4 << 2 | Fnum440 >> 8);
  machine_.Delay(ToClocks(300ms));
  EXPECT_TRUE(sound_.Fm().Left().Sounding());
  EXPECT_NEAR(Heard(440).first, note, 1) << "a new note wakes it";
}

INSTANTIATE_TEST_SUITE_P(Cards, FmPortsTest,
                         testing::Values(SoundCard::SbPro, SoundCard::Sb, SoundCard::Sb16, SoundCard::None));

}  // namespace
}  // namespace sonvexa
