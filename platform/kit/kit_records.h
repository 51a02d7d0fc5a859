// The records that the sound kit shares with its programs: the card record, the module record, the
// instrument record and one channel's snapshot. Their bytes keep the kit's layout, since the programs
// read fields at fixed offsets; the static_asserts hold those offsets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace sonvexa::kit {

enum CardId : uint8_t {
  NoCard = 0,
  SoundBlaster = 1,
  SoundBlasterPro = 2,
  ProAudioSpectrum = 3,
  ProAudioSpectrumPlus = 4,
  ProAudioSpectrum16 = 5,
  SoundBlaster16 = 6,
  Aria = 8,
};

#pragma pack(push, 1)

struct SoundCardRecord {
  uint8_t Id = NoCard;
  uint16_t Version = 0;  // minor in the low byte, major in the high byte
  char Name[32] = {};    // zero-terminated
  uint16_t Port = 0;
  uint8_t Irq = 0;
  uint8_t Dma = 0;
  uint16_t MinRate = 0;  // Hz
  uint16_t MaxRate = 0;  // Hz
  uint8_t Stereo = 0;
  uint8_t MixerPresent = 0;  // not 0: the card has an SB Pro mixer
  uint8_t SampleSize = 0;    // bytes per sample

  std::string_view NameText() const;
  void SetName(std::string_view name);
};

// One instrument. The sample data itself is held by the module (`KitModule::SampleData`);
// `SampleHandle` is 0 for an instrument without a sample.
struct InstrumentRecord {
  uint8_t Type = 0;
  char Name[32] = {};
  char FileName[13] = {};
  uint32_t SampleHandle = 0;
  uint32_t Length = 0;  // bytes of signed 8-bit data
  uint16_t Rate = 0;    // Hz at middle C
  uint8_t Volume = 0;   // 0..64
  uint32_t LoopStart = 0;
  uint32_t LoopEnd = 0;  // 0: no loop

  std::string_view NameText() const;
};

struct ModuleRecord {
  uint8_t Type = 0;   // the format, see ModuleTypeName
  uint32_t Size = 0;  // bytes of memory the module takes
  uint8_t Filler = 0;
  uint8_t Reserved[3] = {};
  char Name[32] = {};  // zero-terminated
  uint8_t ChannelCount = 0;
  int8_t ChannelPans[16] = {};  // -63 (left) .. 63 (right)
  uint8_t InstrumentCount = 0;
  uint32_t InstrumentTable = 0;  // not 0 when the module has instruments (`KitModule::Instruments`)
  uint8_t PositionCount = 0;
  uint8_t Tail[76 - 64] = {};

  std::string_view NameText() const;
};

// One channel as the player last saw it.
struct ChannelSnapshot {
  uint16_t State = 0;      // bit 1: muted
  uint8_t Note = 0;        // 0 none, else 12 per octave (`NoteText`)
  uint8_t Instrument = 0;  // 0-based index into the module's instruments
  uint8_t Volume = 0;      // 0..64
  uint16_t TicksSinceNote = 0;
  uint8_t Effect = 0x80;  // the kit's effect command, 128..150; 128 none
  uint8_t Parameter = 0;
  int8_t Pan = 0;  // -63 (left) .. 63 (right)
};

#pragma pack(pop)

static_assert(sizeof(SoundCardRecord) == 46);
static_assert(offsetof(SoundCardRecord, Name) == 3);
static_assert(offsetof(SoundCardRecord, Port) == 35);
static_assert(offsetof(SoundCardRecord, Irq) == 37);
static_assert(offsetof(SoundCardRecord, Dma) == 38);
static_assert(offsetof(SoundCardRecord, MixerPresent) == 44);

static_assert(offsetof(InstrumentRecord, Name) == 1);
static_assert(offsetof(InstrumentRecord, SampleHandle) == 46);
static_assert(offsetof(InstrumentRecord, Length) == 50);
static_assert(offsetof(InstrumentRecord, LoopStart) == 57);
static_assert(offsetof(InstrumentRecord, LoopEnd) == 61);
static_assert(sizeof(InstrumentRecord) == 65);

static_assert(offsetof(ModuleRecord, Size) == 1);
static_assert(offsetof(ModuleRecord, Name) == 9);
static_assert(offsetof(ModuleRecord, ChannelCount) == 41);
static_assert(offsetof(ModuleRecord, ChannelPans) == 42);
static_assert(offsetof(ModuleRecord, InstrumentCount) == 58);
static_assert(offsetof(ModuleRecord, InstrumentTable) == 59);
static_assert(offsetof(ModuleRecord, PositionCount) == 63);
static_assert(sizeof(ModuleRecord) == 76);

static_assert(sizeof(ChannelSnapshot) == 10);
static_assert(offsetof(ChannelSnapshot, Effect) == 7);

}  // namespace sonvexa::kit
