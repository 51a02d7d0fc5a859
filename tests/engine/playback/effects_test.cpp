#include "engine/playback/effects.h"

#include <gmock/gmock.h>

#include <vector>

namespace sonvexa {
namespace {

using testing::ElementsAre;

NoteCell Cell(uint16_t period, uint8_t effect, uint8_t param) {
  return {.Period = period, .Effect = effect, .Param = param};
}

struct EffectsTest : testing::Test {
  // Starts a row, then runs `ticks` tick parts; answers the period played after the row and each tick.
  std::vector<uint16_t> Play(const NoteCell& cell, int ticks) {
    RowEffects(song, channel, cell);
    std::vector<uint16_t> periods{channel.CurrentPeriod};
    for (int i = 0; i < ticks; ++i) {
      TickEffect(channel);
      periods.push_back(channel.CurrentPeriod);
    }
    return periods;
  }
  std::vector<uint8_t> Volumes(const NoteCell& cell, int ticks) {
    RowEffects(song, channel, cell);
    std::vector<uint8_t> volumes{channel.Volume};
    for (int i = 0; i < ticks; ++i) {
      TickEffect(channel);
      volumes.push_back(channel.Volume);
    }
    return volumes;
  }

  SongControl song{.PlayLastOrder = 10};
  ChannelRecord channel;
};

TEST_F(EffectsTest, ArpeggioCyclesOncePerTick) {
  EXPECT_THAT(Play(Cell(428, Effect::Arpeggio, 0x37), 4), ElementsAre(428, 428, 360, 286, 428));
  // A row without the arpeggio plays the plain period again.
  EXPECT_THAT(Play(Cell(0, 0, 0), 1), ElementsAre(428, 428));
}

TEST_F(EffectsTest, ArpeggioBeyondTheTableTakesItsEnd) {
  EXPECT_THAT(Play(Cell(27, Effect::Arpeggio, 0xF3), 3), ElementsAre(27, 27, 14, 22));
  EXPECT_THAT(Play(Cell(1712, Effect::OktArpeggioDownUp, 0x21), 3), ElementsAre(1712, 1712, 1712, 1616));
}

TEST_F(EffectsTest, OktalyzerArpeggios) {
  EXPECT_THAT(Play(Cell(428, Effect::OktArpeggioDownUp, 0x12), 4), ElementsAre(428, 453, 428, 381, 453));
  // Like the plain arpeggio, one that ends leaves the plain period, also after a row without a note.
  EXPECT_THAT(Play(Cell(0, 0, 0), 1), ElementsAre(428, 428));
  EXPECT_THAT(Play(Cell(428, Effect::OktArpeggioUpDown, 0x12), 5), ElementsAre(428, 428, 381, 428, 453, 428));
  EXPECT_THAT(Play(Cell(0, Effect::OktArpeggioUpDown, 0x12), 4), ElementsAre(428, 428, 381, 428, 453));
  EXPECT_THAT(Play(Cell(0, Effect::VolumeSlide, 1), 1), ElementsAre(428, 428));
}

TEST_F(EffectsTest, SlideKeepsItsSpeed) {
  EXPECT_THAT(Play(Cell(428, Effect::SlideUp, 2), 3), ElementsAre(428, 426, 424, 422));
  EXPECT_THAT(Play(Cell(0, Effect::SlideUp, 0), 2), ElementsAre(422, 420, 418));
  EXPECT_THAT(Play(Cell(0, Effect::SlideDown, 0), 1), ElementsAre(418, 420));
}

TEST_F(EffectsTest, SlidesWrapInSixteenBits) {
  EXPECT_THAT(Play(Cell(3, Effect::SlideUp, 2), 2), ElementsAre(3, 1, 0xFFFF));
}

TEST_F(EffectsTest, FineSlideStepsOnceAndIsRepeatedByAPlainSlide) {
  channel.CurrentPeriod = channel.BasePeriod = 428;
  EXPECT_THAT(Play(Cell(0, Effect::FineSlideUp, 3), 2), ElementsAre(425, 425, 425));
  EXPECT_THAT(Play(Cell(0, Effect::SlideUp, 0), 2), ElementsAre(422, 422, 422));
  EXPECT_EQ(channel.Effect, Effect::FineSlideUp);
  // A fine slide of 0 after a plain slide slides on the ticks.
  Play(Cell(0, Effect::SlideDown, 4), 1);
  EXPECT_THAT(Play(Cell(0, Effect::FineSlideDown, 0), 2), ElementsAre(426, 430, 434));
}

TEST_F(EffectsTest, TonePortamentoReachesItsTargetAndStays) {
  channel.CurrentPeriod = channel.BasePeriod = 428;
  EXPECT_THAT(Play(Cell(404, Effect::TonePortamento, 4), 3), ElementsAre(428, 424, 420, 416));
  EXPECT_THAT(Play(Cell(0, Effect::TonePortamento, 0), 4), ElementsAre(416, 412, 408, 404, 404));
  // Upward the same way.
  EXPECT_THAT(Play(Cell(410, Effect::TonePortamento, 5), 2), ElementsAre(404, 409, 410));
}

TEST_F(EffectsTest, VibratoSwingsAroundTheBasePeriod) {
  RowEffects(song, channel, Cell(428, Effect::Vibrato, 0x48));
  std::vector<int> swing;
  for (int i = 0; i < 16; ++i) {
    TickEffect(channel);
    swing.push_back(channel.CurrentPeriod - 428);
  }
  EXPECT_THAT(swing, ElementsAre(0, 6, 11, 14, 15, 14, 11, 6, 0, -6, -11, -14, -15, -14, -11, -6));
  EXPECT_EQ(channel.VibPosition, 0);  // one cycle in 16 ticks
  // The depth is kept, the new speed takes over, and a row without vibrato plays the plain period.
  EXPECT_THAT(Play(Cell(0, Effect::Vibrato, 0x80), 2), ElementsAre(422, 428, 428 + 11));
  EXPECT_THAT(Play(Cell(0, 0, 0), 0), ElementsAre(428));
}

TEST_F(EffectsTest, VolumeSlides) {
  channel.Volume = 10;
  EXPECT_THAT(Volumes(Cell(0, Effect::VolumeSlide, 0x0F), 2), ElementsAre(10, 0, 0));
  channel.Volume = 62;
  EXPECT_THAT(Volumes(Cell(0, Effect::VolumeSlide, 0x40), 2), ElementsAre(62, 64, 64));
  channel.Volume = 30;
  EXPECT_THAT(Volumes(Cell(0, Effect::VolumeSlide, 0x12), 2), ElementsAre(30, 31, 32));
  EXPECT_THAT(Volumes(Cell(0, Effect::VolumeSlide, 0), 1), ElementsAre(32, 33));
}

TEST_F(EffectsTest, FineVolumeSlides) {
  channel.Volume = 30;
  EXPECT_THAT(Volumes(Cell(0, Effect::FineVolumeDown, 4), 2), ElementsAre(26, 26, 26));
  // A parameter of 0 repeats the kept fine slide once, also from a plain volume slide's row.
  EXPECT_THAT(Volumes(Cell(0, Effect::FineVolumeUp, 0), 2), ElementsAre(22, 22, 22));
  EXPECT_THAT(Volumes(Cell(0, Effect::VolumeSlide, 0), 2), ElementsAre(18, 18, 18));
  // After a plain slide, a fine slide of 0 leaves the ticks to the plain one.
  Volumes(Cell(0, Effect::VolumeSlide, 0x20), 0);
  EXPECT_THAT(Volumes(Cell(0, Effect::FineVolumeUp, 0), 2), ElementsAre(18, 20, 22));
}

TEST_F(EffectsTest, VolumeSlideWithAPortamentoOrVibrato) {
  channel.CurrentPeriod = channel.BasePeriod = 428;
  channel.Volume = 20;
  Play(Cell(400, Effect::TonePortamento, 10), 0);
  RowEffects(song, channel, Cell(0, Effect::PortaVolumeSlide, 0x03));
  TickEffect(channel);
  EXPECT_EQ(channel.CurrentPeriod, 418);
  EXPECT_EQ(channel.Volume, 17);
}

TEST_F(EffectsTest, SetVolumeIsLimited) {
  Play(Cell(0, Effect::SetVolume, 0x50), 0);
  EXPECT_EQ(channel.Volume, 64);
}

TEST_F(EffectsTest, SpeedAndTempo) {
  Play(Cell(0, Effect::SetSpeed, 0x30), 0);
  EXPECT_EQ(song.SongSpeed, 48);
  Play(Cell(0, Effect::SetSpeed, 0x31), 0);
  EXPECT_EQ(song.SongTempo, 49);
  Play(Cell(0, Effect::SetSpeed, 0), 0);
  EXPECT_EQ(song.SongSpeed, 48);
  EXPECT_EQ(song.SongTempo, 49);
}

TEST_F(EffectsTest, PositionJumpsAndBreaks) {
  struct Case {
    uint16_t Row, Order;  // where the sequencer had moved on to
    uint8_t Effect, Param;
    uint16_t NextRow, NextOrder;
  };
  const std::vector<Case> cases{
      {5, 3, Effect::PositionJump, 10, 1, 10},            // the last position plays
      {5, 3, Effect::PositionJump, 11, PastSongEnd, 11},  // beyond it ends the song
      {5, 3, Effect::PositionJump, 0, 1, 1},              // position 0 is position 1
      {5, 3, Effect::PatternBreak, 0x21, 1, 4},           // a break continues at row 1
      {1, 4, Effect::PatternBreak, 1, 1, 4},              // the sequencer already moved on
      {5, 10, Effect::PatternBreak, 1, PastSongEnd, 11},  // a break out of the last position
  };
  for (const Case& c : cases) {
    song.CurrentRow = c.Row;
    song.CurrentOrder = c.Order;
    Play(Cell(0, c.Effect, c.Param), 0);
    EXPECT_EQ(song.CurrentRow, c.NextRow) << int{c.Effect} << " " << int{c.Param};
    EXPECT_EQ(song.CurrentOrder, c.NextOrder) << int{c.Effect} << " " << int{c.Param};
  }
  // A jump and a break in the same row: the break adds no second position.
  song.CurrentRow = 5;
  Play(Cell(0, Effect::PositionJump, 7), 0);
  Play(Cell(0, Effect::PatternBreak, 1), 0);
  EXPECT_EQ(song.CurrentOrder, 7);
  EXPECT_EQ(song.CurrentRow, 1);
}

TEST_F(EffectsTest, IgnoredEffectsChangeNothing) {
  channel.CurrentPeriod = channel.BasePeriod = 428;
  channel.Volume = 40;
  for (uint8_t code : {Effect::Tremolo, Effect::SampleOffset, Effect::Filter, uint8_t{35}, uint8_t{255}}) {
    EXPECT_THAT(Play(Cell(0, code, 0x55), 2), ElementsAre(428, 428, 428));
    EXPECT_EQ(channel.Volume, 40);
  }
  EXPECT_FALSE(song.E0FilterFlag);
}

}  // namespace
}  // namespace sonvexa
