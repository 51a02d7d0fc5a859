/*
 * Checks the conversions between periods and note numbers, the texts of effect codes and the
 * padding of fixed-length names. Periods fall as notes rise, with twelve notes to an octave from
 * note 0.
 */
#include "engine/module/period_table.h"

#include <gmock/gmock.h>

namespace sonvexa {
namespace {

TEST(PeriodTableTest, NearestNoteOfPeriods) {
  const struct {
    uint16_t Period;
    // A period equal to a bound belongs to the higher note: 416 is note 25, 417 still 24. Periods
    // beyond either end give note 0.
    int Note;
  } cases[] = {{428, 24}, {453, 23}, {856, 12}, {1664, 1}, {1665, 0}, {2047, 0},
               {5000, 0}, {15, 82},  {14, 0},   {0, 0},    {416, 25}, {417, 24}};
  for (const auto& c : cases) {
    EXPECT_EQ(NoteOfPeriod(c.Period), c.Note) << c.Period;
    EXPECT_EQ(PeriodNoteName(c.Period), std::string(Notes.NoteNames[c.Note].data(), 3)) << c.Period;
  }
  EXPECT_EQ(PeriodNoteName(428), "C 2");
  EXPECT_EQ(PeriodNoteName(1664), "C#0");
  EXPECT_EQ(PeriodNoteName(14), "C 0");
  EXPECT_EQ(PeriodNoteName(PeriodTable[83]), "C 0");  // 14 lies at the last bound, as the tables have it
  EXPECT_EQ(PeriodNoteName(15), "A#6");
}

TEST(PeriodTableTest, EveryTablePeriodAboveTheLastMapsToItsNote) {
  // Stops before the last note, whose period 14 maps to note 0.
  for (int note = 0; note < NoteCount - 1; ++note) EXPECT_EQ(NoteOfPeriod(PeriodTable[note]), note);
  EXPECT_EQ(Notes.HalfToneBounds[0], 1664);
  EXPECT_EQ(Notes.HalfToneBounds[1], 1570);
  EXPECT_EQ(Notes.HalfToneBounds[83], 14);
}

TEST(PeriodTableTest, NotesOutsideTheTableTakeTheNearestEntry) {
  EXPECT_EQ(NotePeriod(-3), 1712);
  EXPECT_EQ(NotePeriod(84), 14);
  EXPECT_EQ(NotePeriod(60), 53);
}

TEST(PeriodTableTest, EffectTexts) {
  const struct {
    uint8_t Code;
    const char* Text;
  } cases[] = {{0, "-"},  {1, "0"},  {10, "9"},  {11, "A"},  {12, "B"}, {14, "D"},
               {15, "-"}, {16, "F"}, {22, "E5"}, {32, "EF"}, {33, "-"}, {255, "-"}};
  for (const auto& c : cases) EXPECT_EQ(EffectCodeText(c.Code), c.Text) << int{c.Code};
}

TEST(PeriodTableTest, CopyPaddedStopsAtZeroAndPads) {
  const std::array<uint8_t, 22> five{'h', 'e', 'l', 'l', 'o'};
  EXPECT_EQ(CopyPadded(five, 22), "hello                 ");
  std::array<uint8_t, 22> full{};
  full.fill('x');
  EXPECT_EQ(CopyPadded(full, 22), std::string(22, 'x'));
  // The 'a' behind the zero must not show up.
  const std::array<uint8_t, 22> empty{0, 'a'};
  EXPECT_EQ(CopyPadded(empty, 22), std::string(22, ' '));
  EXPECT_EQ(CopyPadded(five, 3), "hel");
}

}  // namespace
}  // namespace sonvexa
