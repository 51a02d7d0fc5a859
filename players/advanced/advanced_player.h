// The advanced player: plays one MOD, S3M, STM or AMF module through the sound kit on the card that the
// settings name, with the standard player's screen and most of its keys, and tells the launcher through
// the quit marker whether the user ended play with Esc.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/kit/sound_kit.h"
#include "players/common/player_frame.h"
#include "players/common/player_units.h"
#include "settings/player_config.h"
#include "toolbox/sb_mixer.h"

namespace sonvexa {

// The card that the kit is to drive, from the name of the device that the settings choose; no card
// for any other name. The names are compared exactly, and a later rule that holds wins.
kit::CardId CardIdFromDeviceName(std::string_view name);

// The channels that the module record keeps a pan for, and the channel view shows at most.
constexpr int RecordChannels = sizeof(kit::ModuleRecord::ChannelPans);

class AdvancedPlayer {
 public:
  // The kit is the caller's, so that its card driver, or a test, can be set up beside it.
  AdvancedPlayer(Runtime& runtime, kit::SoundKit& kit);
  // Takes the status routine out of the kit and gives the module back.
  ~AdvancedPlayer();
  AdvancedPlayer(const AdvancedPlayer&) = delete;
  AdvancedPlayer& operator=(const AdvancedPlayer&) = delete;

  // The program: settings, the kit's set-up, load, play or the fatal error box, the quit marker.
  void AdvPlayerMain();

  // The master volume's highest value in the kit's mixer.
  static constexpr uint8_t MostVolume = 64;
  // The status routine's divisor of the timer clock: about 40 calls a second.
  static constexpr uint16_t StatusDivisor = 29829;

 private:
  void AdvReadConfig();
  // Reads the module file and hands its bytes to the kit's loader; `module_` stays nil when it fails.
  void LoadModule();
  void CloseKit();
  // True when Esc ended it.
  bool AdvPlayModule();
  void Command(uint16_t word);
  void ChannelCommand(uint8_t scan);
  void ToggleMute(int channel);
  void MuteSide(char letter);
  void StepSpeedTempo(uint16_t word);
  void AdvAdjustMasterVolume(int step);
  int ChannelOfKey(int number) const;
  bool HasChannel(int channel) const;

  // The status routine in the kit's timer service, and around the pages that take the lower area.
  void AddStatusRoutine();
  void RemoveStatusRoutine();

  // The playing screen.
  void AdvDisplayTick();
  void FadeStep();
  void DrawStatus();
  void AdvDrawHeader();
  void AdvShowMemoryLine();
  void AdvClearPanel();
  void DrawChannelView();
  void DrawSampleGrid();
  std::string CardVersionText() const;

  // The tools of the key loop.
  void HelpPage(bool second);
  void RefuseScorePage();
  void RunShell();
  void MixerPanel();
  void AdvSampleInfoList();
  void DumpInstruments(bool flip_sign);
  std::string_view InstrumentName(int number) const;  // from 1; empty beyond the module's

  Runtime& rt_;
  kit::SoundKit& kit_;
  PlayerUnits units_;
  uint32_t start_max_avail_;  // the largest free heap block at start, bytes
  PlayerFrame frame_;
  PlayerConfig config_ = AdvancedPlayerDefaults();
  SbMixer mixer_;

  kit::SoundCardRecord current_card_;
  kit::KitModule* module_ = nullptr;
  bool esc_ended_ = false;

  // Play loop and screen state; the status routine shares the single bytes among them.
  uint8_t master_volume_ = MostVolume;
  uint8_t shown_channels_ = 0;
  int status_handle_ = 0;
  uint8_t meter_char_ = 0x16;
  bool left_key_state_ = true;
  bool right_key_state_ = true;
  bool fade_active_ = false;
  bool fade_done_ = false;
  bool stop_at_end_ = true;
  bool song_end_reached_ = false;
  std::array<uint8_t, RecordChannels> level_meters_{};
  uint16_t fade_accumulator_ = 0;
  uint8_t fade_busy_ = 0;
  uint8_t display_busy_ = 0;
};

}  // namespace sonvexa
