// VIRELLO on its own machine, heard: the program plays a module of two known tones through the card
// driver and the machine's card, and what reaches the host is measured.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "platform/runtime/runtime.h"
#include "platform/sound/sound_system.h"
#include "players/amfcli/virello.h"
#include "tests/support/dos_on_temp_dir.h"
#include "tests/support/tone_amf.h"

namespace sonvexa {
namespace {

using namespace std::chrono_literals;

constexpr double HostRate = OutputRate;

// One side of what the host got, from `from` seconds on for `seconds`.
class Side {
 public:
  Side(const std::vector<int16_t>& samples, int side, double from, double seconds) {
    const auto first = static_cast<size_t>(from * HostRate);
    const auto count = static_cast<size_t>(seconds * HostRate);
    for (size_t i = first; i < first + count && 2 * i + 1 < samples.size(); ++i) {
      values_.push_back(samples[2 * i + side] / 32768.0);
    }
  }

  size_t Frames() const { return values_.size(); }

  // The amplitude of one frequency (Goertzel's recurrence).
  double AmplitudeAt(double hz) const {
    const double k = 2 * std::cos(2 * std::numbers::pi * hz / HostRate);
    double s1 = 0;
    double s2 = 0;
    for (const double x : values_) {
      const double s0 = x + k * s1 - s2;
      s2 = s1;
      s1 = s0;
    }
    const double n = static_cast<double>(values_.size());
    return 2 * std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - k * s1 * s2)) / n;
  }

  // The strongest frequency within 5% of `hz`.
  double PeakNear(double hz) const {
    double best = hz;
    double loudest = -1;
    for (double f = hz * 0.95; f <= hz * 1.05; f += hz * 0.0005) {
      if (const double a = AmplitudeAt(f); a > loudest) {
        loudest = a;
        best = f;
      }
    }
    return best;
  }

  double Rms(size_t from, size_t count) const {
    double sum = 0;
    for (size_t i = from; i < from + count; ++i) sum += values_[i] * values_[i];
    return std::sqrt(sum / static_cast<double>(count));
  }

  // The quietest 10 ms against the whole: a gap makes it small.
  double QuietestWindow() const {
    const auto window = static_cast<size_t>(HostRate / 100);
    double quietest = 1e9;
    for (size_t from = 0; from + window <= values_.size(); from += window / 2) {
      quietest = std::min(quietest, Rms(from, window));
    }
    return quietest / Rms(0, values_.size());
  }

 private:
  std::vector<double> values_;
};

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
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Name) + " " + c.Rate);
    Listening run;
    run.Dir.Write("TONES.AMF", testing::ToneAmf(LeftNote, RightNote));
    EXPECT_EQ(run.Play(c.Card, c.Name, {"D:\\TONES.AMF", c.Rate}, 2500ms), 0);
    const std::vector<int16_t>& heard = run.Host.Sound.Samples;
    const Side left(heard, 0, 0.5, 1.5);
    const Side right(heard, 1, 0.5, 1.5);
    ASSERT_EQ(left.Frames(), static_cast<size_t>(1.5 * HostRate)) << "the sound ended early";
    // The card plays at the rate the kit mixes at: a rate of 22,222 Hz mixed as 22,000 would be 1% sharp.
    EXPECT_NEAR(left.PeakNear(LeftHz) / LeftHz, 1, 0.003);
    EXPECT_NEAR(right.PeakNear(RightHz) / RightHz, 1, 0.003);
    const double left_own = left.AmplitudeAt(left.PeakNear(LeftHz));
    const double right_own = right.AmplitudeAt(right.PeakNear(RightHz));
    const double left_other = left.AmplitudeAt(right.PeakNear(RightHz));
    const double right_other = right.AmplitudeAt(left.PeakNear(LeftHz));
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
    EXPECT_GT(left.QuietestWindow(), 0.5) << "a gap";
    EXPECT_GT(right.QuietestWindow(), 0.5) << "a gap";
    EXPECT_NE(run.Host.Terminal.Text.find("Music Stopped."), std::string::npos);
  }
}

}  // namespace
}  // namespace sonvexa
