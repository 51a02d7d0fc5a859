/*
 * Builds small MOD files in memory, loads them into a SoundKit, and judges the kit by the state it
 * reports and by the samples it renders. Playing needs a fixed order: set up the sound system,
 * start the output, load the module, open its channels, start the player. Song and timer routines
 * move on as audio is rendered, so the tests render a stretch to let time pass. Other tests cover
 * card detection, exit routines and small text helpers.
 */
#include "platform/kit/sound_kit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/support/tiny_mod.h"

namespace sonvexa::kit {
namespace {

using sonvexa::testing::TinyMod;
using sonvexa::testing::TinyModOptions;
using sonvexa::testing::TinyPatternsAt;
using sonvexa::testing::TinySampleLength;

constexpr uint16_t Rate = 22000;

// Two positions of four rows at speed 3: notes on channels 1 and 2 at the start, a break on row 3.
TinyModOptions ShortSong() { return {.Orders = {0, 0}, .Speed = 3, .NoteChannels = 2, .BreakRow = 3}; }

// A kit that already plays a module. The order of the members matters: Kit is built on Exits, and
// Module, declared last, is destroyed first, while the kit that must free it still exists.
struct Played {
  ExitChain Exits;
  SoundKit Kit{Exits, "sbpro"};
  std::vector<uint8_t> File;
  // The deleter holds the address of this object, so a Played has to stay where it was built.
  std::unique_ptr<KitModule, std::function<void(KitModule*)>> Module;

  // With play_options 1 the song loops, with 0 it stops at its end.
  explicit Played(TinyModOptions options = ShortSong(), uint16_t play_options = 1, uint16_t load_options = 0)
      : File(TinyMod(options)) {
    EXPECT_EQ(Kit.SoundSystemInit(nullptr, Rate, 2048, 0), init_result::Ok);
    Kit.MixerStartOutput();
    Module = {Kit.ModuleLoad(File, load_options), [this](KitModule* module) { Kit.ModuleFree(module); }};
    EXPECT_NE(Module, nullptr);
    EXPECT_EQ(Kit.MixerOpenChannels(Module->Record.ChannelCount, 1, nullptr), 0);
    EXPECT_EQ(Kit.PlayerStart(Module.get(), play_options), 0);
  }

  // The largest sample magnitude over `ms` of output.
  int Peak(int ms) {
    // Two values per frame, left and right: 50 ms are 1,100 frames or 2,200 values.
    std::vector<int16_t> frames(static_cast<size_t>(Rate) * ms / 1000 * 2);
    // Rendering moves the song on by `ms`, so tests also call Peak just to let time pass and
    // ignore its result.
    Kit.Render(frames);
    int peak = 0;
    // Taken as int because the magnitude of -32768 does not fit an int16_t.
    for (const int16_t sample : frames) peak = std::max(peak, std::abs(static_cast<int>(sample)));
    return peak;
  }
};

TEST(SoundKit, LoadsTheRecordsOfAMod) {
  ExitChain exits;
  SoundKit kit(exits, "sbpro");
  const std::vector<uint8_t> file = TinyMod(ShortSong());
  KitModule* module = kit.ModuleLoad(file, 0);
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(kit.ModuleLoadError, load_result::Ok);
  const ModuleRecord& record = module->Record;
  EXPECT_EQ(record.Type, module_type::ProTracker);
  EXPECT_EQ(ModuleTypeName(record.Type), "NoiseTracker/ProTracker");
  EXPECT_EQ(record.NameText(), "tiny tune");
  EXPECT_EQ(record.ChannelCount, 4);
  EXPECT_EQ(record.PositionCount, 2);
  EXPECT_EQ(record.InstrumentCount, 31);
  // The unary plus gives the macro a value, where it would otherwise bind a reference to the field
  // itself.
  EXPECT_NE(+record.InstrumentTable, 0U);
  // Negative pans lie left, positive ones right.
  EXPECT_LT(record.ChannelPans[0], 0);
  EXPECT_GT(record.ChannelPans[1], 0);
  EXPECT_GE(+record.Size, 32U);

  const InstrumentRecord& square = module->Instruments[0];
  EXPECT_EQ(square.NameText(), "instrument 1");
  EXPECT_NE(+square.SampleHandle, 0U);
  EXPECT_EQ(+square.Length, 32U);
  EXPECT_EQ(square.Volume, 64);
  EXPECT_EQ(square.LoopEnd - square.LoopStart, 32U);
  ASSERT_EQ(module->SampleData(0).size(), 32U);
  EXPECT_EQ(module->SampleData(0)[0], static_cast<int8_t>(sonvexa::testing::TinySampleByte(1, 0)));
  EXPECT_EQ(module->SampleData(0)[31], static_cast<int8_t>(sonvexa::testing::TinySampleByte(1, 31)));
  // An instrument without sample data keeps its record among the 31, but has handle 0 and an empty
  // span. An index past the table, such as 99, gives an empty span as well.
  EXPECT_EQ(+module->Instruments[1].SampleHandle, 0U);
  EXPECT_TRUE(module->SampleData(1).empty());
  EXPECT_TRUE(module->SampleData(99).empty());
  kit.ModuleFree(module);
}

TEST(SoundKit, RefusesWhatItCannotRead) {
  ExitChain exits;
  SoundKit kit(exits, "sbpro");
  const std::vector<uint8_t> mod = TinyMod(ShortSong());
  std::vector<uint8_t> not_a_module(4096, 0x41);
  // In a MOD the patterns begin at byte 1084, so 1,200 bytes end 116 bytes into the first one.
  std::vector<uint8_t> cut(mod.begin(), mod.begin() + 1200);
  // An order entry past the song's end still names a pattern, which the file must hold.
  std::vector<uint8_t> missing_pattern = mod;
  // The order table starts at 952, after the title (20 bytes), 31 instrument records of 30 bytes
  // and 2 single bytes. Entry 100 lies far past the two positions that the song plays.
  missing_pattern[952 + 100] = 200;
  std::vector<uint8_t> s3m_tag(256, 0);
  // An S3M file carries this tag at offset 44.
  std::copy_n("SCRM", 4, s3m_tag.begin() + 44);
  struct Case {
    const char* What;
    std::vector<uint8_t> File;
    bool AmfOnly;
    int16_t Error;
  };
  // UnknownFormat means that no accepted format recognised the file, Unreadable that one did but
  // could not load it. The bare S3M tag is therefore Unreadable, while a good MOD is UnknownFormat
  // to the loader that takes AMF alone.
  const std::vector<Case> cases{
      {"empty", {}, false, load_result::UnknownFormat},
      {"text", not_a_module, false, load_result::UnknownFormat},
      {"a MOD where AMF alone is taken", mod, true, load_result::UnknownFormat},
      {"an S3M tag on nothing", s3m_tag, false, load_result::Unreadable},
      {"a MOD cut in its pattern", cut, false, load_result::Unreadable},
      {"a MOD without a pattern that its orders name", missing_pattern, false, load_result::Unreadable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    KitModule* module = c.AmfOnly ? kit.ModuleLoadAmf(c.File, 0) : kit.ModuleLoad(c.File, 0);
    EXPECT_EQ(module, nullptr);
    EXPECT_EQ(kit.ModuleLoadError, c.Error);
  }
}

// A file that ends inside its samples: instrument 2 claims 64 KB with a loop, and a note of it carries
// the invert-loop command EFF. The library keeps the length of a sample whose data it could not read,
// and a sample that long makes it play the file with the invert loop.
TEST(SoundKit, PlaysAFileCutShortInsideItsSamples) {
  TinyModOptions options = ShortSong();
  options.SampledInstruments = 2;
  std::vector<uint8_t> file = TinyMod(options);
  // Instrument 2's record follows the title of 20 bytes and one record of 30. Within it, bytes 22
  // and 23 hold the length, 26 and 27 the loop start, 28 and 29 the loop length, high byte first
  // and in words of two bytes.
  uint8_t* second = &file[20 + 30];
  second[22] = 0x80;  // 32,768 words
  second[23] = 0x00;
  second[26] = 0x00;  // a loop from word 16 over 1,024 words
  second[27] = 0x10;
  second[28] = 0x04;
  second[29] = 0x00;
  // The period 0x1AC is 428, which is C-2. The instrument number is split over the high halves of
  // bytes 0 and 2, here 0 and 2.
  const uint8_t note[] = {0x01, 0xAC, 0x2E, 0xFF};  // C-2 of instrument 2, EFF
  // A row is 4 channels of 4 bytes, so 16 bytes in is channel 1 of the second row.
  std::copy(std::begin(note), std::end(note), file.begin() + static_cast<ptrdiff_t>(TinyPatternsAt + 4 * 4));
  // Removes the last sample, that of instrument 2, and leaves instrument 1 its data.
  file.resize(file.size() - TinySampleLength);

  ExitChain exits;
  SoundKit kit(exits, "sbpro");
  ASSERT_EQ(kit.SoundSystemInit(nullptr, Rate, 2048, 0), init_result::Ok);
  kit.MixerStartOutput();
  KitModule* module = kit.ModuleLoad(file, 0);
  ASSERT_NE(module, nullptr);
  // The kit reports the data it really has, not the 64 KB that the file claims.
  EXPECT_EQ(static_cast<uint32_t>(module->Instruments[1].Length), 0U);
  kit.MixerOpenChannels(module->Record.ChannelCount, 1, nullptr);
  ASSERT_EQ(kit.PlayerStart(module, 1), 0);
  std::vector<int16_t> frames(static_cast<size_t>(Rate) / 2 * 2);
  kit.Render(frames);
  EXPECT_TRUE(std::ranges::any_of(frames, [](int16_t sample) { return sample != 0; }));
  kit.ModuleFree(module);
}

TEST(SoundKit, PlaysAndFollowsMuteVolumeAndPause) {
  Played played;
  EXPECT_GT(played.Peak(50), 1000);
  EXPECT_EQ(played.Kit.PlayerState(), player_state::Playing);

  played.Kit.MixerSetMasterVolume(0);
  played.Peak(20);  // the frame already rendered may still be heard
  EXPECT_EQ(played.Peak(50), 0);
  played.Kit.MixerSetMasterVolume(64);
  EXPECT_GT(played.Peak(50), 1000);

  for (int c = 0; c < 4; ++c) played.Kit.PlayerMuteChannel(c);
  // Must be ignored without disturbing the four real channels.
  played.Kit.PlayerMuteChannel(4);  // a channel the module lacks
  EXPECT_EQ(played.Kit.PlayerChannelState(0) & ChannelMuted, ChannelMuted);
  played.Peak(20);
  EXPECT_EQ(played.Peak(50), 0);
  played.Kit.PlayerUnmuteChannel(0);
  EXPECT_EQ(played.Kit.PlayerChannelState(0), 0);
  EXPECT_GT(played.Peak(50), 1000);

  played.Kit.PlayerPause();
  // Paused is a flag beside Playing, so a comparison with Playing alone fails during a pause.
  EXPECT_EQ(played.Kit.PlayerState(), player_state::Playing | player_state::Paused);
  // No stretch is thrown away first, unlike after the volume and mute changes: a pause must
  // silence the very next render.
  EXPECT_EQ(played.Peak(50), 0);
  played.Kit.PlayerResume();
  EXPECT_GT(played.Peak(50), 1000);
}

// The square wave of channel 1, alone on the left, played at about 8.4 kHz into 22 kHz: interpolated,
// every edge passes through values between the two levels; in low quality only the two levels are heard.
TEST(SoundKit, LowQualityPlaysTheSamplesWithoutInterpolation) {
  for (const uint16_t option : {0, 1}) {
    SCOPED_TRACE(option);
    TinyModOptions whole = ShortSong();
    // Without the break a position lasts 64 rows of 3 ticks of 20 ms, 3.84 s instead of 0.24 s,
    // well beyond the 200 ms rendered here.
    whole.BreakRow.reset();
    Played played(whole, 1, option);
    played.Peak(100);  // past the note's start
    std::vector<int16_t> frames(Rate / 10 * 2);
    played.Kit.Render(frames);
    std::set<int16_t> levels;
    // Even indices are the left side, where channel 1 plays alone; the right side would mix in
    // channel 2.
    for (size_t n = 0; n < frames.size(); n += 2) levels.insert(frames[n]);
    if (option == LowQuality) {
      EXPECT_EQ(levels.size(), 2U);
    } else {
      EXPECT_GT(levels.size(), 10U);
    }
  }
}

TEST(SoundKit, PositionStepsAreSeenAtOnceAlsoWhilePaused) {
  TinyModOptions three = ShortSong();
  three.Orders = {0, 0, 0};
  Played played(three);
  played.Peak(10);
  EXPECT_EQ(played.Kit.PlayerPosition(), 0);
  played.Kit.PlayerPause();
  // Nothing is rendered between a step and the look at the position, so the step itself has to
  // update what PlayerPosition reports.
  played.Kit.PlayerStepPosition(+1);
  EXPECT_EQ(played.Kit.PlayerPosition(), 1);
  played.Kit.PlayerStepPosition(+1);
  EXPECT_EQ(played.Kit.PlayerPosition(), 2);
  played.Kit.PlayerStepPosition(-1);
  EXPECT_EQ(played.Kit.PlayerPosition(), 1);
  played.Kit.PlayerResume();
  played.Peak(10);
  // Resuming must go on from the position stepped to, not from the one where the pause began.
  EXPECT_EQ(played.Kit.PlayerPosition(), 1);
}

TEST(SoundKit, StopsAtTheEndOrLoops) {
  // Two positions of four rows at speed 3 and 125 BPM last 0.48 s.
  Played once(ShortSong(), 0);
  // A tick at 125 BPM is 2.5 / 125 s, or 20 ms, so 2 positions of 4 rows of 3 ticks make 480 ms.
  // One second is past the end here, and in the looped case below past the second round.
  once.Peak(1000);
  EXPECT_EQ(once.Kit.PlayerState(), 0);
  EXPECT_EQ(once.Peak(50), 0);

  Played looped(ShortSong(), 1);
  looped.Peak(1000);
  EXPECT_EQ(looped.Kit.PlayerState(), player_state::Playing);
  EXPECT_GT(looped.Peak(50), 1000);
}

// Rows of about 10 ms (speed 1 at 255 BPM), looked at after 1.3 s: the song has passed the last row of
// its second position and plays its first again.
TEST(SoundKit, RemembersTheRowsPlayedSinceTheLastLook) {
  Played played({.Orders = {0, 0}, .Speed = 1, .Tempo = 255, .NoteRows = {0}});
  // A tick is 2.5 / 255 s, about 9.8 ms, and 128 rows take about 1,255 ms. At 1,300 ms the song is
  // some four rows into its first position again.
  played.Peak(1300);
  EXPECT_EQ(played.Kit.PlayerPosition(), 0);
  EXPECT_LT(played.Kit.PlayerRow(), 63);
  EXPECT_TRUE(played.Kit.PlayerReachedRow(1, 63));
  EXPECT_FALSE(played.Kit.PlayerReachedRow(1, 63)) << "a look forgets what it has seen";
  EXPECT_TRUE(played.Kit.PlayerReachedRow(0, played.Kit.PlayerRow())) << "the row that plays now counts";
  EXPECT_FALSE(played.Kit.PlayerReachedRow(2, 0)) << "no such position";
  EXPECT_FALSE(played.Kit.PlayerReachedRow(-1, 0));
  // Stepping to a position plays none of its rows.
  played.Kit.PlayerStepPosition(+1);
  EXPECT_FALSE(played.Kit.PlayerReachedRow(1, 63));
}

TEST(SoundKit, SetsSpeedAndTempo) {
  TinyModOptions whole = ShortSong();
  whole.BreakRow.reset();
  Played played(whole);
  played.Peak(10);
  // The tempo is in the high byte and the speed in the low one: 125 * 256 + 3 = 32,003.
  EXPECT_EQ(played.Kit.PlayerSpeedTempo(), 125 << 8 | 3);
  played.Kit.PlayerSetSpeedTempo(150 << 8 | 5);
  // Read before anything is rendered, so the new values must show at once.
  EXPECT_EQ(played.Kit.PlayerSpeedTempo(), 150 << 8 | 5);
  played.Peak(200);  // what the player reports after rendering comes from the library
  EXPECT_EQ(played.Kit.PlayerSpeedTempo(), 150 << 8 | 5);
  played.Kit.PlayerSetSpeedTempo(9);  // the tempo byte 0 keeps the tempo
  played.Peak(200);
  EXPECT_EQ(played.Kit.PlayerSpeedTempo(), 150 << 8 | 9);
}

TEST(SoundKit, SnapshotsAndPans) {
  TinyModOptions whole = ShortSong();
  whole.BreakRow.reset();
  Played played(whole);
  played.Peak(30);
  const ChannelSnapshot first = played.Kit.PlayerChannelSnapshot(0);
  EXPECT_NE(first.Note, 0);
  // Instruments count from 0 here, so this is the file's instrument 1.
  EXPECT_EQ(first.Instrument, 0);
  EXPECT_EQ(first.Volume, 64);
  // The 30 ms rendered are more than one tick of 20 ms, so the count has left 0.
  EXPECT_GT(+first.TicksSinceNote, 0);
  EXPECT_EQ(first.Pan, -63);
  EXPECT_EQ(played.Kit.MixerChannelVolume(0), 64);
  // Only the first two channels have notes.
  EXPECT_EQ(played.Kit.MixerChannelVolume(3), 0);
  EXPECT_EQ(played.Kit.PlayerChannelSnapshot(9).Volume, 0);  // no such channel

  // Channel 1 hard left alone: moved hard right, the left side falls silent.
  played.Kit.PlayerMuteChannel(1);
  played.Kit.PlayerSetChannelPan(0, 63);
  EXPECT_EQ(played.Kit.PlayerChannelSnapshot(0).Pan, 63);
  std::vector<int16_t> frames(Rate / 5 * 2);
  played.Kit.Render(frames);
  // The second render overwrites the first, which may still hold sound from before the pan change;
  // only the settled 200 ms are measured.
  played.Kit.Render(frames);
  int left = 0;
  int right = 0;
  for (size_t n = 0; n < frames.size(); n += 2) {
    left = std::max(left, std::abs(static_cast<int>(frames[n])));
    right = std::max(right, std::abs(static_cast<int>(frames[n + 1])));
  }
  EXPECT_GT(right, 1000);
  // Leaves room for a small remainder: with a right peak of 8,000 the left one must stay below
  // 1,000.
  EXPECT_LT(left, right / 8);
}

TEST(SoundKit, TimerRoutinesRunAtTheirRate) {
  Played played;
  int calls = 0;
  // The period counts ticks of the PC timer's clock of 1,193,182 Hz: divided by 29,829 that is 40
  // calls a second, which the second rendered below must give exactly.
  const int handle = played.Kit.TimerAddRoutine([&] { ++calls; }, 29829);
  EXPECT_NE(handle, 0);
  played.Peak(1000);
  EXPECT_EQ(calls, 40);
  // The handle is the only way back to the routine, and after this the count must stand still
  // although rendering goes on.
  played.Kit.TimerRemoveRoutine(handle);
  played.Peak(1000);
  EXPECT_EQ(calls, 40);
}

TEST(SoundKit, ProbesFindTheMachinesCard) {
  struct Case {
    const char* Setting;
    CardId Found;
    const char* Name;
  };
  const std::vector<Case> cases{
      {"", SoundBlasterPro, "Sound Blaster Pro"},
      {"sbpro", SoundBlasterPro, "Sound Blaster Pro"},
      {"sb", SoundBlaster, "Sound Blaster"},
      {"sb16", SoundBlaster16, "Sound Blaster 16"},
      {"pas16", ProAudioSpectrum16, "Pro Audio Spectrum 16"},
      {"aria", Aria, "Aria Sound Card"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Setting);
    ExitChain exits;
    const SoundKit kit(exits, c.Setting);
    SoundCardRecord card;
    // A probe returns 0 when it finds its card, so the chain stops at the first success and `card`
    // keeps what that probe wrote. The order counts: a later probe would write over the record.
    const int found = kit.ProbeAria(card) == 0 || kit.ProbePas(card) == 0 ||
                      kit.ProbeSoundBlaster16(card) == 0 || kit.ProbeSoundBlasterPro(card) == 0 ||
                      kit.ProbeSoundBlaster(card) == 0;
    EXPECT_TRUE(found);
    EXPECT_EQ(card.Id, c.Found);
    EXPECT_EQ(card.NameText(), c.Name);
    EXPECT_EQ(+card.Port, 0x220);
    EXPECT_EQ(card.Irq, 7);
    EXPECT_EQ(card.Dma, 1);
  }
  ExitChain exits;
  const SoundKit none(exits, "none");
  SoundCardRecord card;
  EXPECT_NE(none.ProbeSoundBlaster(card), 0);
  EXPECT_EQ(card.Id, SoundBlaster);  // the template stays
  EXPECT_EQ(+card.Port, 0);
}

TEST(SoundKit, SetUpTakesTheCardItIsGiven) {
  ExitChain exits;
  SoundKit kit(exits, "sbpro");
  SoundCardRecord asked;
  asked.Id = SoundBlaster16;
  asked.Port = 0xFFFF;
  // The Id in the record wins over the kit's "sbpro" setting, while the port 0xFFFF is replaced by
  // the real one. A rate and a buffer size of 0 are raised to the lowest values allowed.
  EXPECT_EQ(kit.SoundSystemInit(&asked, 0, 0, 0), init_result::Ok);
  EXPECT_EQ(kit.Card().Id, SoundBlaster16);
  EXPECT_EQ(kit.Card().NameText(), "Sound Blaster 16");
  EXPECT_EQ(+kit.Card().Version, 0x0405);
  EXPECT_EQ(+kit.Card().Port, 0x220);
  EXPECT_EQ(kit.MixerMixRate(), 4000);  // the lowest
  EXPECT_EQ(kit.BufferSize(), MinBufferSize);

  SoundCardRecord no_id;
  // A record without an Id is refused, even though this kit has a card.
  EXPECT_EQ(kit.SoundSystemInit(&no_id, Rate, 2048, 0), init_result::NoCard);
  SoundKit silent(exits, "none");
  // Asking for a card by its Id does not help where the machine has none.
  EXPECT_EQ(silent.SoundSystemInit(&asked, Rate, 2048, 0), init_result::NoCard);
  EXPECT_FALSE(silent.Ready());
}

TEST(SoundKit, ExitRoutinesJoinTheExitChain) {
  ExitChain exits;
  SoundKit kit(exits, "sbpro");
  std::string order;
  // The chain hands out the routine added last first, so P, M, T run as T, M, P. The loop ends
  // when TakeLast returns an empty procedure.
  kit.RegisterExitRoutine([&] { order += "P"; });
  kit.RegisterExitRoutine([&] { order += "M"; });
  kit.RegisterExitRoutine([&] { order += "T"; });
  while (const ExitChain::Procedure procedure = exits.TakeLast()) procedure();
  EXPECT_EQ(order, "TMP");

  // A kit that is gone has closed itself; its routines do not run.
  auto gone = std::make_unique<SoundKit>(exits, "sbpro");
  gone->RegisterExitRoutine([&] { order += "X"; });
  // Destroyed before the chain is run, so a routine left behind would add an X to the text.
  gone.reset();
  while (const ExitChain::Procedure procedure = exits.TakeLast()) procedure();
  EXPECT_EQ(order, "TMP");
}

TEST(SoundKit, Texts) {
  EXPECT_EQ(NoteText(0), "C-0");
  // Notes count semitones from C-0, twelve to an octave: 49 is 4 * 12 + 1, the second note of
  // octave 4, and 119 is 9 * 12 + 11.
  EXPECT_EQ(NoteText(49), "C#4");
  EXPECT_EQ(NoteText(119), "B-9");
  EXPECT_EQ(ModuleTypeName(21), "Triton FastTracker");
  EXPECT_EQ(ModuleTypeName(7), "Unknown");
  std::vector<uint8_t> bytes{0x00, 0x7F, 0x80, 0xFF};
  // Works in place and flips the top bit of each byte, which turns signed samples into unsigned
  // ones and back: 0x7F becomes 0xFF, 0x80 becomes 0x00.
  MixerFlipSampleSign(bytes);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0x80, 0xFF, 0x00, 0x7F}));
}

}  // namespace
}  // namespace sonvexa::kit
