// VIRELLO on its own machine, heard: the program plays a module of two known tones through the card
// driver and the machine's card, and what reaches the host is measured.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "platform/runtime/runtime.h"
#include "platform/sound/sound_system.h"
#include "players/amfcli/virello.h"
#include "tests/support/dos_on_temp_dir.h"
#include "tests/support/heard_side.h"
#include "tests/support/tone_amf.h"

namespace sonvexa {
namespace {

using namespace std::chrono_literals;
using test::Side;

struct Listening : test::DosOnTempDir {
  // Runs VIRELLO on the module with the given card and arguments; Esc comes after `seconds`.
  int Play(SoundCard card, const std::string& card_name, std::vector<std::string> arguments,
           std::chrono::milliseconds seconds) {
    Host.Terminal.Type("\x1B");
    Host.Terminal.Ready = [this, seconds] { return Pc.Now() >= ToClocks(seconds); };
    sonvexa::Host host = Host.Interfaces();
    Runtime runtime(host, Pc, System,
                    {.ProgramPath = "D:\\VIRELLO.EXE",
                     .Parameters = std::move(arguments),
                     .Environment = {"SONVEXA_CARD=" + card_name}});
    return runtime.Run([&](Runtime& rt) {
      SoundSystem sound(Pc, Host.Sound, card);
      try {
        VirelloProgram(rt);
      } catch (const ProgramEnd&) {
        sound.Flush();
        throw;
      }
    });
  }
};

constexpr uint8_t LeftNote = testing::SampleNote;       // the sample's own pitch
constexpr uint8_t RightNote = testing::SampleNote + 7;  // a fifth above
const double LeftHz = testing::SineHz;
const double RightHz = testing::SineHz * std::exp2(7 / 12.0);

TEST(VirelloListening, PlaysTheTonesAtTheirPitchOnTheirSidesWithoutGaps) {
  struct Case {
    SoundCard Card;
    const char* Name;
    const char* Rate;
    bool Stereo;
  };
  const Case cases[] = {
      {SoundCard::Sb, "sb", "-f22000", false},      {SoundCard::SbPro, "sbpro", "-f22000", true},
      {SoundCard::SbPro, "sbpro", "-f11025", true}, {SoundCard::Sb16, "sb16", "-f22000", true},
      {SoundCard::Sb16, "sb16", "-f8000", true},
  };
  constexpr size_t From = OutputRate / 2;
  constexpr size_t Frames = OutputRate * 3 / 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Name) + " " + c.Rate);
    Listening run;
    run.Dir.Write("TONES.AMF", testing::ToneAmf(LeftNote, RightNote));
    EXPECT_EQ(run.Play(c.Card, c.Name, {"D:\\TONES.AMF", c.Rate}, 2500ms), 0);
    const Side left(run.Host.Sound.Samples, 0, From, Frames);
    const Side right(run.Host.Sound.Samples, 1, From, Frames);
    ASSERT_EQ(left.Size(), Frames) << "the sound ended early";
    // The card plays at the rate the kit mixes at: a rate of 22,222 Hz mixed as 22,000 would be 1% sharp.
    const double left_peak = left.PeakNear(LeftHz, 0.05);
    const double right_peak = right.PeakNear(RightHz, 0.05);
    EXPECT_NEAR(left_peak / LeftHz, 1, 0.003);
    EXPECT_NEAR(right_peak / RightHz, 1, 0.003);
    const double left_own = std::sqrt(left.PowerAt(left_peak));
    const double right_own = std::sqrt(right.PowerAt(right_peak));
    const double left_other = std::sqrt(left.PowerAt(right_peak));
    const double right_other = std::sqrt(right.PowerAt(left_peak));
    EXPECT_GT(left_own, 0.02) << "silent";
    if (c.Stereo) {
      // Each side holds its own tone and little of the other's.
      EXPECT_GT(left_own, 10 * left_other);
      EXPECT_GT(right_own, 10 * right_other);
    } else {
      // Mono: both tones on both sides, alike.
      EXPECT_NEAR(left_other / left_own, 1, 0.2);
      EXPECT_NEAR(right_own / left_other, 1, 0.05);
    }
    EXPECT_GT(left.QuietestWindow(OutputRate / 100), 0.5) << "a gap";
    EXPECT_GT(right.QuietestWindow(OutputRate / 100), 0.5) << "a gap";
    EXPECT_NE(run.Host.Terminal.Text.find("Music Stopped."), std::string::npos);
  }
}

}  // namespace
}  // namespace sonvexa
