#include "platform/host/sdl_audio.h"

#include <SDL.h>
#include <alsa/asoundlib.h>

#include <thread>

namespace sonvexa {
namespace {

// The device's own buffer, about 11 ms: what it takes from the queue at a time. The queue's low point,
// 20 ms, holds it with 9 ms to spare for a late wake-up.
constexpr uint16_t DeviceFrames = 512;

// The sound library that SDL2 tries first reports every failed look for a device on standard error, a
// dozen lines on a host without one. Our own line says why there is no sound; its lines are not needed.
void QuietSoundLibrary(const char* /*file*/, int /*line*/, const char* /*function*/, int /*error*/,
                       const char* /*format*/, ...) {}

}  // namespace

std::unique_ptr<SdlAudio> SdlAudio::Open(const SilenceReport& report) {
  snd_lib_error_set_handler(QuietSoundLibrary);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    report(std::string("sonvexa: no sound, the audio system did not start: ") + SDL_GetError());
    return nullptr;
  }
  SDL_AudioSpec want{};
  want.freq = Rate;
  want.format = AUDIO_S16SYS;
  want.channels = Channels;
  want.samples = DeviceFrames;
  const uint32_t device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (device == 0) {
    report(std::string("sonvexa: no sound, no audio device could be opened: ") + SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  SDL_PauseAudioDevice(device, 0);
  return std::unique_ptr<SdlAudio>(new SdlAudio(device));
}

SdlAudio::~SdlAudio() {
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::Write(std::span<const int16_t> samples) {
  SDL_QueueAudio(device_, samples.data(), static_cast<uint32_t>(samples.size_bytes()));
}

std::optional<std::chrono::nanoseconds> SdlAudio::Queued() {
  const uint64_t frames = SDL_GetQueuedAudioSize(device_) / BytesPerFrame;
  return std::chrono::nanoseconds{frames * 1'000'000'000 / Rate};
}

void SdlAudio::Drain() {
  const auto give_up = std::chrono::steady_clock::now() + LongestDrain;
  while (SDL_GetQueuedAudioSize(device_) > 0 && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace sonvexa
