#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/runtime/runtime.h"
#include "platform/sound/sound_system.h"
#include "players/vocfm/sxpfm.h"
#include "tests/support/dos_on_temp_dir.h"
#include "voc_file.h"

namespace sonvexa {
namespace {

using test::Heard;

// A music file: the header, instruments and the events as given.
std::vector<uint8_t> CmfFile(const std::vector<uint8_t>& events, uint16_t ticks_per_second = 100) {
  constexpr uint16_t HeaderSize = 40;
  constexpr uint16_t Instruments = 1;
  std::vector<uint8_t> file(HeaderSize, 0);
  const auto word = [&](size_t at, uint16_t value) {
    file[at] = static_cast<uint8_t>(value);
    file[at + 1] = static_cast<uint8_t>(value >> 8);
  };
  file[0] = 'C';
  file[1] = 'T';
  file[2] = 'M';
  file[3] = 'F';
  word(4, 0x0101);
  word(6, HeaderSize);
  word(8, HeaderSize + 16 * Instruments);
  word(10, 48);
  word(12, ticks_per_second);
  word(36, Instruments);
  word(38, 120);
  // A sine: the modulator is silent, the carrier full and sustained.
  const std::vector<uint8_t> sine{0x21, 0x21, 0x3F, 0x00, 0xF0, 0xF0, 0x0F, 0x0F, 0, 0, 0x00, 0, 0, 0, 0, 0};
  file.insert(file.end(), sine.begin(), sine.end());
  file.insert(file.end(), events.begin(), events.end());
  return file;
}

// A4 (440 Hz) on channel 0 for a second at 100 ticks, the note-off in running status, then the end.
const std::vector<uint8_t> OneSecondOfA{0x00, 0xC0, 0x00, 0x00, 0x90, 69,   0x7F,
                                        0x64, 69,   0x00, 0x0A, 0xFF, 0x2F, 0x00};

struct Session : test::DosOnTempDir {
  int Play(const std::string& tail, bool fm_driver = true) {
    sonvexa::Host host = Host.Interfaces();
    Runtime runtime(host, Pc, System,
                    {.ProgramPath = "D:\\SXPFM.OVL", .Parameters = {tail}, .Environment = {"TMP=D:\\"}});
    return runtime.Run([&](Runtime& rt) {
      SoundSystem sound(Pc, Host.Sound, SoundCard::SbPro);
      try {
        vocfm::RunSxpfm(rt, fm_driver);
      } catch (const ProgramEnd&) {
        sound.Flush();
        throw;
      }
      sound.Flush();
    });
  }

  Heard Sound() const {
    Heard heard;
    for (size_t i = 0; i < Host.Sound.Samples.size(); i += 2) heard.Left.push_back(Host.Sound.Samples[i]);
    return heard;
  }

  bool Marker() const { return Dir.Has("EXTERROR.TMP"); }
};

TEST(CmfTest, PlaysTheNoteInTuneAndInTimeToTheEnd) {
  Session run;
  run.Dir.Write("A.CMF", CmfFile(OneSecondOfA));
  EXPECT_EQ(run.Play("D:\\A.CMF"), 0);
  const Heard heard = run.Sound();
  EXPECT_NEAR(heard.SoundingSeconds(), 1.0, 0.05);
  EXPECT_NEAR(heard.Pitch(0.2, 0.8), 440, 2);
  EXPECT_FALSE(run.Marker());
}

TEST(CmfTest, RightTwiceTransposesWhatIsHeardByATone) {
  Session run;
  run.Dir.Write("A.CMF", CmfFile(OneSecondOfA));
  run.Host.Terminal.Press(Key::Right);
  run.Host.Terminal.Press(Key::Right);
  run.Play("D:\\A.CMF");
  EXPECT_NEAR(run.Sound().Pitch(0.2, 0.8), 440 * std::exp2(2.0 / 12), 2);
}

TEST(CmfTest, EscStopsTheMusic) {
  Session run;
  std::vector<uint8_t> long_note = OneSecondOfA;
  long_note[7] = 0x7F;  // 127 ticks
  run.Dir.Write("A.CMF", CmfFile(long_note, 20));
  run.Host.Terminal.Press(Key::Escape);
  run.Play("D:\\A.CMF");
  EXPECT_LT(run.Sound().SoundingSeconds(), 0.5);
}

TEST(CmfTest, MusicThatRunsPastTheEndStops) {
  Session run;
  // A note, then a delta time that the file cuts off.
  run.Dir.Write("CUT.CMF", CmfFile({0x00, 0x90, 69, 0x7F, 0x32, 0x80, 69, 0x00, 0x81}));
  EXPECT_EQ(run.Play("D:\\CUT.CMF"), 0);
  EXPECT_NEAR(run.Sound().SoundingSeconds(), 0.5, 0.05);
  EXPECT_FALSE(run.Marker());
}

TEST(CmfTest, AFileThatCannotBeMusicIsAFailure) {
  std::vector<uint8_t> outside = CmfFile(OneSecondOfA);
  outside[8] = 0xF0;  // the music block starts beyond the end
  std::vector<uint8_t> slow = CmfFile(OneSecondOfA, 18);
  std::vector<uint8_t> large = CmfFile(OneSecondOfA);
  large.resize(65537);
  const struct {
    const char* What;
    std::vector<uint8_t> File;
    bool Driver;
  } cases[] = {
      {"shorter than its header", std::vector<uint8_t>(30, 0), true},
      {"music outside the file", outside, true},
      {"fewer than 19 ticks a second", slow, true},
      {"longer than the buffer", large, true},
      {"no FM driver", CmfFile(OneSecondOfA), false},
  };
  for (const auto& c : cases) {
    Session run;
    run.Dir.Write("BAD.CMF", c.File);
    EXPECT_EQ(run.Play("D:\\BAD.CMF", c.Driver), 0) << c.What;
    EXPECT_TRUE(run.Marker()) << c.What;
    EXPECT_EQ(run.Sound().SoundingSeconds(), 0) << c.What;
  }
}

}  // namespace
}  // namespace sonvexa
