// The resident FM music driver: plays Creative Music (CMF) data from memory on the OPL2, from the timer
// interrupt at the clock that the caller sets. It stands behind a software interrupt among 80h to BFh,
// with "FMDRV" at 103h of its segment so that programs find it, and takes the function in BX, an
// argument in AX, a far address in DX:AX and a count in CX:
//
//  1  address of the status byte (DX:AX); the previous one comes back in DX:AX
//  2  instruments (DX:AX), CX of them        4  clock: the timer's divisor (AX)
//  5  transposition in semitones (AX)        6  play the music at DX:AX; AX 0: started
//  7  stop                                   8  reset
//  9  pause                                 10  resume
//
// The status byte is non-zero while music plays and 0 once it has stopped. The music is the format's
// stream of MIDI events, each after a delta time in ticks; on top of MIDI it has its own controllers:
// 66h marker (the status byte takes its value), 67h rhythm mode, 68h and 69h a pitch offset up and down in
// 1/128 semitones. The music ends at the end-of-track event, at any event that it cannot be, or where it
// would run past the end of its segment.
#pragma once

#include <array>
#include <cstdint>

#include "platform/pc/machine.h"

namespace sonvexa::creative {

namespace fm_function {
constexpr uint16_t SetStatusAddress = 1;
constexpr uint16_t SetInstruments = 2;
constexpr uint16_t SetClock = 4;
constexpr uint16_t Transpose = 5;
constexpr uint16_t Play = 6;
constexpr uint16_t Stop = 7;
constexpr uint16_t Reset = 8;
constexpr uint16_t Pause = 9;
constexpr uint16_t Resume = 10;
}  // namespace fm_function

class FmDriver {
 public:
  static constexpr uint8_t DefaultVector = 0x80;
  static constexpr uint16_t SignatureOffset = 0x103;
  static constexpr uint16_t EntryOffset = 0x110;
  static constexpr uint16_t FmPort = 0x388;
  static constexpr uint32_t InstrumentSize = 16;

  explicit FmDriver(Machine& machine, uint8_t vector = DefaultVector);
  ~FmDriver();
  FmDriver(const FmDriver&) = delete;
  FmDriver& operator=(const FmDriver&) = delete;

  bool Playing() const { return playing_; }

 private:
  struct Voice {
    int Channel = -1;  // the MIDI channel of the last note, -1 for none yet
    uint8_t Note = 0;
    bool On = false;
    uint32_t Age = 0;
    int Program = -1;  // the instrument loaded into the voice
  };
  struct Channel {
    uint8_t Program = 0;
    int Bend = 0;         // -8192 to 8191, two semitones at the ends
    int PitchOffset = 0;  // 1/128 semitones, from the controllers 68h and 69h
  };

  void Call(RegisterSet& regs);
  void OnTimer();
  void SetTimer(uint32_t divisor);
  void Write(uint8_t reg, uint8_t value);

  void StartMusic(FarPtr music);
  void StopMusic();
  void Silence();
  bool ReadByte(uint8_t& value);
  bool ReadDelta(uint32_t& ticks);
  // Plays the events that are due now; false when the music has ended.
  bool PlayDueEvents();
  bool PlayEvent(uint8_t status);

  void NoteOn(int channel, uint8_t note, uint8_t velocity);
  void NoteOff(int channel, uint8_t note);
  void Controller(int channel, uint8_t number, uint8_t value);
  void SetRhythm(bool on);
  void LoadInstrument(int program, int modulator, int carrier, int voice, uint8_t velocity);
  void SetPitch(int voice, int channel, uint8_t note, bool key_on);
  void RefreshPitches();
  int MelodyVoices() const { return rhythm_ ? 6 : 9; }

  Machine& machine_;
  uint8_t vector_;
  FarPtr previous_vector_;
  FarPtr previous_timer_;
  FarPtr status_;
  FarPtr instruments_;
  uint16_t instrument_count_ = 0;
  uint32_t divisor_ = 0x10000;
  uint32_t bios_count_ = 0;
  int transposition_ = 0;

  bool playing_ = false;
  bool paused_ = false;
  uint16_t segment_ = 0;
  uint32_t at_ = 0;  // offset in the segment; beyond FFFFh the music has run out
  uint8_t running_status_ = 0;
  uint32_t wait_ = 0;

  bool rhythm_ = false;
  uint8_t drums_ = 0;  // the key bits of register BDh
  std::array<Voice, 9> voices_{};
  std::array<Channel, 16> channels_{};
  uint32_t clock_ = 0;

  Routine entry_;
  Routine timer_;
};

}  // namespace sonvexa::creative
