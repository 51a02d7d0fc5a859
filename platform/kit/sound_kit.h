// The sound kit: card probes, one-call set-up, the channel mixer, the module player with its loaders
// and the timer service, behind the small set of calls that the kit's programs make. libxmp does the
// loading, sequencing and mixing; the kit keeps the records, the states and the units of its callers
// (0-based channels, pans -63..63, volumes 0..64, timer divisors of the 1,193,182 Hz clock).
//
// The kit runs in one thread. `Render` is the mixer's output: the card driver calls it from the card's
// block-end interrupt for every half of its ring, and the player, the timer routines and every position
// or speed change move on in the time of the sound rendered.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kit/card_driver.h"
#include "platform/kit/kit_records.h"
#include "platform/runtime/exit_chain.h"

namespace sonvexa {
class Runtime;
}  // namespace sonvexa

namespace sonvexa::kit {

// Results of `SoundSystemInit`.
namespace init_result {
constexpr int16_t Ok = 0;
constexpr int16_t NoCard = -1;
constexpr int16_t DeviceError = -2;
constexpr int16_t NoMemory = -3;
constexpr int16_t MixerError = -4;
constexpr int16_t PlayerError = -5;
}  // namespace init_result

// Results of a module load (`ModuleLoadError`).
namespace load_result {
constexpr int16_t Ok = 0;
constexpr int16_t Warning = 1;  // loaded, but the records could not hold all of it
constexpr int16_t NoMemory = -1;
constexpr int16_t Unreadable = -2;
constexpr int16_t UnknownFormat = -3;
}  // namespace load_result

// `ModuleRecord::Type` of the formats the loaders read.
namespace module_type {
constexpr uint8_t ProTracker = 1;
constexpr uint8_t ScreamTracker2 = 2;
constexpr uint8_t AdvancedModule = 3;
constexpr uint8_t ScreamTracker3 = 6;
}  // namespace module_type

// Options of `ModuleLoad`.
constexpr uint16_t LowQuality = 1 << 0;

// `PlayerState` bits.
namespace player_state {
constexpr uint16_t Playing = 1 << 0;
constexpr uint16_t Paused = 1 << 1;
}  // namespace player_state

// `PlayerChannelState` bits.
constexpr uint16_t ChannelMuted = 1 << 1;

constexpr uint32_t TimerClock = 1'193'182;  // Hz
constexpr uint16_t MaxBufferSize = 16384;   // bytes
constexpr uint16_t MinBufferSize = 256;     // bytes

std::string_view ModuleTypeName(uint8_t type);
std::string NoteText(uint8_t note);
// XORs 80h into every byte: signed samples become unsigned and back.
void MixerFlipSampleSign(std::span<uint8_t> bytes);

class Player;

// A module the kit has loaded: its record, its instruments with their sample data, and the order
// table. The module owns all of its memory.
class KitModule {
 public:
  ~KitModule();
  KitModule(const KitModule&) = delete;
  KitModule& operator=(const KitModule&) = delete;

  ModuleRecord Record;
  std::vector<InstrumentRecord> Instruments;
  // The pattern (0-based) at each order position.
  std::vector<uint8_t> PositionPatterns;

  // Signed 8-bit data of an instrument (0-based), empty when it has none.
  std::span<const int8_t> SampleData(size_t instrument) const;

 private:
  friend class SoundKit;
  KitModule() = default;
  void* context_ = nullptr;  // the library's context, which holds the module
  std::vector<std::vector<int8_t>> samples_;
  int channel_count_ = 0;
  bool low_quality_ = false;  // loaded with option 1
};

class SoundKit {
 public:
  // `card_setting` names the machine's card as SONVEXA_CARD does: sbpro (also when empty), sb, sb16,
  // pas16, aria or none.
  // Without a machine nothing reaches a card: the caller takes the sound through `Render`.
  SoundKit(ExitChain& exits, std::string_view card_setting);
  // The kit of a program: the card of SONVEXA_CARD, driven on the program's machine, with the DMA ring
  // taken from its heap.
  explicit SoundKit(Runtime& runtime);
  ~SoundKit();
  SoundKit(const SoundKit&) = delete;
  SoundKit& operator=(const SoundKit&) = delete;

  // Each copies its card's template into `card`, looks for the card and fills in port, IRQ, DMA and
  // version when it is there; 0 when found.
  int ProbeAria(SoundCardRecord& card) const;
  int ProbePas(SoundCardRecord& card) const;
  int ProbeSoundBlaster16(SoundCardRecord& card) const;
  int ProbeSoundBlasterPro(SoundCardRecord& card) const;
  int ProbeSoundBlaster(SoundCardRecord& card) const;

  // The routine runs at program end, the one registered last first; not once the kit is gone, since
  // the kit closes all of its parts as it goes.
  void RegisterExitRoutine(std::function<void()> routine);

  // Sets up driver, mixer, timer service and player for the given card, whose ID the kit takes as it
  // stands unless the machine has no card. A port of 0 or FFFFh is the card's own; a rate or buffer
  // of 0 is the kit's lowest. Without a card record, the kit probes for the card itself.
  int16_t SoundSystemInit(const SoundCardRecord* card, uint16_t rate, uint16_t buffer_size, uint16_t options);
  bool Ready() const { return ready_; }
  const SoundCardRecord& Card() const { return card_; }
  uint16_t BufferSize() const { return buffer_size_; }
  // The card driver; none without a machine.
  const CardDriver* Driver() const { return driver_.get(); }

  // Loads MOD, S3M, STM or AMF from the file's bytes; `ModuleLoadAmf` takes AMF alone. Nil on failure,
  // with the reason in `ModuleLoadError`. Option 1 is low quality: the mixer plays the module's samples
  // without interpolating between their values, which sounds rougher and costs less.
  KitModule* ModuleLoad(std::span<const uint8_t> file, uint16_t options);
  KitModule* ModuleLoadAmf(std::span<const uint8_t> file, uint16_t options);
  int16_t ModuleLoadError = load_result::Ok;
  void ModuleFree(KitModule* module);

  // Mixer.
  void MixerStartOutput();
  bool OutputRunning() const { return output_running_; }
  int MixerOpenChannels(int count, int volume_table, const void* table);
  void MixerSetMasterVolume(uint8_t volume);  // 0..64
  uint8_t MixerMasterVolume() const { return master_volume_; }
  uint16_t MixerMixRate() const { return rate_; }
  uint8_t MixerChannelVolume(int channel);  // 0..64
  void MixerClose();

  // Player. Channels are 0-based; a channel the module lacks is ignored.
  int PlayerStart(KitModule* module, uint16_t options);  // options bit 0: loop the song
  void PlayerStop();
  void PlayerPause();
  void PlayerResume();
  uint16_t PlayerState() const;
  int PlayerPosition() const;  // 0-based order position
  int PlayerRow() const;       // 0-based
  // Whether the player has played the row (0-based) of the order position, or a later row of it, since
  // the last call for that position, or plays it now. A caller that looks now and then sees a row that
  // lasted less than the time between two looks.
  bool PlayerReachedRow(int position, int row);
  void PlayerStepPosition(int step);
  uint16_t PlayerSpeedTempo() const;               // speed in the low byte, BPM in the high byte
  void PlayerSetSpeedTempo(uint16_t speed_tempo);  // a 0 byte keeps that value
  void PlayerSetChannelPan(int channel, int pan);  // -63..63
  uint16_t PlayerChannelState(int channel) const;
  void PlayerMuteChannel(int channel);
  void PlayerUnmuteChannel(int channel);
  const ChannelSnapshot& PlayerChannelSnapshot(int channel);
  void PlayerClose();

  // Timer service: the routine runs TimerClock / divisor times a second. Handles start at 1.
  int TimerAddRoutine(std::function<void()> routine, uint16_t divisor);
  void TimerRemoveRoutine(int handle);
  void TimerClose();
  bool TimerOpen() const { return timer_open_; }
  // Moves the timer service on by `clocks` of the timer clock, running the routines that are due.
  void TimerAdvance(uint32_t clocks);

  // Fills `frames` (interleaved left, right) with the mixer's output, silence when nothing plays.
  void Render(std::span<int16_t> frames);

 private:
  struct TimerRoutine {
    int Handle = 0;
    std::function<void()> Routine;
    uint16_t Divisor = 0;
    uint32_t Clocks = 0;  // since the last call
  };

  int Probe(SoundCardRecord& card, CardId id) const;
  KitModule* Load(std::span<const uint8_t> file, uint16_t options, bool amf_only);
  bool HasChannel(int channel) const;
  void PlayFrame();
  void InjectRowEffect(int channel, uint8_t effect, uint8_t parameter, uint8_t effect2, uint8_t parameter2);

  ExitChain& exits_;
  std::unique_ptr<CardDriver> driver_;
  std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
  CardId machine_card_ = SoundBlasterPro;
  SoundCardRecord card_{};
  bool ready_ = false;
  uint16_t rate_ = 0;
  uint16_t buffer_size_ = 0;

  bool output_running_ = false;
  int open_channels_ = 0;
  uint8_t master_volume_ = 64;

  KitModule* playing_ = nullptr;
  bool loop_ = false;
  bool paused_ = false;
  bool stopped_ = true;
  int position_ = 0;
  int row_ = 0;
  uint8_t speed_ = 6;
  uint8_t tempo_ = 125;
  std::vector<uint16_t> channel_states_;
  std::vector<int8_t> channel_pans_;
  std::vector<ChannelSnapshot> snapshots_;
  ChannelSnapshot snapshot_;
  std::vector<uint16_t> ticks_since_note_;
  // For each order position, one more than the highest row played there since the last look.
  std::vector<int> rows_reached_;
  // The frame the library rendered last, of which `pending_offset_` frames are used.
  std::vector<int16_t> pending_;
  size_t pending_offset_ = 0;

  bool timer_open_ = false;
  std::vector<TimerRoutine> timer_routines_;
  int next_handle_ = 1;
  uint64_t clock_remainder_ = 0;  // timer clocks * rate not yet counted
};

}  // namespace sonvexa::kit
