// The standard player: plays one module through the sound engine, with its playing screen and key
// commands, and tells the launcher whether the user ended play with Esc. SXPCLASS and SXSCLASS are the
// same program; only the first has the mixer panel behind the M key.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/module/module_object.h"
#include "engine/output/dos_raw_sample_file.h"
#include "engine/output/sound_output.h"
#include "engine/playback/sequencer.h"
#include "players/common/player_frame.h"
#include "players/common/player_units.h"
#include "settings/player_config.h"
#include "toolbox/heap_resource.h"
#include "toolbox/sb_mixer.h"

namespace sonvexa {

struct StandardPlayerKind {
  bool HasMixerPanel = true;
};

class StandardPlayer {
 public:
  StandardPlayer(Runtime& runtime, StandardPlayerKind kind);
  ~StandardPlayer();
  StandardPlayer(const StandardPlayer&) = delete;
  StandardPlayer& operator=(const StandardPlayer&) = delete;

  // The program: settings, load, play or the fatal error box, the quit marker.
  void PlayerMain();

 private:
  void ReadConfig();
  // True when Esc ended it.
  bool PlayModule();
  void Command(uint16_t word);
  void ScorePage(uint8_t page);
  void StepMixRate(int8_t step);
  void AdjustMasterVolume(int step);
  // The DOS error of the raw sample file while it plays, 0 for none or another device.
  uint16_t RawFileError() const;

  // The playing screen.
  void DisplayTick();
  void DrawHeader();
  void ShowMemoryLine();
  void ClearPanel();
  void FadeStep();
  void DrawStatus();
  void DrawScorePage(uint8_t page);
  void DrawChannelView();
  void DrawSampleGrid();

  // The tools of the key loop.
  void MixerPanel();
  void SampleInfoList();
  void DumpSamples(bool flip_sign);
  void RunShell();

  int ChannelOfKey(int number) const;
  const SampleObject* SampleOrNone(int number) const;
  // The highest sample number: item 0 of the collection is the empty one.
  int SampleCount() const { return static_cast<int>(module_.Samples.Count()) - 1; }

  Runtime& rt_;
  StandardPlayerKind kind_;
  PlayerUnits units_;
  PlayerFrame frame_;
  PlayerConfig config_;
  HeapResource memory_;
  DosRawSampleFile raw_file_;
  SoundOutput output_;
  EngineSettings settings_;
  Sequencer sequencer_;
  ModuleObject module_;
  SbMixer mixer_;

  uint16_t device_number_ = 1;
  std::string channel_letters_ = std::string(MaxChannels, '\0');
  uint8_t shown_channels_ = 0;
  bool esc_ended_ = false;

  // Play loop and screen state.
  uint8_t meter_char_ = 0x16;
  bool left_key_state_ = true;
  bool right_key_state_ = true;
  bool fade_active_ = false;
  bool fade_done_ = false;
  std::array<uint8_t, MaxChannels> level_meters_{};
  uint16_t fade_accumulator_ = 0;
  uint8_t fade_busy_ = 0;
  uint8_t display_busy_ = 0;
};

}  // namespace sonvexa
