/*
 * Plays small voice files through the complete player and judges the result by the sound that
 * reached the host, the exit code and the error marker. A test writes its file into the temporary
 * directory that the machine sees as drive D:, lets the session play it, and measures length,
 * pitch or level in the left channel. Cases in a table get a session each, so sound or a marker
 * left by one cannot count for the next. The last test leaves the player out and checks the card
 * detection directly on emulated cards.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/runtime/runtime.h"
#include "platform/sound/sound_system.h"
#include "players/vocfm/sb_access.h"
#include "players/vocfm/sxpfm.h"
#include "players/vocfm/voc_cmf_player.h"
#include "sxpfm_session.h"
#include "voc_file.h"

namespace sonvexa {
namespace {

using test::Heard;
using test::VocFile;

using Session = test::SxpfmSession;

// 1,000,000 / (256 - 165) bytes a second, the rate nearest 11 kHz that a time constant gives.
constexpr uint8_t TimeConstant11k = 165;
// This is 1,000,000 / 91 = 10989.01, so the tests count 10989 frames as one second and 5494 as
// half a second.
constexpr double Rate11k = 1'000'000.0 / (256 - TimeConstant11k);

TEST(VocCmfPlayerTest, TheTypeIsTheExtensionOfTheFilesOwnName) {
  const struct {
    const char* Name;
    const char* Type;
  } cases[] = {
      {"D:\\SONG.CMF", ".CMF"},      {"SONG.VOC", ".VOC"},       {"D:\\MUSIC.OLD\\SONG.CMF", ".CMF"},
      {"D:\\MUSIC.OLD\\README", ""}, {"D:\\SONG.VOC ", ".VOC "}, {"A:SONG.VOC", ".VOC"},
  };
  // Only a dot after the last backslash counts, so MUSIC.OLD\README has no type. A trailing space
  // stays in the type, and ".VOC " is therefore not ".VOC".
  for (const auto& c : cases) EXPECT_EQ(vocfm::FileExtension(c.Name), c.Type) << c.Name;
}

TEST(VocCmfPlayerTest, PlaysAnEightBitToneAtItsPitchAndLength) {
  Session run;
  // Longer than half of the voice module's buffer, so that the two halves take turns.
  run.Dir.Write("TONE.VOC", VocFile().Sound(TimeConstant11k, VocFile::Tone(1000, Rate11k, 3 * 10989)).End());
  EXPECT_EQ(run.Play("d:\\tone.voc"), 0);
  const Heard heard = run.Sound();
  // 3 * 10989 samples at 10989 a second last three seconds. The pitch is taken from 0.1 to 2.9 s,
  // which keeps the start and the end of the sound out of it.
  EXPECT_NEAR(heard.SoundingSeconds(), 3.0, 0.02);
  EXPECT_NEAR(heard.Pitch(0.1, 2.9), 1000, 3);
  EXPECT_FALSE(run.Marker());
}

// Taking ints lets characters, plain numbers and the time constant stand in one list without
// narrowing errors; each is then cut to its low byte.
std::vector<uint8_t> Bytes(std::initializer_list<int> values) { return {values.begin(), values.end()}; }

// Builds the body of block 9: a header of 12 bytes, then the samples. Numbers go low byte first,
// so a rate of 22050 (5622h) becomes 22 56 00 00, and four zero bytes close the header.
std::vector<uint8_t> NewSound(uint32_t rate, uint8_t bits, uint8_t channels, uint16_t format,
                              const std::vector<uint8_t>& samples) {
  std::vector<uint8_t> body;
  for (int shift = 0; shift < 32; shift += 8) body.push_back(static_cast<uint8_t>(rate >> shift));
  body.insert(body.end(),
              {bits, channels, static_cast<uint8_t>(format), static_cast<uint8_t>(format >> 8), 0, 0, 0, 0});
  body.insert(body.end(), samples.begin(), samples.end());
  return body;
}

// Flipping the top bit turns an unsigned sample into the signed high byte, and the low byte comes
// first: 80h, the middle, becomes 55 00 and E4h becomes 55 64. The constant low byte carries no
// tone, so the pitch is right only if the high bytes are played.
std::vector<uint8_t> Signed16(const std::vector<uint8_t>& unsigned8) {
  std::vector<uint8_t> samples;
  for (const uint8_t sample : unsigned8)
    samples.insert(samples.end(), {0x55, static_cast<uint8_t>(sample ^ 0x80)});
  return samples;
}

// Each sample goes to left and right alike. The bytes double while the frames do not, so a stereo
// file taken for mono would last twice as long.
std::vector<uint8_t> Doubled(const std::vector<uint8_t>& mono) {
  std::vector<uint8_t> stereo;
  for (const uint8_t sample : mono) stereo.insert(stereo.end(), {sample, sample});
  return stereo;
}

TEST(VocCmfPlayerTest, EveryBlockTypeKeepsItsPlaceInTime) {
  const std::vector<uint8_t> half_second = VocFile::Tone(1000, Rate11k, 5494);
  // The tone is cut in the middle, at 2747 of 5494 frames, so the sine runs on without a jump when
  // block 2 follows block 1 directly.
  std::vector<uint8_t> more{half_second.begin() + 2747, half_second.end()};
  std::vector<uint8_t> first_half{half_second.begin(), half_second.begin() + 2747};
  // A silence block stores its length less one: 1575h is 5493, for 5494 frames, and 0.5 + 0.5 +
  // 0.5 s make 1.5. The loop's count of 1 is the number of repeats, so half a second plays twice.
  // Block 8 overrides the time constant of the sound after it, whose 0 would mean only 3906 bytes
  // a second.
  const struct {
    const char* What;
    std::vector<uint8_t> File;
    double Seconds;
  } cases[] = {
      {"silence, marker and text between two sounds",
       VocFile()
           .Sound(TimeConstant11k, half_second)
           .Block(3, Bytes({0x75, 0x15, TimeConstant11k}))  // 5494 frames
           .Block(4, Bytes({1, 0}))
           .Block(5, Bytes({'h', 'i', 0}))
           .Sound(TimeConstant11k, half_second)
           .End(),
       1.5},
      {"a continuation", VocFile().Sound(TimeConstant11k, first_half).Block(2, more).End(), 0.5},
      {"a loop played twice",
       VocFile().Block(6, Bytes({1, 0})).Sound(TimeConstant11k, half_second).Block(7, {}).End(), 1.0},
      {"16-bit in block 9",
       VocFile().Block(9, NewSound(22050, 16, 1, 4, Signed16(VocFile::Tone(1000, 22050, 22050)))).End(), 1.0},
      {"8-bit stereo in block 9",
       VocFile().Block(9, NewSound(11025, 8, 2, 0, Doubled(VocFile::Tone(1000, 11025, 11025)))).End(), 1.0},
      // 65536 - 256,000,000 / (2 * 11025) = 53926
      {"stereo set by block 8",
       VocFile()
           .Block(8, Bytes({0xA6, 0xD2, 0, 1}))
           .Sound(0, Doubled(VocFile::Tone(1000, 11025, 11025)))
           .End(),
       1.0},
  };
  for (const auto& c : cases) {
    Session run;
    run.Dir.Write("CASE.VOC", c.File);
    run.Play("D:\\CASE.VOC");
    // Silence between two sounds counts towards the length, which runs from the first loud sample
    // to the last. The pitch window ends at 0.45 s because every case sounds for its first half
    // second.
    const Heard heard = run.Sound();
    EXPECT_NEAR(heard.SoundingSeconds(), c.Seconds, 0.02) << c.What;
    // A time constant sets the rate of 22 kHz only to within 1%.
    EXPECT_NEAR(heard.Pitch(0.05, 0.45), 1000, 10) << c.What;
    EXPECT_FALSE(run.Marker()) << c.What;
  }
}

// A triangle in ADPCM: from the reference, codes that move the level by the same amount each sample
// and keep the smallest step, up for one half of the period and down for the other.
struct Triangle {
  // Code is the packing byte of block 1, and Reference is the unpacked level that its data starts
  // with. SamplesPerHalf must be BytesPerHalf times the samples in a byte: 10 * 2, 10 * 3 and 20 *
  // 4.
  const char* Packing;
  uint8_t Code;
  uint8_t Reference;
  uint8_t Up;
  uint8_t Down;
  int BytesPerHalf;
  int SamplesPerHalf;
};
// The levels swing evenly around 128, the middle of the unsigned range, as in 88 to 168. Without
// that the wave would not cross zero regularly and the pitch could not be measured.
constexpr Triangle Triangles[] = {
    {"4-bit", 1, 88, 0x44, 0xCC, 10, 20},    // +4 and -4: 88 to 168
    {"2.6-bit", 2, 98, 0x49, 0xDB, 10, 30},  // +2 three times: 98 to 158
    {"2-bit", 3, 88, 0x44, 0xEE, 20, 80},    // +1 and +1 from the step that the first raises: 88 to 168
};

TEST(VocCmfPlayerTest, PlaysEachAdpcmPackingAtItsPitchAndLength) {
  for (const Triangle& t : Triangles) {
    std::vector<uint8_t> codes{t.Reference};
    // Cutting to whole periods brings the level back to the reference at the end. For 4-bit data
    // 10989 / 40 gives 274 periods, and the expected length is 274 * 40 / 10989 = 0.997 s; the
    // rate counts unpacked samples, not bytes.
    const int periods = static_cast<int>(Rate11k / (2 * t.SamplesPerHalf));  // about a second
    for (int p = 0; p < periods; ++p) {
      codes.insert(codes.end(), t.BytesPerHalf, t.Up);
      codes.insert(codes.end(), t.BytesPerHalf, t.Down);
    }
    Session run;
    run.Dir.Write("PACKED.VOC", VocFile().Sound(TimeConstant11k, codes, t.Code).End());
    run.Play("D:\\PACKED.VOC");
    const Heard heard = run.Sound();
    EXPECT_NEAR(heard.SoundingSeconds(), periods * 2.0 * t.SamplesPerHalf / Rate11k, 0.02) << t.Packing;
    EXPECT_NEAR(heard.Pitch(0.1, 0.9), Rate11k / (2 * t.SamplesPerHalf), 1) << t.Packing;
    EXPECT_FALSE(run.Marker()) << t.Packing;
  }
}

TEST(VocCmfPlayerTest, FailuresLeaveTheMarkerAndExitWithZero) {
  const std::vector<uint8_t> tone = VocFile::Tone(1000, 8000, 8000);
  const auto block9 = [&](uint8_t bits, uint16_t format) {
    return VocFile().Block(9, NewSound(8000, bits, 1, format, tone)).End();
  };
  // In the case of A-law after a good sound, silence is still expected, so the player has to
  // refuse the whole file before its first block is heard. The case without a card plays a good
  // file, which leaves the card as the only cause.
  const struct {
    const char* What;
    const char* Tail;
    SoundCard Card;
    std::vector<uint8_t> File;
  } cases[] = {
      {"not a voice file", "D:\\TEXT.VOC", SoundCard::SbPro, {}},
      {"no card", "D:\\TONE.VOC", SoundCard::None, {}},
      {"a missing file", "D:\\GONE.VOC", SoundCard::SbPro, {}},
      {"A-law", "D:\\CODEC.VOC", SoundCard::SbPro, block9(8, 6)},
      {"mu-law", "D:\\CODEC.VOC", SoundCard::SbPro, block9(8, 7)},
      {"16-bit ADPCM", "D:\\CODEC.VOC", SoundCard::SbPro, block9(4, 0x200)},
      {"A-law after a sound that plays", "D:\\CODEC.VOC", SoundCard::SbPro,
       VocFile().Sound(TimeConstant11k, tone).Block(9, NewSound(8000, 8, 1, 6, tone)).End()},
      {"an unknown packing in block 1", "D:\\CODEC.VOC", SoundCard::SbPro,
       VocFile().Sound(TimeConstant11k, tone, 4).End()},
  };
  for (const auto& c : cases) {
    Session run;
    run.Dir.Write("TEXT.VOC", "Not a voice file at all, only text.");
    run.Dir.Write("TONE.VOC", VocFile().Sound(TimeConstant11k, VocFile::Tone(1000, Rate11k, 1000)).End());
    run.Dir.Write("CODEC.VOC", c.File);
    // The exit code is 0 even on failure, so a caller can tell only by the marker, an empty file
    // whose presence is the whole message.
    EXPECT_EQ(run.Play(c.Tail, c.Card), 0) << c.What;
    EXPECT_TRUE(run.Marker()) << c.What;
    EXPECT_EQ(run.Dir.Read("EXTERROR.TMP"), "") << c.What;
    EXPECT_EQ(run.Sound().SoundingSeconds(), 0) << c.What;
  }
}

TEST(VocCmfPlayerTest, AnotherTypeOrADotInADirectoryPlaysNothingAndIsNoFailure) {
  // TONE.WAV holds good voice data and is still passed over, so the name decides and not the
  // content. No file TONE.VOC is written here, yet no marker appears for the name with the space:
  // the type is settled before a missing file can count as a failure.
  for (const char* tail : {"D:\\TONE.WAV", "D:\\OLD.DIR\\TONE", "D:\\TONE.VOC "}) {
    Session run;
    std::filesystem::create_directory(run.Dir / "OLD.DIR");
    run.Dir.Write("OLD.DIR/TONE", VocFile().Sound(TimeConstant11k, VocFile::Tone(1000, Rate11k, 5000)).End());
    run.Dir.Write("TONE.WAV", VocFile().Sound(TimeConstant11k, VocFile::Tone(1000, Rate11k, 5000)).End());
    EXPECT_EQ(run.Play(tail), 0) << tail;
    EXPECT_FALSE(run.Marker()) << tail;
    EXPECT_EQ(run.Sound().SoundingSeconds(), 0) << tail;
  }
}

TEST(VocCmfPlayerTest, EscStopsTheVoice) {
  Session run;
  run.Dir.Write("LONG.VOC", VocFile().Sound(TimeConstant11k, VocFile::Tone(1000, Rate11k, 5 * 10989)).End());
  // The key waits before playing starts, so the five-second voice must end almost at once, and
  // ending it this way is not a failure.
  run.Host.Terminal.Type("\x1B");
  run.Play("D:\\LONG.VOC");
  EXPECT_LT(run.Sound().SoundingSeconds(), 0.2);
  EXPECT_FALSE(run.Marker());
}

TEST(VocCmfPlayerTest, PPausesTheVoiceAndPAgainGoesOn) {
  Session run;
  run.Dir.Write("TONE.VOC", VocFile().Sound(TimeConstant11k, VocFile::Tone(1000, Rate11k, 10989)).End());
  // One small and one capital letter show that both cases of the key work.
  run.Host.Terminal.Type("pP");
  // The first P at 0.3 s, the second at 0.8 s of machine time.
  run.Host.Terminal.Ready = [&] {
    // Input shrinks as keys are read: while both are left the first is held back until 0.3 s, and
    // once it is gone the other waits until 0.8 s.
    const double seconds = std::chrono::duration<double>(run.Pc.Now()).count();
    return seconds >= (run.Host.Terminal.Input.size() == 2 ? 0.3 : 0.8);
  };
  run.Play("D:\\TONE.VOC");
  const Heard heard = run.Sound();
  EXPECT_GT(heard.Rms(0.1, 0.25), 3000);
  // The converter holds its last level while the DSP is paused, and that level settles slowly: no tone
  // is left, only a drift far below hearing.
  EXPECT_LT(heard.Rms(0.4, 0.75, true), 300) << "paused";
  // The windows keep clear of both key presses: 0.4 to 0.75 s lies inside the pause and 0.9 to 1.4
  // s after it. One second of tone and half a second of pause make the 1.5 s below.
  EXPECT_NEAR(heard.Pitch(0.9, 1.4), 1000, 3);
  EXPECT_NEAR(heard.SoundingSeconds(), 1.5, 0.05) << "the voice waited while it was paused";
}

// A machine with a sound card but without the player, so the card access can be called directly.
struct Card : test::DosOnTempDir {
  explicit Card(SoundCard card) : Sound(Pc, Host.Sound, card) {}
  SoundSystem Sound;
  vocfm::SbAccess Access{Pc, {{0x0050, 0}, {0x0050, 2}}, {}};
};

TEST(SbAccessTest, TheCardCheckFindsDspAndFmQuicklyAndMeasuresTheDelays) {
  const struct {
    SoundCard Kind;
    uint16_t Result;
  } cases[] = {{SoundCard::SbPro, 6}, {SoundCard::Sb, 6}, {SoundCard::Sb16, 6}, {SoundCard::None, 0}};
  for (const auto& c : cases) {
    Card card(c.Kind);
    // Time is taken from the emulated machine's clock, so the limit of 100 ms does not depend on
    // the speed of the host.
    const Clocks start = card.Pc.Now();
    EXPECT_EQ(card.Access.CheckSbCard(), c.Result);
    EXPECT_LT(card.Pc.Now() - start, ToClocks(std::chrono::milliseconds(100)));
    if (c.Result == 6) {
      // The delay is a number of loop passes: dividing by the passes per clock and the clocks per
      // second gives seconds. Starting with 1e6 keeps the sum in floating point, so no division
      // drops its fraction. The data delay is seven times as long, about 361 us.
      const double index_us =
          1e6 * card.Access.IndexDelay() / vocfm::SbAccess::PassesPerClock / ClocksPerSecond;
      EXPECT_NEAR(index_us, 51.6, 2);
      EXPECT_EQ(card.Access.DataDelay(), 7 * card.Access.IndexDelay());
      EXPECT_EQ(card.Access.ScanSbInterrupt(), 7);
    }
  }
}

}  // namespace
}  // namespace sonvexa
