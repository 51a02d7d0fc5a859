// The settings of the output devices: where the cards sit and where the raw samples go. The configuration
// readers fill them, the launcher's dialogs edit them.
#pragma once

#include <cstdint>
#include <string>

namespace sonvexa {

struct DeviceSettings {
  static constexpr size_t RawFileNameCapacity = 70;
  // A base port of this or more makes detection search the usual ports.
  static constexpr uint16_t SearchSbPort = 0x8000;

  uint16_t SbBasePort = 0xFFFF;  // detection writes the port it found back here
  uint16_t SbIrq = 7;
  uint16_t SbDma = 1;
  uint16_t CovoxMonoPort = 0x378;   // also the Covox half of the Covox+SoundBlaster devices
  uint16_t CovoxLeftPort = 0x378;   // the stereo Covox devices
  uint16_t CovoxRightPort = 0x378;  // the stereo Covox devices
  std::string RawFileName = "SBDSP$";
  bool MonoOutputFilter = false;  // an extra recursive filter on the mono output paths
};

}  // namespace sonvexa
