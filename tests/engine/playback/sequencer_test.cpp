/*
 * Plays small songs, built in memory, through the sequencer and compares rows, periods, voice
 * settings and mixed words with figures worked out by hand. A test makes patterns, samples and
 * cells, then Start stores the cells as tracks and begins play, which mixes three buffers at once.
 * From there PlayBuffer stands in for the device: it takes one buffer, and its tick mixes a new
 * one. The sequencer's state is therefore ahead of the sound: after n buffers played, n + 3 have
 * been mixed. Most expected row numbers follow from that offset.
 */
#include "engine/playback/sequencer.h"

#include <gmock/gmock.h>

#include <map>
#include <random>
#include <vector>

#include "platform/pc/bios_data.h"
#include "tests/support/fake_host.h"

namespace sonvexa {
namespace {

using testing::ElementsAre;

// Counts what is taken and given back, so that a test sees every allocation.
class CountingResource final : public std::pmr::memory_resource {
 public:
  int Allocations = 0;
  size_t InUse = 0;

 private:
  void* do_allocate(size_t bytes, size_t alignment) override {
    ++Allocations;
    InUse += bytes;
    return std::pmr::new_delete_resource()->allocate(bytes, alignment);
  }
  void do_deallocate(void* p, size_t bytes, size_t alignment) override {
    InUse -= bytes;
    std::pmr::new_delete_resource()->deallocate(p, bytes, alignment);
  }
  // Memory may only go back to an equal resource, and the byte count is right only if that is this
  // very object.
  bool do_is_equal(const memory_resource& other) const noexcept override { return this == &other; }
};

NoteCell Note(uint8_t instrument, uint16_t period, uint8_t effect = 0, uint8_t param = 0) {
  return {.Instrument = instrument, .Period = period, .Effect = effect, .Param = param};
}

class SequencerTest : public testing::Test {
 protected:
  // The expected figures rest on these values: at tempo 125 one buffer is one tick, so a row at
  // speed 6 lasts six buffers.
  SequencerTest() {
    module_.ChannelCount = 4;
    module_.InitialSpeed = 6;
    module_.InitialTempo = 125;
    sequencer_.SetMixRate(22'000);
  }

  // Makes `count` patterns of `rows` rows, played in order.
  void MakeSong(int count, int rows = 64) {
    module_.SongLength = static_cast<uint16_t>(count);
    // Patterns and order positions count from 1, but OrderList is indexed from 0: position 2 is
    // OrderList[1]. An entry of 0 is an empty slot.
    for (int p = 1; p <= count; ++p) {
      module_.OrderList[p - 1] = static_cast<uint8_t>(p);
      SetPatternHeader(*module_.Pattern(p), rows);
    }
  }

  void SetCell(int pattern, int row, int channel, const NoteCell& cell) {
    // Rows count from 1 here. The first cell of a pattern and channel creates a whole track of
    // empty cells, and nothing reaches the module until StoreTracks runs.
    cells_[{pattern, channel}][row - 1] = cell;
  }

  void AddSample(int n, std::vector<int8_t> bytes, int32_t loop_start = 0, int32_t loop_length = 0,
                 uint8_t volume = 64) {
    // The sample bytes come from memory_ as well, so they count in InUse. The header owns them and
    // is moved into the module.
    SampleHeader header{.Length = static_cast<int32_t>(bytes.size()),
                        .LoopStart = loop_start,
                        .LoopLength = loop_length,
                        .DefaultVolume = volume,
                        .Data = SampleData(&memory_, bytes.size())};
    std::copy(bytes.begin(), bytes.end(), header.Data.data());
    module_.Sample(static_cast<size_t>(n))->SetHeader(std::move(header), false);
  }

  // Stores the cells set so far as tracks.
  void StoreTracks() {
    // Tracks are numbered from 1 in the order of the map's keys, so storing the same cells again
    // fills the same tracks.
    uint16_t track = 0;
    for (auto& [where, cells] : cells_) {
      module_.Track(++track)->StoreRows(cells);
      module_.Pattern(static_cast<size_t>(where.first))->SetTrack(where.second, track);
    }
  }

  void Start() {
    StoreTracks();
    sequencer_.StartPlaying(module_);
  }

  // The device takes the next buffer and the tick refills, as the raw sample file does it.
  std::vector<int16_t> PlayBuffer(int voice = 1) {
    // The words are copied before the tick, which may mix new sound into the buffer just taken.
    // Each frame holds one word per voice.
    const uint16_t frames = output_.FetchMixBuffer();
    std::vector<int16_t> words;
    for (int i = 0; i < frames; ++i) words.push_back(output_.Queue.FramePointer[i][voice - 1]);
    sequencer_.TickCallback();
    return words;
  }

  // The row the sequencer is mixing after each of `buffers` buffers.
  std::vector<int> Rows(int buffers) {
    std::vector<int> rows;
    for (int i = 0; i < buffers; ++i) {
      PlayBuffer();
      // This is the row of the newest buffer mixed, not of the one just fetched.
      rows.push_back(sequencer_.CurrentRowRecord->Row);
    }
    return rows;
  }

  // The order of these members matters: the module and the sequencer are built from the ones above
  // them, and memory_ must outlive both, as they give their memory back to it when they are
  // destroyed.
  test::FakeClock clock_;
  Machine pc_{clock_};
  MemoryRawSampleFile raw_file_;
  SoundOutput output_{pc_, raw_file_};
  EngineSettings settings_;
  CountingResource memory_;
  ModuleObject module_{settings_, &memory_};
  Sequencer sequencer_{pc_, output_, settings_, &memory_};
  std::map<std::pair<int, int>, std::array<NoteCell, TrackRows>> cells_;
};

TEST_F(SequencerTest, MixesThreeBuffersAheadAtTheFittedRate) {
  MakeSong(1);
  Start();
  // The rate comes from the PC timer's 1,193,182 Hz and a whole divisor: 22,000 Hz is nearest to
  // divisor 54, which gives 22,095. A fiftieth of that, cut to a whole number, is the 441 frames
  // of a buffer.
  EXPECT_EQ(sequencer_.CurrentRate, 22'095);
  EXPECT_EQ(sequencer_.FramesToMix(), 441);
  EXPECT_TRUE(sequencer_.IsPlaying);
  EXPECT_EQ(sequencer_.CurrentRowRecord->Row, 1);
  EXPECT_EQ(sequencer_.CurrentRowRecord->SamplesPerRow, 6 * 441);
  EXPECT_EQ(PlayBuffer().size(), 441u);
}

TEST_F(SequencerTest, TempoDecidesHowManyBuffersARowLasts) {
  MakeSong(1);
  Start();
  // Three buffers are mixed ahead: the row of the fourth comes with the first one played here.
  EXPECT_THAT(Rows(9), ElementsAre(1, 1, 1, 2, 2, 2, 2, 2, 2));
  // Tempo 150 makes 150 / 125 = 1.2 ticks a buffer, so the six ticks of a row pass in five buffers
  // and 60 buffers hold 12 rows.
  sequencer_.SongTempo = 150;
  const int before = sequencer_.CurrentRowRecord->Row;
  Rows(60);
  EXPECT_EQ(sequencer_.CurrentRowRecord->Row - before, 12);  // a row every 5 buffers
}

TEST_F(SequencerTest, TicksPastARowsEndGoToTheNextRow) {
  MakeSong(4);
  Start();
  const auto played_rows = [this](int buffers) {
    const auto at = [this] {
      // Counts rows through the whole song, so that a difference stays right across a pattern's
      // end. It relies on patterns of 64 rows played in order.
      return (sequencer_.CurrentRowRecord->Order - 1) * 64 + sequencer_.CurrentRowRecord->Row;
    };
    const int before = at();
    Rows(buffers);
    return at() - before;
  };
  // Tempo 150 is 6 ticks in 5 buffers: at speed 5 that makes 6 rows in 25 buffers, some of 4 buffers
  // and some of 5, never all of 5.
  sequencer_.SongTempo = 150;
  sequencer_.SongSpeed = 5;
  Rows(10);
  // 100 buffers are 120 ticks, and at speed 5 that is 24 rows. Dropping the ticks left over at a
  // row's end would give only 20.
  EXPECT_EQ(played_rows(100), 24);
  // A tempo that asks for more than a row a buffer gets one a buffer, and carries no debt.
  sequencer_.SongTempo = 250;
  sequencer_.SongSpeed = 1;
  Rows(5);
  EXPECT_EQ(played_rows(50), 50);
  // Two ticks a buffer at speed 1 ask for two rows, but one is played. The surplus must be
  // dropped, or it would pile up and rush the rows after a later change to a slower tempo.
  EXPECT_LT(sequencer_.TempoAccumulator, Sequencer::TempoDivisor);
}

TEST_F(SequencerTest, SongEndsAfterItsLastPositionUnlessItLoops) {
  module_.InitialSpeed = 1;
  MakeSong(2, 2);
  Start();  // mixes rows 1 and 2 of position 1 and row 1 of position 2
  PlayBuffer();
  EXPECT_TRUE(sequencer_.IsPlaying);
  EXPECT_EQ(sequencer_.CurrentRowRecord->Order, 2);
  EXPECT_EQ(sequencer_.CurrentRowRecord->Row, 2);
  EXPECT_FALSE(sequencer_.CurrentRowRecord->SongEnd);
  PlayBuffer();
  // Play ends when the mixing finds no further row, not when the sound runs out: four buffers are
  // mixed by now and only two fetched.
  EXPECT_FALSE(sequencer_.IsPlaying);
  EXPECT_TRUE(sequencer_.CurrentRowRecord->SongEnd);
}

TEST_F(SequencerTest, RestartPositionLoopsForever) {
  module_.InitialSpeed = 1;
  // The restart position alone makes the song loop; LoopModule is not set here. Position 1 is
  // never played again.
  module_.RestartPosition = 2;
  MakeSong(2, 2);
  Start();
  EXPECT_TRUE(sequencer_.SongLoops);
  std::vector<int> orders;
  for (int i = 0; i < 8; ++i) {
    PlayBuffer();
    orders.push_back(sequencer_.CurrentRowRecord->Order);
  }
  EXPECT_THAT(orders, ElementsAre(2, 2, 2, 2, 2, 2, 2, 2));
  EXPECT_TRUE(sequencer_.IsPlaying);
}

TEST_F(SequencerTest, NothingPlaysBeyondTheLastOrder) {
  MakeSong(2);
  sequencer_.FirstOrder = 3;
  Start();
  EXPECT_FALSE(sequencer_.IsPlaying);
}

TEST_F(SequencerTest, EmptyOrderSlotStartsTheSongStateAfresh) {
  module_.InitialSpeed = 1;
  MakeSong(3, 2);
  module_.OrderList[1] = 0;
  AddSample(1, std::vector<int8_t>(100, 10));
  SetCell(1, 1, 1, Note(1, 428, Effect::SetSpeed, 3));
  SetCell(3, 1, 2, Note(1, 300));
  SetCell(3, 2, 2, Note(1, 400));
  Start();
  // The speed effect stretches row 1 to three buffers, which are the ones Start mixes. These two
  // belong to row 2, whose third is the first one recorded below; from position 3 on, the speed is
  // 1 again and each row takes one buffer.
  Rows(2);
  EXPECT_EQ(sequencer_.SongSpeed, 3);
  std::vector<std::pair<int, int>> played;
  for (int i = 0; i < 3; ++i) {
    PlayBuffer();
    played.emplace_back(sequencer_.CurrentRowRecord->Order, sequencer_.CurrentRowRecord->Row);
  }
  // Position 2 is skipped: its row 1 is position 3's, and play goes on with row 2.
  EXPECT_THAT(played, ElementsAre(std::pair(1, 2), std::pair(3, 1), std::pair(3, 2)));
  EXPECT_EQ(sequencer_.SongSpeed, 1);
  EXPECT_EQ(sequencer_.Channel(1).CurrentPeriod, 800);  // channel 1 was reset and has no note since
  EXPECT_EQ(sequencer_.Channel(2).CurrentPeriod, 400);
}

TEST_F(SequencerTest, TickEffectsSkipTheRowBufferUnlessSlidesAreFast) {
  for (const bool fast : {false, true}) {
    module_.FastSlides = fast;
    MakeSong(1);
    AddSample(1, std::vector<int8_t>(100, 1), 0, 100);
    SetCell(1, 1, 1, Note(1, 428, Effect::SlideUp, 2));
    Start();
    // The three buffers mixed ahead: the row, then two ticks.
    EXPECT_EQ(sequencer_.Channel(1).CurrentPeriod, fast ? 422 : 424);
    sequencer_.StopPlaying();
  }
}

TEST_F(SequencerTest, OrderSpeedsSetTheSpeedAtTheirPosition) {
  // With one row a pattern, a position lasts as many buffers as its speed.
  MakeSong(2, 1);
  module_.OrderSpeeds[1] = 2;
  Start();
  EXPECT_EQ(sequencer_.SongSpeed, 6);
  std::vector<int> orders;
  for (int i = 0; i < 6; ++i) {
    PlayBuffer();
    orders.push_back(sequencer_.CurrentRowRecord->Order);
  }
  // Buffers 4 to 6 end position 1, and 7 and 8 are position 2 at speed 2. The ninth finds the song
  // over, and the record still names position 2.
  EXPECT_THAT(orders, ElementsAre(1, 1, 1, 2, 2, 2));
  EXPECT_EQ(sequencer_.SongSpeed, 2);
  EXPECT_EQ(sequencer_.CurrentRowRecord->Speed, 2);
}

TEST_F(SequencerTest, InstrumentOneWithoutANoteIsTakenLikeAnyOther) {
  // A channel starts on instrument 1 but without its sample: naming instrument 1 must fetch it.
  MakeSong(1);
  AddSample(1, std::vector<int8_t>(1000, 10), 0, 1000, 40);
  // The instrument brings its volume and sample to the channel but starts no sound, as there is no
  // period. The note in row 2 names no instrument and has to use what was kept.
  SetCell(1, 1, 1, Note(1, 0));
  SetCell(1, 2, 1, Note(0, 428));
  Start();
  EXPECT_EQ(sequencer_.Channel(1).Volume, 40);
  Rows(6);
  EXPECT_EQ(sequencer_.CurrentRowRecord->Row, 2);
  EXPECT_EQ(sequencer_.Channel(1).Header, module_.Sample(1)->Header());
  // Rows(6) fetched the six buffers of row 1, so this is the first of row 2 and its first word is
  // the sample's first byte.
  EXPECT_EQ(PlayBuffer()[0], 10 * 127);  // volume 40 at gain 255 on 4 channels is voice volume 127
}

TEST_F(SequencerTest, VoiceVolumeScalesWithGainAndChannelsAndStaysBelow128) {
  struct Case {
    uint8_t Channels, Volume, Gain, VoiceVolume;
  };
  // Volume × gain / 16 is shared among the channels and cut at 127: 64 × 64 / 16 / 4 = 64, and 64
  // × 255 / 16 / 16 gives 63. Five channels are divided as six: 512 / 6 gives 85, where 512 / 5
  // would give 102.
  for (const Case& c : {Case{2, 64, 255, 127}, Case{4, 64, 64, 64}, Case{3, 40, 255, 127},
                        Case{16, 64, 255, 63}, Case{16, 32, 255, 31}, Case{5, 64, 128, 85}}) {
    module_.ChannelCount = c.Channels;
    settings_.ChannelGain.fill(c.Gain);
    MakeSong(1);
    AddSample(1, std::vector<int8_t>(100, 1), 0, 100, c.Volume);
    SetCell(1, 1, 1, Note(1, 428));
    Start();
    EXPECT_EQ(sequencer_.Voice(1).VoiceVolume, c.VoiceVolume) << int{c.Channels} << " " << int{c.Gain};
    sequencer_.StopPlaying();
  }
}

TEST_F(SequencerTest, PitchStepFollowsThePeriodTheRatesAndTheMixRate) {
  MakeSong(1);
  AddSample(1, std::vector<int8_t>(100, 1), 0, 100);
  AddSample(2, std::vector<int8_t>(100, 1), 0, 100);
  module_.Sample(2)->Header()->RefRate = 8363;
  // Twice the reference rate plays the same note twice as fast, so the effective period is halved
  // from 428 to 214.
  module_.Sample(2)->Header()->SampleRate = 16'726;
  SetCell(1, 1, 1, Note(1, 428));
  SetCell(1, 1, 2, Note(2, 428));
  SetCell(1, 1, 3, Note(1, 0));  // no note yet: the start period 800
  Start();
  // 917,504,000 / (428 × 22,095) = 97.0..., / (214 × 22,095) = 194.0...
  EXPECT_EQ(sequencer_.Voice(1).StepInteger, 0);
  // The fraction counts 256ths of a sample byte for each frame: 97 is about 0.38 bytes.
  EXPECT_EQ(sequencer_.Voice(1).StepFraction, 97);
  EXPECT_EQ(sequencer_.Channel(2).EffectivePeriod, 214);
  EXPECT_EQ(sequencer_.Voice(2).StepFraction, 194);
  EXPECT_EQ(sequencer_.Channel(3).CurrentPeriod, 800);
}

TEST_F(SequencerTest, SwitchedOffChannelIsSilentAndResumesWhereItWas) {
  MakeSong(1);
  std::vector<int8_t> ramp(4000);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<int8_t>(i % 100);
  // The sample is longer than all that is played of it: at period 214 a buffer takes about 334
  // bytes, so the ten or fewer buffers mixed with sound stay below 4,000. The position never
  // wraps, and a greater one at the end does mean that play went on.
  AddSample(1, ramp, 0, 4000);
  settings_.ChannelGain.fill(64);
  SetCell(1, 1, 1, Note(1, 214));
  Start();
  Rows(2);
  sequencer_.ChannelEnabled[0] = false;
  // A buffer whose mix was waiting for room is mixed as it was set up.
  Rows(2);
  const uint64_t position = sequencer_.Voice(1).Position;
  std::vector<std::vector<int16_t>> played;
  for (int i = 0; i < 4; ++i) played.push_back(PlayBuffer());
  EXPECT_EQ(sequencer_.Voice(1).Position, position);
  // Only the last of the four is compared, because the first was mixed before the channel was
  // switched off.
  EXPECT_EQ(played[3], std::vector<int16_t>(441, 0));
  sequencer_.ChannelEnabled[0] = true;
  Rows(2);
  EXPECT_GT(sequencer_.Voice(1).Position, position);
}

TEST_F(SequencerTest, SilentVoiceLeavesNoOldSoundInLongerBuffers) {
  module_.ChannelCount = 2;
  MakeSong(1);
  AddSample(1, std::vector<int8_t>(1000, 50), 0, 1000);
  SetCell(1, 1, 1, Note(1, 428));
  sequencer_.SetMixRate(44'000);
  Start();
  Rows(6);  // every buffer has been loud over all its frames
  sequencer_.SetMixRate(22'000);
  Rows(12);
  sequencer_.ChannelEnabled[0] = false;
  // The silence written here covers frames 0 to 440 only. Frames 441 to 851 may still hold loud
  // words from the first stretch at the higher rate, and they come into use again when the buffers
  // grow.
  Rows(6);  // silent over 441 frames
  sequencer_.SetMixRate(44'000);
  Rows(12);
  const std::vector<int16_t> words = PlayBuffer();
  EXPECT_EQ(words.size(), 852u);  // 44,000 Hz is beyond the timer's rates, whose next lower is 42,613 Hz
  EXPECT_EQ(std::count(words.begin(), words.end(), 0), 852);
}

TEST_F(SequencerTest, FilterCarriesTheLastSoundIntoSilence) {
  sequencer_.FilterTypeE0Off = FilterType::Mean;
  MakeSong(1);
  AddSample(1, std::vector<int8_t>(100, 40), 0, 0, 32);
  SetCell(1, 1, 1, Note(1, 214));  // 100 bytes last about 130 frames
  settings_.ChannelGain.fill(64);
  Start();
  const std::vector<int16_t> first = PlayBuffer();
  const int16_t loud = 40 * (32 * 64 / 16 / 4);
  // The mean filter averages each word with the one before it. The voice volume is 32 and loud is
  // 40 × 32 = 1,280, so the first word is (0 + 1,280) / 2 = 640; the first word after the sample's
  // end is 640 in the same way.
  EXPECT_EQ(first[0], loud / 2);  // the filter's history starts at 0
  EXPECT_EQ(first[1], loud);
  const auto end = std::find(first.begin(), first.end(), 0);
  ASSERT_NE(end, first.end());
  EXPECT_EQ(*(end - 1), loud / 2);  // half of the last byte
  EXPECT_EQ(*(end - 2), loud);
  EXPECT_EQ(PlayBuffer(), std::vector<int16_t>(441, 0));
}

TEST_F(SequencerTest, HookRunsAlsoWhileNothingPlays) {
  std::vector<bool> calls;
  sequencer_.UserTickHook = [&](const ModuleObject* module, bool new_row) {
    EXPECT_EQ(module, nullptr);
    calls.push_back(new_row);
  };
  sequencer_.HookEnabled = true;
  // StartPlaying was never called, so the timer alone drives the hook, with a null module and no
  // new row.
  for (int i = 0; i < 150; ++i) output_.Timer.CallTickHandler();
  EXPECT_EQ(calls, std::vector<bool>(150, false));
}

TEST_F(SequencerTest, UnderrunsLowerTheRateButAPauseDoesNot) {
  MakeSong(1);
  Start();
  const auto poll = [&](int times) {
    for (int i = 0; i < times; ++i) {
      // The device is polled under a new BIOS tick each time; the cast lets the count's low byte
      // wrap from 255 to 0.
      pc_.Memory.SetByte(bios_data::TickCount,
                         static_cast<uint8_t>(pc_.Memory.Byte(bios_data::TickCount) + 1));
      output_.PollDevice();
    }
  };
  poll(20);
  sequencer_.IsPaused = true;
  poll(20);  // the device runs dry and counts underruns
  sequencer_.IsPaused = false;
  poll(20);
  // The underruns counted during the pause must be forgotten on resuming, or the rate would drop
  // for a device that kept up.
  EXPECT_EQ(sequencer_.CurrentRate, 22'095);

  // One underrun set by hand, for the next tick to find.
  output_.Queue.UnderrunCount = 1;
  PlayBuffer();
  // 21,900 Hz still fits to 22,095; 21,800 gives the next lower rate.
  EXPECT_EQ(output_.RequestedRate, 21'800);
  // 1,193,182 / 21,800 is nearest to divisor 55, which gives 21,694 Hz.
  EXPECT_EQ(sequencer_.CurrentRate, 21'694);
}

TEST_F(SequencerTest, PlayTakesNoMemoryAndStopGivesTheBuffersBack) {
  MakeSong(1);
  AddSample(1, std::vector<int8_t>(100, 1), 0, 100);
  SetCell(1, 1, 1, Note(1, 428));
  // The tracks are stored before the measurement, so that what StartPlaying adds is the
  // sequencer's memory alone.
  StoreTracks();
  const size_t module_memory = memory_.InUse;
  sequencer_.StartPlaying(module_);
  EXPECT_GT(memory_.InUse, module_memory);
  // Counting calls rather than bytes also catches memory that is taken and given back within a
  // tick.
  const int allocations = memory_.Allocations;
  Rows(200);
  EXPECT_EQ(memory_.Allocations, allocations);
  sequencer_.StopPlaying();
  EXPECT_EQ(memory_.InUse, module_memory);
  // The queue must not go on pointing into buffers that have been freed.
  EXPECT_EQ(output_.Queue.CurrentBuffer, nullptr);
}

TEST_F(SequencerTest, NoBuffersWithoutMemoryIsOutOfMemory) {
  class NoRoom final : public std::pmr::memory_resource {
    void* do_allocate(size_t, size_t) override { throw std::bad_alloc(); }
    void do_deallocate(void*, size_t, size_t) override {}
    bool do_is_equal(const memory_resource& other) const noexcept override { return this == &other; }
  } no_room;
  // Only the sequencer is starved; the module keeps its own memory. The failed allocation must not
  // escape StartPlaying but end up as the module's error code.
  Sequencer starved{pc_, output_, settings_, &no_room};
  MakeSong(1);
  starved.StartPlaying(module_);
  EXPECT_FALSE(starved.IsPlaying);
  EXPECT_EQ(module_.ErrorCode, LoadError::OutOfMemory);
}

// Whatever the cells say, play stays within its data and goes on: run under the sanitizers.
TEST_F(SequencerTest, HostileSongsPlayWhatIsThere) {
  // The fixed seed lets a failure repeat under the same build. Another compiler may draw the
  // arguments of a call in a different order and so play other songs.
  std::mt19937 random(11);
  for (int trial = 0; trial < 40; ++trial) {
    module_.Reset();
    // The ranges include the edges: no channels, speed or tempo 0, an empty song, empty order
    // slots, and restart positions beyond the song's end.
    module_.ChannelCount = static_cast<uint8_t>(random() % 17);
    module_.InitialSpeed = static_cast<uint8_t>(random() % 3);
    module_.InitialTempo = static_cast<uint8_t>(random() % 3 == 0 ? 0 : random());
    module_.FastSlides = random() % 2;
    module_.SongLength = static_cast<uint16_t>(random() % 257);
    module_.RestartPosition = static_cast<uint16_t>(random() % 300);
    for (auto& entry : module_.OrderList) entry = static_cast<uint8_t>(random() % 4);
    for (auto& entry : module_.OrderSpeeds) entry = static_cast<uint8_t>(random() % 8 == 0 ? random() : 0);
    cells_.clear();
    for (int p = 1; p <= 3; ++p) SetPatternHeader(*module_.Pattern(p), static_cast<int>(random() % 256));
    for (int s = 1; s <= 3; ++s) {
      AddSample(s, std::vector<int8_t>(random() % 300, 99), static_cast<int32_t>(random() % 400) - 50,
                static_cast<int32_t>(random() % 400) - 50, static_cast<uint8_t>(random() % 70));
      SampleHeader& header = *module_.Sample(static_cast<size_t>(s))->Header();
      header.RefRate = static_cast<uint16_t>(random());
      header.SampleRate = static_cast<uint16_t>(random() % 4 == 0 ? 0 : random());
      // Set after the data was allocated, so the header's length, from -100 to 499, disagrees with
      // the 0 to 299 bytes that are there. The mixer has to go by the real data.
      header.Length = static_cast<int32_t>(random() % 600) - 100;
    }
    for (int n = 0; n < 300; ++n) {
      // Cells also land in rows beyond a pattern's end, name instruments 0 and 4 that have no
      // sample here, and hold volumes above 64 and effect codes that are ignored.
      SetCell(static_cast<int>(random() % 3 + 1), static_cast<int>(random() % 256 + 1),
              static_cast<int>(random() % 16 + 1),
              {.Instrument = static_cast<uint8_t>(random() % 5),
               .Period = static_cast<uint16_t>(random() % 3 == 0 ? random() : random() % 2000),
               .Volume = static_cast<uint8_t>(random() % 70),
               .Effect = static_cast<uint8_t>(random() % 40),
               .Param = static_cast<uint8_t>(random())});
    }
    Start();
    // A song may end at once or loop without end, so the count bounds each trial.
    for (int i = 0; i < 300 && sequencer_.IsPlaying; ++i) PlayBuffer();
    sequencer_.StopPlaying();
  }
}

}  // namespace
}  // namespace sonvexa
