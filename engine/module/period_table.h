// Pitch as Amiga trackers give it: a period per note (a larger period is a lower note), the nearest note
// of any period, the names the screens show for notes and effects, and the copy of fixed-width name fields.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace sonvexa {

inline constexpr int NoteCount = 84;  // C 0 .. B 6, note = octave * 12 + semitone
inline constexpr int MaxTablePeriod = 2047;

// 1712 * 2^(-k/12), rounded; note 60 is 53 as the trackers have it.
inline constexpr std::array<uint16_t, NoteCount> PeriodTable{
    1712, 1616, 1525, 1440, 1359, 1283, 1211, 1143, 1078, 1018, 961, 907,  //
    856,  808,  763,  720,  679,  641,  605,  571,  539,  509,  480, 453,  //
    428,  404,  381,  360,  340,  321,  303,  286,  270,  254,  240, 227,  //
    214,  202,  191,  180,  170,  160,  151,  143,  135,  127,  120, 113,  //
    107,  101,  95,   90,   85,   80,   76,   71,   67,   64,   60,  57,   //
    53,   50,   48,   45,   42,   40,   38,   36,   34,   32,   30,  28,   //
    27,   25,   24,   22,   21,   20,   19,   18,   17,   16,   15,  14};

// The period of a note; a note outside the table takes the nearest entry.
constexpr uint16_t NotePeriod(int note) { return PeriodTable[std::clamp(note, 0, NoteCount - 1)]; }

struct NoteTables {
  // Entry k: the period half-way from note k to note k + 1; a period equal to it belongs to note k + 1.
  std::array<uint16_t, NoteCount> HalfToneBounds{};
  // The note nearest to each period 0..2047.
  std::array<uint8_t, MaxTablePeriod + 1> NoteOfPeriod{};
  // "C 0", "C#0", ... "B 6".
  std::array<std::array<char, 3>, NoteCount> NoteNames{};
};

constexpr NoteTables BuildNoteTables() {
  NoteTables tables;
  for (int k = 0; k + 1 < NoteCount; ++k) {
    tables.HalfToneBounds[k] = static_cast<uint16_t>((PeriodTable[k] + PeriodTable[k + 1]) / 2);
  }
  tables.HalfToneBounds[NoteCount - 1] = 14;

  for (int period = 0; period <= MaxTablePeriod; ++period) {
    int note = 0;
    for (int octave = 0; octave < 7; ++octave) {
      if (period <= tables.HalfToneBounds[octave * 12 + 11]) continue;
      int semitone = 0;
      while (tables.HalfToneBounds[octave * 12 + semitone] >= period) ++semitone;
      note = octave * 12 + semitone;
      break;
    }
    tables.NoteOfPeriod[period] = static_cast<uint8_t>(note);
  }

  constexpr std::string_view Letters = "CCDDEFFGGAAB";
  constexpr std::string_view Sharps = " # #  # # # ";
  for (int k = 0; k < NoteCount; ++k) {
    tables.NoteNames[k] = {Letters[k % 12], Sharps[k % 12], static_cast<char>('0' + k / 12)};
  }
  return tables;
}

inline constexpr NoteTables Notes = BuildNoteTables();

// The note nearest to a period; periods above 2047 count as 2047.
constexpr uint8_t NoteOfPeriod(uint16_t period) {
  return Notes.NoteOfPeriod[std::min<int>(period, MaxTablePeriod)];
}

// The three-character name of the note nearest to the period.
std::string PeriodNoteName(uint16_t period);

// The tracker's name of an internal effect code: "-", "0".."9", "A".."F", "E0".."EF".
std::string EffectCodeText(uint8_t code);
inline constexpr char EffectPlaceholder = '-';

// A fixed-width name field as a text of exactly `width` characters: its bytes up to the first zero byte,
// then blanks.
std::string CopyPadded(std::span<const uint8_t> field, size_t width);

}  // namespace sonvexa
