// Makes the demo tune: reads the score in demo.tune, draws its instruments and writes a four-channel
// ProTracker module ("M.K.").
//
//   demo_tune SCORE MODULE
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <map>
#include <numbers>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int Rows = 64;
constexpr int Channels = 4;
constexpr int SampleSlots = 31;
// A sample played at period 428 (the note C-2) sounds at this many samples a second.
constexpr double PlayRate = 3'584'000.0 / 428;

// Periods of the notes C-1 to B-3.
constexpr std::array<uint16_t, 36> Periods{856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
                                           428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
                                           214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};

struct Sample {
  std::string Name;
  std::vector<int8_t> Data;
  uint8_t Volume = 64;
  bool Loops = false;  // the whole sample repeats
};

// Clamping comes before the scaling, so a voice that overshoots is flattened and does not wrap
// round: 1.1 gives 127, and -1.1 gives -127. The value -128 does not occur.
int8_t Clip(double value) { return static_cast<int8_t>(std::lround(std::clamp(value, -1.0, 1.0) * 127)); }

// One cycle of 32 samples sounds C at period 428; the instruments that hold a pitch are single cycles.
constexpr int CycleLength = 32;

// The shape is sampled at phases 0, 1/32 up to 31/32. Phase 1 is left out because it is the loop's
// return to phase 0, and including it would sound that point twice. The shape is a plain function
// pointer, so a lambda passed here cannot capture anything.
Sample Cycle(std::string name, uint8_t volume, double (*shape)(double phase)) {
  Sample sample{.Name = std::move(name), .Volume = volume, .Loops = true};
  for (int i = 0; i < CycleLength; ++i) sample.Data.push_back(Clip(shape(double(i) / CycleLength)));
  return sample;
}

// A struck sound: `length` seconds at the rate of the note C-2.
Sample Strike(std::string name, uint8_t volume, double length, auto&& voice) {
  Sample sample{.Name = std::move(name), .Volume = volume};
  // The module stores sample lengths in 16-bit words, so the count is rounded down to an even
  // number: 0.25 s gives 2,093 samples, of which 2,092 are kept.
  const int count = static_cast<int>(length * PlayRate) & ~1;
  for (int i = 0; i < count; ++i) sample.Data.push_back(Clip(voice(i / PlayRate)));
  return sample;
}

std::map<std::string, int> DrawInstruments(std::vector<Sample>& samples) {
  // The fixed seed makes repeated runs draw the same noise. The snare and the hi-hat take their
  // values from this one sequence in turn, so changing the snare's length or the order of the two
  // changes the hi-hat as well.
  std::minstd_rand noise_source(1992);
  auto noise = [&] { return std::uniform_real_distribution(-1.0, 1.0)(noise_source); };
  using std::numbers::pi;

  // The phase is the integral of the falling frequency 45 + 115 * exp(-30 t). Multiplying the
  // momentary frequency by t would give a different, wrong glide. The factor 1.1 lets the loudest
  // peaks run into Clip.
  samples.push_back(Strike("kick", 64, 0.25, [](double t) {
    // A sine that falls from 160 to 45 Hz.
    const double phase = 2 * pi * (45 * t + 115 * (1 - std::exp(-t * 30)) / 30);
    return std::sin(phase) * std::exp(-t * 14) * 1.1;
  }));
  samples.push_back(Strike("snare", 44, 0.2, [&](double t) {
    return (0.75 * noise() + 0.4 * std::sin(2 * pi * 190 * t)) * std::exp(-t * 22);
  }));
  // Lives outside the lambda because it carries the previous noise value from one sample to the
  // next.
  double last = 0;
  samples.push_back(Strike("hi-hat", 30, 0.06, [&](double t) {
    const double white = noise();
    const double high = white - last;  // a first difference keeps the hiss and drops the body
    last = white;
    return 0.8 * high * std::exp(-t * 60);
  }));
  samples.push_back(Cycle("bass", 56, [](double phase) {
    // A sawtooth with its sharpest overtones rounded off.
    double value = 0;
    for (int k = 1; k <= 6; ++k) value += std::sin(2 * pi * k * phase) / k;
    return value * 0.55;
  }));
  // A narrow pulse: of the 32 samples, the first 10 (phases up to 9/32) are high and the other 22
  // low.
  samples.push_back(Cycle("chord", 26, [](double phase) { return phase < 0.3 ? 0.8 : -0.8; }));
  samples.push_back(Cycle("lead", 44, [](double phase) {
    return 0.7 * std::sin(2 * pi * phase) + 0.25 * std::sin(4 * pi * phase) + 0.12 * std::sin(6 * pi * phase);
  }));
  // The numbers count from 1 in the order of the push_back calls above, because 0 in a cell means
  // no instrument. Adding or moving an instrument means changing both.
  return {{"kick", 1}, {"snare", 2}, {"hi-hat", 3}, {"bass", 4}, {"chord", 5}, {"lead", 6}};
}

struct Cell {
  int Sample = 0;
  uint16_t Period = 0;
  uint16_t Effect = 0;  // command and parameter, as three hex digits
};

using Pattern = std::array<std::array<Cell, Channels>, Rows>;

// A name takes two characters in the table, so a match at an odd place straddles two names and is
// refused. For "A-2", "A-" is found at 18, which is semitone 9, and octave 2 adds 12: Periods[21]
// is 254.
uint16_t NotePeriod(const std::string& note) {
  static const std::string names = "C-C#D-D#E-F-F#G-G#A-A#B-";
  const size_t at = names.find(note.substr(0, 2));
  if (note.size() != 3 || at == std::string::npos || at % 2 != 0 || note[2] < '1' || note[2] > '3') {
    throw std::runtime_error("not a note: " + note);
  }
  return Periods[(note[2] - '1') * 12 + at / 2];
}

// A token is a note, a drum letter or "." for nothing, with an optional "/" and a hexadecimal
// effect. "K/C20" strikes the kick with effect C20, while "./C20" leaves sample and period at 0
// and sets only the effect. Drum letters ignore the channel's own instrument.
Cell ParseCell(const std::string& token, int instrument, const std::map<std::string, int>& drums) {
  Cell cell;
  const size_t slash = token.find('/');
  const std::string note = token.substr(0, slash);
  if (slash != std::string::npos)
    cell.Effect = static_cast<uint16_t>(std::stoi(token.substr(slash + 1), nullptr, 16));
  static const std::map<std::string, std::string> drum_names{{"K", "kick"}, {"S", "snare"}, {"H", "hi-hat"}};
  if (const auto drum = drum_names.find(note); drum != drum_names.end()) {
    cell.Sample = drums.at(drum->second);
    cell.Period = 428;
  } else if (note != ".") {
    cell.Sample = instrument;
    cell.Period = NotePeriod(note);
  }
  return cell;
}

struct Song {
  std::string Title;
  int Speed = 6;
  int Tempo = 125;
  std::vector<std::string> Order;
  std::map<std::string, Pattern> Patterns;
};

Song ReadScore(std::istream& in, const std::map<std::string, int>& instruments) {
  Song song;
  std::map<std::string, std::pair<int, int>> channels;  // name: number, instrument
  // The count runs on over several lines of the same channel, so four lines of 16 tokens fill a
  // pattern. A new "pattern" line clears it and writing starts at row 0 again.
  std::map<std::string, int> filled;                    // rows written per channel of the current pattern
  Pattern* pattern = nullptr;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string word;
    if (!(words >> word) || word[0] == '#') continue;
    if (word == "title") {
      std::getline(words >> std::ws, song.Title);
    } else if (word == "speed") {
      words >> song.Speed;
    } else if (word == "tempo") {
      words >> song.Tempo;
    } else if (word == "channel") {
      std::string name, instrument;
      words >> name >> instrument;
      // Channels are numbered in the order they are declared, from 0, and this number is the
      // column in the pattern.
      const int number = static_cast<int>(channels.size());
      channels[name] = {number, instrument == "-" ? 0 : instruments.at(instrument)};
    } else if (word == "order") {
      for (std::string name; words >> name;) song.Order.push_back(name);
    } else if (word == "pattern") {
      std::string name;
      words >> name;
      // The pointer stays valid while further patterns are added, since a std::map does not move
      // its elements. Rows that the score leaves out remain empty cells.
      pattern = &song.Patterns[name];
      filled.clear();
    } else if (const auto channel = channels.find(word); channel != channels.end() && pattern != nullptr) {
      auto [number, instrument] = channel->second;
      int& row = filled[word];
      for (std::string token; words >> token; ++row) {
        if (row >= Rows) throw std::runtime_error("more than 64 rows: " + line);
        (*pattern)[row][number] = ParseCell(token, instrument, instruments);
      }
    } else {
      throw std::runtime_error("not understood: " + line);
    }
  }
  return song;
}

void PutBigWord(std::vector<uint8_t>& out, size_t value) {
  out.push_back(static_cast<uint8_t>(value >> 8 & 0xFF));
  out.push_back(static_cast<uint8_t>(value & 0xFF));
}

void PutText(std::vector<uint8_t>& out, const std::string& text, size_t size) {
  for (size_t i = 0; i < size; ++i) out.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
}

// Lays the file out in order: title (20 bytes), 31 sample records of 30 bytes, song length at 950,
// order table from 952, the mark at 1080, then patterns of 1,024 bytes and the sample data from
// there on. These places are fixed by the format, so padding and unused slots must be written in
// full.
std::vector<uint8_t> WriteModule(const Song& song, const std::vector<Sample>& samples) {
  std::vector<uint8_t> out;
  PutText(out, song.Title, 20);
  for (int n = 0; n < SampleSlots; ++n) {
    const Sample* sample = n < int(samples.size()) ? &samples[n] : nullptr;
    const size_t words = sample != nullptr ? sample->Data.size() / 2 : 0;
    PutText(out, sample != nullptr ? sample->Name : "", 22);
    PutBigWord(out, words);
    out.push_back(0);  // finetune
    out.push_back(sample != nullptr ? sample->Volume : 0);
    PutBigWord(out, 0);                                               // loop start
    PutBigWord(out, sample != nullptr && sample->Loops ? words : 1);  // loop length, 1 = none
  }
  std::vector<std::string> pattern_names;
  // The map yields names in sorted order, and a name's place here becomes its pattern number. The
  // pattern data below is written from the same list, which keeps the order table and the data in
  // step.
  for (const auto& [name, pattern] : song.Patterns) pattern_names.push_back(name);
  out.push_back(static_cast<uint8_t>(song.Order.size()));
  out.push_back(127);
  for (size_t i = 0; i < 128; ++i) {
    size_t number = 0;
    if (i < song.Order.size()) {
      number = static_cast<size_t>(std::ranges::find(pattern_names, song.Order[i]) - pattern_names.begin());
      if (number == pattern_names.size()) throw std::runtime_error("no pattern " + song.Order[i]);
    }
    out.push_back(static_cast<uint8_t>(number));
  }
  PutText(out, "M.K.", 4);
  for (const auto& name : pattern_names) {
    // The emptiness test must come first, as front() may not be called on an empty vector. When
    // the opening pattern comes round again in the order, its first row sets the same speed again.
    bool first_row = !song.Order.empty() && name == song.Order.front();
    for (const auto& row : song.Patterns.at(name)) {
      for (int channel = 0; channel < Channels; ++channel) {
        Cell cell = row[channel];
        // The first row of the song sets its speed on the lead channel, which is empty there.
        if (first_row && channel == Channels - 1) cell.Effect = 0xF00 | song.Speed;
        // The instrument number is split between the first and third bytes, the period takes 12
        // bits and the effect 12. Instrument 6 at period 254 with effect C20 becomes 00 FE 6C 20.
        out.push_back(static_cast<uint8_t>((cell.Sample & 0xF0) | (cell.Period >> 8)));
        out.push_back(static_cast<uint8_t>(cell.Period & 0xFF));
        out.push_back(static_cast<uint8_t>((cell.Sample & 0x0F) << 4 | cell.Effect >> 8));
        out.push_back(static_cast<uint8_t>(cell.Effect & 0xFF));
      }
      first_row = false;
    }
  }
  for (const Sample& sample : samples) {
    for (const int8_t value : sample.Data) out.push_back(static_cast<uint8_t>(value));
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: demo_tune SCORE MODULE\n";
    return 2;
  }
  try {
    std::vector<Sample> samples;
    const auto instruments = DrawInstruments(samples);
    std::ifstream score(argv[1]);
    if (!score) throw std::runtime_error(std::string("cannot read ") + argv[1]);
    // The module is complete in memory before the output file is opened, so a score that throws
    // leaves an existing module as it was. A bad number from stoi or an unknown instrument from
    // at() also ends in the handler below.
    const std::vector<uint8_t> module = WriteModule(ReadScore(score, instruments), samples);
    std::ofstream(argv[2], std::ios::binary)
        .write(reinterpret_cast<const char*>(module.data()), std::ssize(module));
  } catch (const std::exception& error) {
    std::cerr << "demo_tune: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
