// The sequencer plays a loaded module. The output layer calls its tick 150 times a second; every tick
// that finds a free mix buffer advances the song by one buffer of 1/50 s: a tempo accumulator decides
// when a row starts, the row's cells go into 16 channel records, the effects run, and every voice gets its
// volume and pitch step before the mixer fills the buffer. It owns the playback settings and state that
// the player's keys and screens use, and the record of the row being played.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory_resource>

#include "engine/module/engine_settings.h"
#include "engine/module/module_object.h"
#include "engine/module/note_cell.h"
#include "engine/output/mix_buffer.h"
#include "engine/output/sound_output.h"
#include "engine/playback/effects.h"
#include "engine/playback/voice_mixer.h"
#include "platform/pc/machine.h"

namespace sonvexa {

// The row being mixed, which reaches the speaker up to three buffers later.
struct RowRecord {
  bool SongEnd = false;                       // the song has ended and play stopped
  uint8_t Speed = 6;                          // ticks per row of this row
  uint8_t Row = 0;                            // 1-based
  uint8_t Order = 0;                          // 1-based order position
  std::array<uint8_t, MaxChannels> Gains{};   // the channel gains when the row started
  std::array<NoteCell, MaxChannels> Cells{};  // channels 1..ChannelCount
  uint16_t SamplesPerRow = 0;
};

class Sequencer : public SongControl {
 public:
  static constexpr int BuffersPerSecond = 50;
  static constexpr uint8_t TicksPerSecond = 3 * BuffersPerSecond;
  static constexpr uint16_t MinMixRate = 1'000;  // Hz
  static constexpr uint16_t MaxMixRate = 44'000;
  static constexpr int MaxFrames = MaxMixRate / BuffersPerSecond;
  static constexpr int TempoDivisor = 125;  // tempo units a tick
  static constexpr int BufferCount = 3;

  // The player's display routine: the module being played (none before the first song), and whether the
  // tick started a row.
  using TickHook = std::function<void(const ModuleObject* module, bool new_row)>;

  // The mix buffers come from `memory` when play starts. The channel gains are the settings'
  // ChannelGain. The output layer must outlive the sequencer, which installs its tick there.
  Sequencer(Machine& pc, SoundOutput& output, EngineSettings& settings, std::pmr::memory_resource* memory);
  ~Sequencer();
  Sequencer(const Sequencer&) = delete;
  Sequencer& operator=(const Sequencer&) = delete;

  // Starts playing the module; with no memory for the mix buffers, its error code becomes OutOfMemory
  // and nothing plays. The module must outlive play.
  void StartPlaying(ModuleObject& module);
  // Stops the sequencer and gives the mix buffers back; output goes on until StopOutput.
  void StopPlaying();
  // Settles on the device's nearest rate within 1,000..44,000 Hz; a new rate installs the tick.
  void SetMixRate(uint16_t rate);
  // The tick the output layer calls.
  void TickCallback();

  // Order bounds for StartPlaying; 0 = the module's own (1, its restart position, its song length).
  uint16_t FirstOrder = 0;
  uint16_t RestartOrder = 0;
  uint16_t LastOrder = 0;
  // The bounds in force (PlayLastOrder is with the song state).
  uint16_t PlayFirstOrder = 0;
  uint16_t PlayRestartOrder = 0;

  uint16_t CurrentRate = 0;  // Hz, what the current device really plays
  bool LoopModule = false;   // play again from the restart position at the end
  bool SongLoops = false;    // set by StartPlaying: the end continues at PlayRestartOrder
  uint16_t TempoAccumulator = 0;
  uint8_t TickCounter = 0;  // ticks since the current row started
  ModuleObject* CurrentModule = nullptr;
  std::array<bool, MaxChannels> ChannelEnabled = AllOn();
  bool IsPlaying = false;
  bool IsPaused = false;  // the song stands still; the hook still runs
  bool HookEnabled = false;
  TickHook UserTickHook;
  const RowRecord* CurrentRowRecord = nullptr;
  // Post-filter types 0..3 while the module's filter flag is set and while it is clear.
  FilterType FilterTypeE0On = FilterType::None;
  FilterType FilterTypeE0Off = FilterType::None;
  FilterType ActiveFilterType = FilterType::None;

  // Read-only views for the screens and tests.
  const ChannelRecord& Channel(int channel) const { return channels_[channel - 1]; }
  const VoiceRecord& Voice(int voice) const { return voices_[voice - 1]; }
  uint16_t FramesToMix() const { return frames_to_mix_; }

 private:
  struct MixBuffer {
    MixBufferDesc Desc;
    MixFrame* Frames = nullptr;
    // Leading frames of each column that hold nothing but zeros, so a silent voice need not write them
    // again.
    std::array<uint16_t, MaxChannels> ZeroFrames{};
  };

  static std::array<bool, MaxChannels> AllOn() {
    std::array<bool, MaxChannels> on{};
    on.fill(true);
    return on;
  }

  void PlayerTick(ModuleObject& module);
  void ProcessRow(ModuleObject& module);
  void MixNextBuffer(const ModuleObject& module);
  void SetVoices(const ModuleObject& module);
  void LowerRateAfterUnderruns();
  void ResetChannels();
  MixBufferDesc* NextFilledBuffer();
  void ReleaseBuffers();

  Machine& pc_;
  SoundOutput& output_;
  EngineSettings& settings_;
  std::pmr::memory_resource* memory_;

  std::array<MixBuffer, BufferCount> buffers_{};
  int fill_index_ = 0;        // the buffer the next mix goes into
  int play_index_ = 0;        // the buffer the output layer gets next
  bool pending_mix_ = false;  // the last tick found its buffer still full
  uint16_t frames_to_mix_ = 1;
  uint16_t latched_mix_rate_ = 0;  // the rate of the buffers being mixed, taken at every row
  // The rate goes down after underruns only while play runs on: not while it starts, and after a pause
  // only once the device plays again.
  bool rate_lowering_ = false;
  bool resuming_ = false;
  bool in_tick_ = false;
  RowRecord row_record_;
  std::array<ChannelRecord, MaxChannels> channels_{};
  std::array<VoiceRecord, MaxChannels> voices_{};
  std::array<int16_t, MaxChannels> filter_history_{};  // each column's last input, kept from song to song
};

}  // namespace sonvexa
