// The engine's settings that both the loaders and the sequencer read. The program owns one and hands it
// to the module and to the sequencer, so nothing in the engine is global.
#pragma once

#include <array>
#include <cstdint>

namespace sonvexa {

inline constexpr int MaxChannels = 16;

struct EngineSettings {
  // Four-channel modules play on 8 channels: every channel also on the other side.
  bool MonoMode = false;
  // Four-channel modules play on 6 channels: channels 1 and 2 also on the other side. Cleared together
  // with MonoMode when a load finds both set.
  bool SpatialSound = false;
  // Samples are halved when they are stored (half the memory, the same pitch).
  bool LowQuality = true;
  // Per-channel gain 0..255, channel 1 first. The MED loader sets it from the module's track volumes.
  std::array<uint8_t, MaxChannels> ChannelGain = [] {
    std::array<uint8_t, MaxChannels> gains{};
    gains.fill(255);
    return gains;
  }();
};

}  // namespace sonvexa
