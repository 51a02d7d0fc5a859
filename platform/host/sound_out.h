// Where the machine's sound goes: the audio device, or the file or pipe that SONVEXA_PCM names. Sound is
// 48 kHz stereo, signed 16-bit, left first.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace sonvexa {

class SoundOut {
 public:
  static constexpr int Rate = 48'000;
  static constexpr int Channels = 2;

  SoundOut() = default;
  virtual ~SoundOut() = default;
  SoundOut(const SoundOut&) = delete;
  SoundOut& operator=(const SoundOut&) = delete;

  // Plays the sound of the machine up to machine time `until`. The first call opens the output.
  virtual void Play(std::span<const int16_t> samples, std::chrono::nanoseconds until) = 0;

  // How far a machine that has run for `machine_time` is ahead of what has been heard, less the sound
  // that should be kept queued; none when the output keeps no time of its own.
  virtual std::optional<std::chrono::nanoseconds> Lead(std::chrono::nanoseconds machine_time) = 0;

  // Waits, briefly, until what was played has been heard.
  virtual void Drain() {}
};

// Takes the one line that says why the audio device stays silent.
using SilenceReport = std::function<void(const std::string& line)>;

// The output for the value of SONVEXA_PCM: that file when it is set, else the audio device, which tells
// `report` when it cannot be opened. Empty, with `error` naming the variable, when the file cannot be
// opened.
std::unique_ptr<SoundOut> OpenSoundOut(const char* pcm_setting, std::string& error, SilenceReport report);

}  // namespace sonvexa
