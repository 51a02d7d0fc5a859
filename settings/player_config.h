// The settings that SONVEX.CFG carries, shared by the launcher and the players, with their defaults.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/output/device_settings.h"

namespace sonvexa {

namespace player_mode {
constexpr uint8_t Classic = 0;
constexpr uint8_t Advanced = 1;
constexpr uint8_t Dmp = 2;
constexpr uint8_t Automatic = 3;
constexpr uint8_t Edit = 4;
}  // namespace player_mode

constexpr size_t ChannelCount = 16;
constexpr size_t MostDeviceNameLength = 30;
constexpr size_t MostAdvancedDeviceNameLength = 69;  // what the advanced player reads of the name
constexpr uint16_t SearchSbPort = 0xFFFF;            // asks the sound engine to look for the card
constexpr uint16_t FirstLptDataPort = 0x378;

// What the file holds is stored as read, without any range check: a mode of 9, a rate of 0 or a pan
// of 100 stay what they are, and the programs that use a value guard against it themselves.
struct PlayerConfig {
  uint8_t PlayerMode = player_mode::Automatic;
  std::string DeviceName = "PC Speaker";
  uint16_t ClassicRate = 15000;   // Hz, asked of the standard engine
  uint16_t AdvancedRate = 22000;  // Hz, of the advanced player and of DMP
  uint8_t MasterVolume = 64;
  uint16_t FadeSpeed = 40;
  bool LoopModule = false;
  bool MonoMode = false;
  bool SpatialSound = false;
  bool LowQuality = true;
  bool PanningOn = false;
  // Channels 1 to 16 at 0 to 15: -63 left to 63 right; odd channels left, even right.
  std::array<int8_t, ChannelCount> ChannelPans = {-63, 63, -63, 63, -63, 63, -63, 63,
                                                  -63, 63, -63, 63, -63, 63, -63, 63};
  uint16_t CovoxLeftPort = FirstLptDataPort;
  uint16_t CovoxRightPort = FirstLptDataPort;
  uint16_t CovoxMonoPort = FirstLptDataPort;  // kept equal to the left port; not stored
  uint16_t SbBasePort = SearchSbPort;
  uint16_t SbIrq = 7;
  uint16_t SbDma = 1;
  // 1 to 15 the engine's devices in their list order, 16 to 21 the sound cards of `SoundCardNames`;
  // never stored, but found again from the name.
  uint16_t DeviceNumber = 1;
};

// The advanced player's values where the file says nothing: no card named, so no card at all; the
// card's own port, IRQ and DMA; the loader's full quality.
PlayerConfig AdvancedPlayerDefaults();

constexpr uint16_t EngineDeviceCount = 15;

// The cards that the launcher's chooser offers beside the engine's devices, numbers 16 to 21.
constexpr std::array<std::string_view, 6> SoundCardNames = {
    "Pro Audio Spectrum Plus", "Pro Audio Spectrum 16", "SoundBlaster ASP 16",
    "Aria Sound Card",         "Windows Sound System",  "Gravis UltraSound"};

// `devices` with the card's port, IRQ and DMA and the Covox ports that `config` holds; the mono Covox is
// the left one. The rest of `devices` stays as it is.
DeviceSettings DeviceSettingsOf(const PlayerConfig& config, DeviceSettings devices);

// Sets `DeviceNumber` from `DeviceName`, compared exactly: the engine's devices (their names in list
// order) first, then the sound cards. A name that matches none leaves the number as it was.
void DeriveDeviceNumber(PlayerConfig& config, std::span<const std::string_view> engine_device_names);

}  // namespace sonvexa
