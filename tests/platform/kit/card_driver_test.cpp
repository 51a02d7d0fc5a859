// The kit on a machine: what its card driver takes while output runs, and what it gives back.
#include "platform/kit/card_driver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/kit/sound_kit.h"
#include "platform/pc/dma_controller.h"
#include "platform/pc/interrupt_controller.h"
#include "platform/runtime/runtime.h"
#include "platform/sound/sound_system.h"
#include "tests/support/dos_on_temp_dir.h"

namespace sonvexa::kit {
namespace {

using namespace std::chrono_literals;

constexpr uint8_t CardIrq = 7;
constexpr uint16_t OutputControlPort = 0x224;

struct OnMachine : test::DosOnTempDir {
  explicit OnMachine(SoundCard card, const std::string& setting)
      : Sound(Pc, Host.Sound, card),
        Run(host_, Pc, System, {.ProgramPath = "D:\\KIT.EXE", .Environment = {"SONVEXA_CARD=" + setting}}) {}

  // What the driver must leave as it found it.
  struct Taken {
    FarPtr CardVector;
    uint8_t PicMask = 0;
    bool ByteChannelMasked = false;
    bool WordChannelMasked = false;
    uint8_t OutputControl = 0;
    bool operator==(const Taken&) const = default;
  };
  Taken Now() {
    Pc.Out(OutputControlPort, 0x0E);
    return {.CardVector = Pc.Vector(pic::VectorOf(CardIrq)),
            .PicMask = Pc.In(pic::MasterMaskPort),
            .ByteChannelMasked = Pc.Dma.Masked(1),
            .WordChannelMasked = Pc.Dma.Masked(CardDriver::WordDma),
            .OutputControl = Pc.In(OutputControlPort + 1)};
  }

  sonvexa::Host host_ = Host.Interfaces();
  SoundSystem Sound;
  Runtime Run;
};

TEST(CardDriver, PlaysOnTheInterruptAndGivesBackWhatItTook) {
  const struct {
    SoundCard Card;
    const char* Setting;
    bool Stereo, Words;
    uint16_t Rate;  // what 22,000 Hz becomes
  } cases[] = {
      {SoundCard::Sb, "sb", false, false, 22222},
      {SoundCard::SbPro, "sbpro", true, false, 21739},
      {SoundCard::Sb16, "sb16", true, true, 22000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Setting);
    OnMachine pc(c.Card, c.Setting);
    const OnMachine::Taken before = pc.Now();
    SoundKit kit(pc.Run);
    ASSERT_EQ(kit.SoundSystemInit(nullptr, 22000, 2048, 0), init_result::Ok);
    EXPECT_EQ(kit.MixerMixRate(), c.Rate);
    EXPECT_EQ(kit.Driver()->Stereo(), c.Stereo);
    EXPECT_EQ(kit.Driver()->Words(), c.Words);
    EXPECT_TRUE(pc.Pc.AtRest()) << "nothing sounds yet";
    kit.MixerStartOutput();
    EXPECT_TRUE(kit.Driver()->Running());
    EXPECT_NE(pc.Now(), before);
    // The ring plays also before the first sound: a wait for a key rests until its next sample at most.
    EXPECT_LT(pc.Pc.Time.NextDueBesides(pc.Pc.Pit.PeriodEnd()) - pc.Pc.Now(), ToClocks(1ms));

    // The timer service keeps the time of the sound the card has asked for.
    int calls = 0;
    kit.TimerAddRoutine([&] { ++calls; }, 29829);  // 40 a second
    pc.Pc.Delay(ToClocks(1s));
    EXPECT_NEAR(calls, 40, 3);
    const uint32_t frames_per_block = 2048 / 2 / (c.Words ? 4 : c.Stereo ? 2 : 1);
    EXPECT_NEAR(kit.Driver()->BlocksPlayed(), static_cast<double>(c.Rate) / frames_per_block, 2);

    kit.TimerClose();
    kit.MixerClose();
    kit.PlayerClose();
    EXPECT_FALSE(kit.Driver()->IsOpen());
    EXPECT_EQ(pc.Now(), before);
    const uint32_t blocks = kit.Driver()->BlocksPlayed();
    pc.Pc.Delay(ToClocks(100ms));
    EXPECT_EQ(kit.Driver()->BlocksPlayed(), blocks) << "the card plays on";
  }
}

TEST(CardDriver, AWrongCardRecordNeitherHangsNorTakesTheWrongLine) {
  OnMachine pc(SoundCard::SbPro, "sbpro");
  const OnMachine::Taken before = pc.Now();
  SoundKit kit(pc.Run);

  SoundCardRecord elsewhere{.Id = SoundBlasterPro, .Port = 0x240, .Irq = 5, .Dma = 1};
  EXPECT_EQ(kit.SoundSystemInit(&elsewhere, 22000, 2048, 0), init_result::DeviceError);
  EXPECT_FALSE(kit.Ready());

  // The card raises line 7, which nobody listens to: the sound is silent, and nothing waits for it.
  SoundCardRecord wrong_irq{.Id = SoundBlasterPro, .Port = 0x220, .Irq = 5, .Dma = 1};
  const FarPtr vector5 = pc.Pc.Vector(pic::VectorOf(5));
  ASSERT_EQ(kit.SoundSystemInit(&wrong_irq, 22000, 2048, 0), init_result::Ok);
  kit.MixerStartOutput();
  pc.Pc.Delay(ToClocks(300ms));
  EXPECT_EQ(kit.Driver()->BlocksPlayed(), 0U);
  kit.MixerClose();
  EXPECT_EQ(pc.Pc.Vector(pic::VectorOf(5)), vector5);
  EXPECT_EQ(pc.Now(), before);
}

TEST(CardDriver, WithoutACardNothingIsProgrammed) {
  OnMachine pc(SoundCard::None, "none");
  const OnMachine::Taken before = pc.Now();
  SoundKit kit(pc.Run);
  EXPECT_EQ(kit.SoundSystemInit(nullptr, 22000, 2048, 0), init_result::NoCard);
  kit.MixerStartOutput();
  EXPECT_FALSE(kit.Driver()->IsOpen());
  EXPECT_EQ(pc.Now(), before);
}

}  // namespace
}  // namespace sonvexa::kit
