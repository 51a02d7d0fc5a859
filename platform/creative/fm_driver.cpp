/*
 * Plays music from real-mode memory on an OPL2 chip, as a resident driver called through a
 * software interrupt with the function in BX. Call starts, stops or adjusts the music, and the
 * hooked timer interrupt then drives it: OnTimer counts down the wait in PlayDueEvents, which
 * reads events and hands them to PlayEvent, which turns them into register writes. A false result
 * anywhere along that path means the end of the music or unreadable data, and OnTimer answers it
 * with StopMusic. The caller can follow progress through a status byte, which is 1 at the start, 0
 * when stopped and otherwise the last nonzero marker.
 */
#include "platform/creative/fm_driver.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "platform/pc/bits.h"
#include "platform/pc/interrupt_controller.h"
#include "platform/pc/real_memory.h"

namespace sonvexa::creative {
namespace {

// The explicit length keeps the final zero in the text; a view made from the literal alone would
// end before it.
constexpr std::string_view Signature{"FMDRV\0", 6};

// OPL2 registers; operator registers are indexed by the operator's offset, channel ones by the voice.
constexpr uint8_t WaveSelectEnable = 0x01;
constexpr uint8_t Characteristic = 0x20;  // am, vibrato, sustain, key scale rate, multiple
constexpr uint8_t Level = 0x40;           // key scale level, total level (attenuation)
constexpr uint8_t AttackDecay = 0x60;
constexpr uint8_t SustainRelease = 0x80;
constexpr uint8_t FrequencyLow = 0xA0;
constexpr uint8_t KeyBlockHigh = 0xB0;  // --x----- key on, ---bbb-- block, ------ff F-number high
constexpr uint8_t Rhythm = 0xBD;        // --x----- rhythm mode, ---x---- bass drum ... -------x hi-hat
constexpr uint8_t FeedbackConnection = 0xC0;
constexpr uint8_t WaveSelect = 0xE0;
constexpr int KeyOnBit = 5;
constexpr int RhythmBit = 5;
constexpr uint8_t TotalLevelMask = 0x3F;

// Operator offsets run in groups of six, three modulators and then their three carriers, so a
// carrier lies three above its modulator: voice 3 uses 0x08 and 0x0B.
constexpr std::array<uint8_t, 9> ModulatorOf{0x00, 0x01, 0x02, 0x08, 0x09, 0x0A, 0x10, 0x11, 0x12};
constexpr uint8_t CarrierOf(int voice) { return ModulatorOf[voice] + 3; }

// The instrument record: the two operators' registers side by side, then feedback and connection.
namespace instrument {
// Each offset below names the modulator's byte and the carrier's follows it, which is why
// LoadInstrument adds the side, 0 or 1. The feedback byte serves the whole voice and has no
// partner.
constexpr int ModulatorCharacteristic = 0;
constexpr int ModulatorLevel = 2;
constexpr int ModulatorAttackDecay = 4;
constexpr int ModulatorSustainRelease = 6;
constexpr int ModulatorWave = 8;
constexpr int FeedbackConnection = 10;
}  // namespace instrument

// The drums of rhythm mode on MIDI channels 11 to 15: the voice whose pitch they take, their operator
// and their key bit in register BDh.
struct Drum {
  int Voice;
  uint8_t Operator;
  int KeyBit;
};
constexpr int FirstDrumChannel = 11;
// Indexed by channel minus 11. Voices 7 and 8 each serve two drums, one per operator, so those
// pairs share a pitch and the later note sets it for both.
constexpr std::array<Drum, 5> Drums{{{6, 0x13, 4}, {7, 0x14, 3}, {8, 0x12, 2}, {8, 0x15, 1}, {7, 0x11, 0}}};
constexpr int BassDrumVoice = 6;

namespace midi {
constexpr uint8_t NoteOff = 0x80;
constexpr uint8_t NoteOn = 0x90;
constexpr uint8_t KeyPressure = 0xA0;
constexpr uint8_t Control = 0xB0;
constexpr uint8_t Program = 0xC0;
constexpr uint8_t ChannelPressure = 0xD0;
constexpr uint8_t PitchBend = 0xE0;
constexpr uint8_t SystemExclusive = 0xF0;
constexpr uint8_t SystemExclusiveMore = 0xF7;
constexpr uint8_t Meta = 0xFF;
constexpr uint8_t EndOfTrack = 0x2F;
constexpr int BendCentre = 8192;
}  // namespace midi

namespace cmf_control {
constexpr uint8_t Marker = 0x66;
constexpr uint8_t RhythmMode = 0x67;
constexpr uint8_t PitchUp = 0x68;
constexpr uint8_t PitchDown = 0x69;
}  // namespace cmf_control

constexpr int StatusReadsAfterIndex = 6;
constexpr int StatusReadsAfterData = 35;
constexpr uint32_t BiosDivisor = 0x10000;
// One past the last offset of a segment. The read position may reach this value, which lets
// ReadByte end the music there instead of wrapping round to offset 0.
constexpr uint32_t SegmentEnd = 0x10000;
constexpr int MaxDeltaBytes = 4;

// The F-number and block of a pitch in 1/128 semitones, MIDI note 69 being 440 Hz.
struct Frequency {
  uint16_t Number;
  uint8_t Block;
};
// Starts from the F-number that block 0 would need and halves it, raising the block each time,
// until it fits in ten bits. Pitch 69 * 128 is 440 Hz: 9280 is halved four times to 580, so the
// result is number 580 in block 4.
Frequency FrequencyOf(int pitch) {
  const double hz = 440.0 * std::exp2((pitch / 128.0 - 69) / 12);
  double number = hz * (1 << 20) / 49716.0;
  uint8_t block = 0;
  while (number >= 1024 && block < 7) {
    number /= 2;
    ++block;
  }
  // The clamp also catches a value just under 1024 that rounds up to it, and pitches too high even
  // for block 7; an eleventh bit would spill into the block bits of the register.
  return {static_cast<uint16_t>(std::clamp(std::lround(number), 0L, 1023L)), block};
}

}  // namespace

// Both old vectors are kept, since the timer handler passes ticks on to the previous one and the
// destructor puts both back.
FmDriver::FmDriver(Machine& machine, uint8_t vector)
    : machine_(machine),
      vector_(vector),
      entry_(machine.Routines, {FmDriverSegment, EntryOffset}, [this](RegisterSet& regs) { Call(regs); }),
      timer_(machine.Routines, [this](RegisterSet&) { OnTimer(); }) {
  machine_.Memory.SetText({FmDriverSegment, SignatureOffset}, Signature);
  previous_vector_ = machine_.Vector(vector_);
  machine_.SetVector(vector_, entry_.Address());
  previous_timer_ = machine_.Vector(TimerVector);
  machine_.SetVector(TimerVector, timer_.Address());
  Silence();
}

// Music and clock are reset first, and the vectors go back before entry_ and timer_ are destroyed
// as members, so that neither vector is left pointing at a routine that is gone.
FmDriver::~FmDriver() {
  StopMusic();
  SetTimer(BiosDivisor);
  machine_.SetVector(TimerVector, previous_timer_);
  machine_.SetVector(vector_, previous_vector_);
  machine_.Memory.SetText({FmDriverSegment, SignatureOffset}, std::string(Signature.size(), '\0'));
}

// Far pointers arrive as DX:AX. SetStatusAddress hands the previous address back in the same
// registers, so a caller can restore it.
void FmDriver::Call(RegisterSet& regs) {
  switch (regs.BX) {
    case fm_function::SetStatusAddress: {
      const FarPtr previous = status_;
      status_ = {regs.DX, regs.AX};
      regs.DX = previous.Segment;
      regs.AX = previous.Offset;
      break;
    }
    case fm_function::SetInstruments:
      instruments_ = {regs.DX, regs.AX};
      instrument_count_ = regs.CX;
      break;
    // AX cannot hold 65536, so 0 stands for it, the slowest clock.
    case fm_function::SetClock: SetTimer(regs.AX == 0 ? BiosDivisor : regs.AX); break;
    case fm_function::Transpose:
      transposition_ = static_cast<int16_t>(regs.AX);
      RefreshPitches();
      break;
    case fm_function::Play:
      StartMusic({regs.DX, regs.AX});
      regs.AX = 0;
      break;
    case fm_function::Stop: StopMusic(); break;
    // Reset also drops the transposition, the instruments and the music clock, which Stop leaves
    // as they are.
    case fm_function::Reset:
      StopMusic();
      SetTimer(BiosDivisor);
      transposition_ = 0;
      instrument_count_ = 0;
      break;
    case fm_function::Pause:
      if (playing_ && !paused_) {
        paused_ = true;
        for (size_t v = 0; v < voices_.size(); ++v) {
          // The key is released but the voice stays marked as on, so that Resume knows which notes
          // to strike again. A transposition made during the pause is picked up then, because
          // SetPitch works the pitch out anew.
          if (voices_[v].On) SetPitch(static_cast<int>(v), voices_[v].Channel, voices_[v].Note, false);
        }
      }
      break;
    case fm_function::Resume:
      if (paused_) {
        paused_ = false;
        for (size_t v = 0; v < voices_.size(); ++v) {
          if (voices_[v].On) SetPitch(static_cast<int>(v), voices_[v].Channel, voices_[v].Note, true);
        }
      }
      break;
    default: break;
  }
}

// The timer runs at the music's clock; the BIOS tick is passed on at its own rate.
void FmDriver::OnTimer() {
  if (playing_ && !paused_ && !PlayDueEvents()) StopMusic();
  // Adds up timer counts until a whole BIOS tick of 65536 has passed. With a divisor of 0x4000,
  // every fourth interrupt goes to the previous handler. A divisor is at most 65536, so one
  // subtraction always brings the count back below a tick.
  bios_count_ += divisor_;
  if (bios_count_ >= BiosDivisor) {
    bios_count_ -= BiosDivisor;
    machine_.CallHandler(previous_timer_);
  } else {
    // The previous handler acknowledges the interrupt itself when it is called; on the other ticks
    // this must be done here, or the controller would hold back further timer interrupts.
    machine_.Out(pic::MasterCommandPort, pic::EndOfInterrupt);
  }
}

void FmDriver::SetTimer(uint32_t divisor) {
  divisor_ = divisor;
  // The timer chip takes its divisor as two separate bytes, so no interrupt may come between them.
  // The cast turns 65536 into 0, which the chip counts as 65536.
  InterruptsOff off(machine_);
  pit::LoadChannel0(machine_, static_cast<uint16_t>(divisor));
}

// The chip needs a few microseconds after an index and more after data; reads of its status wait them.
void FmDriver::Write(uint8_t reg, uint8_t value) {
  machine_.Out(FmPort, reg);
  for (int n = 0; n < StatusReadsAfterIndex; ++n) machine_.In(FmPort);
  machine_.Out(FmPort + 1, value);
  for (int n = 0; n < StatusReadsAfterData; ++n) machine_.In(FmPort);
}

void FmDriver::Silence() {
  // Bit 5 lets the wave select registers take effect; without it an OPL2 plays plain sine waves.
  Write(WaveSelectEnable, 0x20);
  for (int v = 0; v < 9; ++v) {
    Write(KeyBlockHigh + v, 0);
    // Key-off alone would let the release phase ring on, so both operators are also set to full
    // attenuation.
    Write(Level + ModulatorOf[v], TotalLevelMask);
    Write(Level + CarrierOf(v), TotalLevelMask);
  }
  drums_ = 0;
  rhythm_ = false;
  Write(Rhythm, 0);
  voices_ = {};
  // Programs, bends and pitch offsets fall back to their defaults too, so nothing carries over
  // from one piece to the next. The transposition is not touched.
  channels_ = {};
}

void FmDriver::StartMusic(FarPtr music) {
  StopMusic();
  segment_ = music.Segment;
  at_ = music.Offset;
  running_status_ = 0;
  playing_ = true;
  paused_ = false;
  if (status_) machine_.Memory.SetByte(status_, 1);
  // The music begins with a wait, not with an event. If even that cannot be read, the status byte
  // goes straight back to 0.
  if (!ReadDelta(wait_)) StopMusic();
}

void FmDriver::StopMusic() {
  // The chip is silenced only if music was playing, but the status byte is cleared in either case.
  const bool was_playing = playing_;
  playing_ = false;
  paused_ = false;
  if (was_playing) Silence();
  if (status_) machine_.Memory.SetByte(status_, 0);
}

bool FmDriver::ReadByte(uint8_t& value) {
  if (at_ >= SegmentEnd) return false;
  value = machine_.Memory.Byte({segment_, static_cast<uint16_t>(at_)});
  ++at_;
  return true;
}

// Reads a number of seven bits per byte, highest first, where a set top bit means that more
// follows: 0x81 0x48 gives 1 * 128 + 72 = 200. A fourth byte that still asks for more is refused.
bool FmDriver::ReadDelta(uint32_t& ticks) {
  ticks = 0;
  for (int n = 0; n < MaxDeltaBytes; ++n) {
    uint8_t byte = 0;
    if (!ReadByte(byte)) return false;
    ticks = ticks << 7 | (byte & 0x7F);
    if (!Bit(byte, 7)) return true;
  }
  return false;
}

// Runs once per music tick. An event followed by a wait of 0 belongs to the same tick, so the loop
// goes on until a wait above 0 is read. The clock counted here dates the voices for NoteOn.
bool FmDriver::PlayDueEvents() {
  ++clock_;
  if (wait_ > 0) --wait_;
  while (wait_ == 0) {
    uint8_t byte = 0;
    if (!ReadByte(byte)) return false;
    uint8_t status = byte;
    if (!Bit(byte, 7)) {
      // Running status: the byte is the first data byte of another event like the one before.
      if (running_status_ == 0) return false;
      status = running_status_;
      // Steps back so that PlayEvent reads this byte again as its first data byte.
      --at_;
    }
    if (!PlayEvent(status)) return false;
    if (!playing_) return false;
    if (!ReadDelta(wait_)) return false;
  }
  return true;
}

// Reads all data bytes of an event before acting, ignored kinds included, because the read
// position must end at the next wait.
bool FmDriver::PlayEvent(uint8_t status) {
  const int channel = status & 0x0F;
  uint8_t first = 0;
  uint8_t second = 0;
  switch (status & 0xF0) {
    case midi::NoteOff:
    case midi::NoteOn:
    case midi::KeyPressure:
    case midi::Control:
    case midi::PitchBend:
      if (!ReadByte(first) || !ReadByte(second)) return false;
      break;
    case midi::Program:
    case midi::ChannelPressure:
      if (!ReadByte(first)) return false;
      break;
    default: break;
  }
  // Only channel events are remembered; system exclusive and meta events leave the running status
  // as it was.
  if (status < midi::SystemExclusive) running_status_ = status;

  switch (status & 0xF0) {
    case midi::NoteOff: NoteOff(channel, first & 0x7F); return true;
    case midi::NoteOn:
      // A note-on with velocity 0 counts as a note-off, which lets a piece keep one running status
      // for both.
      if (second == 0) {
        NoteOff(channel, first & 0x7F);
      } else {
        NoteOn(channel, first & 0x7F, second & 0x7F);
      }
      return true;
    case midi::KeyPressure:
    case midi::ChannelPressure: return true;
    case midi::Control: Controller(channel, first, second); return true;
    case midi::Program: channels_[channel].Program = first & 0x7F; return true;
    case midi::PitchBend:
      // Two 7-bit halves, low one first, give 0 to 16383; taking off the centre leaves -8192 to
      // 8191, with 0 for no bend.
      channels_[channel].Bend = ((second & 0x7F) << 7 | (first & 0x7F)) - midi::BendCentre;
      RefreshPitches();
      return true;
    default: break;
  }

  uint32_t length = 0;
  if (status == midi::SystemExclusive || status == midi::SystemExclusiveMore) {
    if (!ReadDelta(length)) return false;
    // The contents are skipped. Ending exactly at the segment end is still accepted here, and the
    // next read then stops the music.
    at_ += length;
    return at_ <= SegmentEnd;
  }
  if (status == midi::Meta) {
    uint8_t type = 0;
    if (!ReadByte(type) || !ReadDelta(length)) return false;
    if (type == midi::EndOfTrack) return false;
    at_ += length;
    return at_ <= SegmentEnd;
  }
  return false;  // no other status byte belongs in the music
}

void FmDriver::Controller(int channel, uint8_t number, uint8_t value) {
  switch (number) {
    case cmf_control::Marker:
      // A marker of 0 is not stored, since 0 in the status byte tells the caller that the music
      // has stopped.
      if (status_ && value != 0) machine_.Memory.SetByte(status_, value);
      break;
    case cmf_control::RhythmMode: SetRhythm(value != 0); break;
    case cmf_control::PitchUp:
      channels_[channel].PitchOffset = value;
      RefreshPitches();
      break;
    case cmf_control::PitchDown:
      channels_[channel].PitchOffset = -value;
      RefreshPitches();
      break;
    default: break;
  }
}

void FmDriver::SetRhythm(bool on) {
  // A repeated request must not cut off what is sounding.
  if (on == rhythm_) return;
  rhythm_ = on;
  // Voices 6 to 8 pass between melody and drums, so their keys are released and their notes
  // forgotten in both directions.
  for (int v = 6; v < 9; ++v) {
    if (voices_[v].On) Write(KeyBlockHigh + v, 0);
    voices_[v] = {};
  }
  drums_ = 0;
  Write(Rhythm, static_cast<uint8_t>(on ? 1 << RhythmBit : 0));
}

// Loads one or both operators of an instrument record. A carrier below 0 means a drum with a
// single operator, which takes the modulator half of the record; a voice below 0 leaves the
// feedback register alone, as two drums share it.
void FmDriver::LoadInstrument(int program, int modulator, int carrier, int voice, uint8_t velocity) {
  // An unknown program falls back to the first instrument; with no instruments at all the
  // registers keep what they hold.
  if (program >= instrument_count_) program = 0;
  if (instrument_count_ == 0) return;
  const FarPtr record = instruments_ + static_cast<int64_t>(program) * InstrumentSize;
  const auto byte = [&](int n) { return machine_.Memory.Byte(record + n); };
  // Softer notes are quieter by up to 24 dB, in steps of 0.75 dB.
  const auto level = [&](uint8_t value) {
    // Velocity 127 adds nothing, velocity 64 adds 63 / 4 = 15 steps, about 11 dB. The sum stops at
    // 63 so that it cannot run into the key scale bits above it.
    const int attenuation = std::min<int>(TotalLevelMask, (value & TotalLevelMask) + (127 - velocity) / 4);
    return static_cast<uint8_t>((value & ~TotalLevelMask) | attenuation);
  };
  const int sides = carrier >= 0 ? 2 : 1;
  for (int side = 0; side < sides; ++side) {
    const int op = side == 0 ? modulator : carrier;
    Write(Characteristic + op, byte(instrument::ModulatorCharacteristic + side));
    const uint8_t scale_level = byte(instrument::ModulatorLevel + side);
    // The carrier sounds; the modulator only colours, unless both sound side by side.
    const bool sounding = side == 1 || carrier < 0 || Bit(byte(instrument::FeedbackConnection), 0);
    Write(Level + op, sounding ? level(scale_level) : scale_level);
    Write(AttackDecay + op, byte(instrument::ModulatorAttackDecay + side));
    Write(SustainRelease + op, byte(instrument::ModulatorSustainRelease + side));
    Write(WaveSelect + op, byte(instrument::ModulatorWave + side));
  }
  if (voice >= 0) Write(FeedbackConnection + voice, byte(instrument::FeedbackConnection));
}

void FmDriver::SetPitch(int voice, int channel, uint8_t note, bool key_on) {
  const Channel& c = channels_[channel];
  // Everything is in 1/128 semitones. A full bend of 8192 comes to 256, two semitones; the
  // controller's offset is already in this unit.
  const int pitch = (note + transposition_) * 128 + c.Bend * 2 * 128 / midi::BendCentre + c.PitchOffset;
  const Frequency f = FrequencyOf(pitch);
  Write(FrequencyLow + voice, LowByte(f.Number));
  // Key bit, block and the top two F-number bits share one register. For the 440 Hz example, 580
  // is 0x244, so the low byte is 0x44 and this one, with the key on, is 0x20 | 4 << 2 | 2 = 0x32.
  Write(KeyBlockHigh + voice,
        static_cast<uint8_t>((key_on ? 1 << KeyOnBit : 0) | f.Block << 2 | HighByte(f.Number)));
}

void FmDriver::RefreshPitches() {
  for (int v = 0; v < MelodyVoices(); ++v) {
    // While paused the keys must stay released, and writing a pitch here would press them again.
    if (voices_[v].On && !paused_) SetPitch(v, voices_[v].Channel, voices_[v].Note, true);
  }
}

void FmDriver::NoteOn(int channel, uint8_t note, uint8_t velocity) {
  if (rhythm_ && channel >= FirstDrumChannel) {
    const Drum& drum = Drums[channel - FirstDrumChannel];
    const int program = channels_[channel].Program;
    if (drum.Voice == BassDrumVoice) {
      // The bass drum is the one drum that uses both operators of its voice.
      LoadInstrument(program, ModulatorOf[BassDrumVoice], CarrierOf(BassDrumVoice), BassDrumVoice, velocity);
    } else {
      LoadInstrument(program, drum.Operator, -1, -1, velocity);
    }
    // The voice's own key bit stays off, since in rhythm mode the drums are struck through
    // register BDh.
    SetPitch(drum.Voice, channel, note, false);
    // The chip starts a drum when its bit goes from 0 to 1, so the bit is cleared first; otherwise
    // a drum struck twice without a note-off would stay silent the second time.
    drums_ = WithBit(drums_, drum.KeyBit, false);
    Write(Rhythm, static_cast<uint8_t>(1 << RhythmBit | drums_));
    drums_ = WithBit(drums_, drum.KeyBit, true);
    Write(Rhythm, static_cast<uint8_t>(1 << RhythmBit | drums_));
    return;
  }
  // A free voice that last played this instrument, else any free one, else the oldest.
  const int program = channels_[channel].Program;
  int chosen = -1;
  for (int v = 0; v < MelodyVoices(); ++v) {
    const Voice& voice = voices_[v];
    if (voice.On) continue;
    // Among free voices with the same program the one released longest ago wins, which gives the
    // others time to fade out.
    if (chosen < 0 || (voice.Program == program && voices_[chosen].Program != program) ||
        (voice.Program == voices_[chosen].Program && voice.Age < voices_[chosen].Age)) {
      chosen = v;
    }
  }
  if (chosen < 0) {
    chosen = 0;
    for (int v = 1; v < MelodyVoices(); ++v) {
      if (voices_[v].Age < voices_[chosen].Age) chosen = v;
    }
    // The stolen voice's key has to go off first, because the new note's attack starts only when
    // the key bit changes from 0 to 1.
    Write(KeyBlockHigh + chosen, 0);
  }
  Voice& voice = voices_[chosen];
  LoadInstrument(program, ModulatorOf[chosen], CarrierOf(chosen), chosen, velocity);
  // The program stays recorded after the note ends, and the search above relies on it.
  voice = {.Channel = channel, .Note = note, .On = true, .Age = clock_, .Program = program};
  if (!paused_) SetPitch(chosen, channel, note, true);
}

void FmDriver::NoteOff(int channel, uint8_t note) {
  if (rhythm_ && channel >= FirstDrumChannel) {
    drums_ = WithBit(drums_, Drums[channel - FirstDrumChannel].KeyBit, false);
    Write(Rhythm, static_cast<uint8_t>(1 << RhythmBit | drums_));
    return;
  }
  for (int v = 0; v < MelodyVoices(); ++v) {
    Voice& voice = voices_[v];
    if (voice.On && voice.Channel == channel && voice.Note == note) {
      voice.On = false;
      // From here on the age counts from the release, no longer from the start of the note.
      voice.Age = clock_;
      // Writes the same pitch with the key off, so the release fades at the note's own pitch.
      SetPitch(v, channel, note, false);
    }
  }
}

}  // namespace sonvexa::creative
