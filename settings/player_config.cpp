/*
 * Supplies the advanced player's defaults, hands port settings to the engine and finds the device
 * number again from the stored name.
 */
#include "settings/player_config.h"

namespace sonvexa {

PlayerConfig AdvancedPlayerDefaults() {
  PlayerConfig config;
  config.PlayerMode = player_mode::Classic;
  config.DeviceName.clear();
  config.LowQuality = false;
  config.SbBasePort = 0;
  config.SbIrq = 0;
  config.SbDma = 0;
  return config;
}

DeviceSettings DeviceSettingsOf(const PlayerConfig& config, DeviceSettings devices) {
  devices.CovoxLeftPort = config.CovoxLeftPort;
  devices.CovoxRightPort = config.CovoxRightPort;
  devices.CovoxMonoPort = config.CovoxLeftPort;
  devices.SbBasePort = config.SbBasePort;
  devices.SbIrq = config.SbIrq;
  devices.SbDma = config.SbDma;
  return devices;
}

void DeriveDeviceNumber(PlayerConfig& config, std::span<const std::string_view> engine_device_names) {
  // Numbers start at 1, the index at 0. Names past the fifteenth are left out, as their numbers
  // would run into those of the sound cards.
  for (size_t i = 0; i < engine_device_names.size() && i < EngineDeviceCount; ++i) {
    if (config.DeviceName == engine_device_names[i]) config.DeviceNumber = static_cast<uint16_t>(i + 1);
  }
  // Card k gets 15 + 1 + k, so "Gravis UltraSound" at k = 5 becomes 21. This loop runs last, so a
  // card's match replaces an engine match.
  for (size_t k = 0; k < SoundCardNames.size(); ++k) {
    if (config.DeviceName == SoundCardNames[k]) {
      config.DeviceNumber = static_cast<uint16_t>(EngineDeviceCount + 1 + k);
    }
  }
}

}  // namespace sonvexa
