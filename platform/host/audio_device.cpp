/*
 * Opens an output on the first Play and passes each call on to it; until then Lead has no answer.
 */
#include "platform/host/audio_device.h"

#include <cstdlib>

#include "platform/host/pulse_out.h"
#include "platform/host/sdl_audio.h"

namespace sonvexa {

void AudioDevice::Play(std::span<const int16_t> samples, std::chrono::nanoseconds until) {
  if (!opened_) {
    // Set before the attempts, so that a failed opening is not tried again with every later
    // buffer.
    opened_ = true;
    if (std::getenv("SDL_AUDIODRIVER") == nullptr) out_ = PulseOut::Connect();
    if (out_ == nullptr) out_ = SdlAudio::Open(report_);
  }
  if (out_ != nullptr) out_->Play(samples, until);
}

std::optional<std::chrono::nanoseconds> AudioDevice::Lead(std::chrono::nanoseconds machine_time) {
  return out_ != nullptr ? out_->Lead(machine_time) : std::nullopt;
}

void AudioDevice::Drain() {
  if (out_ != nullptr) out_->Drain();
}

}  // namespace sonvexa
