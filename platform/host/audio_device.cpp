#include "platform/host/audio_device.h"

#include <SDL.h>
#include <alsa/asoundlib.h>

#include <cstdio>
#include <thread>

namespace sonvexa {
namespace {

constexpr int BytesPerFrame = SoundOut::Channels * sizeof(int16_t);
// The device's own buffer, about 11 ms: what it takes from the queue at a time.
constexpr uint16_t DeviceFrames = 512;
constexpr std::chrono::milliseconds LongestDrain{250};

// The sound library that SDL2 tries first reports every failed look for a device on standard error, a
// dozen lines on a host without one. Our own line says why there is no sound; its lines are not needed.
void QuietSoundLibrary(const char* /*file*/, int /*line*/, const char* /*function*/, int /*error*/,
                       const char* /*format*/, ...) {}

}  // namespace

AudioDevice::~AudioDevice() {
  if (state_ != State::Open) return;
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool AudioDevice::Open() {
  if (state_ != State::Closed) return state_ == State::Open;
  state_ = State::Failed;
  snd_lib_error_set_handler(QuietSoundLibrary);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    report_(std::string("sonvexa: no sound, the audio system did not start: ") + SDL_GetError());
    return false;
  }
  SDL_AudioSpec want{};
  want.freq = Rate;
  want.format = AUDIO_S16SYS;
  want.channels = Channels;
  want.samples = DeviceFrames;
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (device_ == 0) {
    report_(std::string("sonvexa: no sound, no audio device could be opened: ") + SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  SDL_PauseAudioDevice(device_, 0);
  state_ = State::Open;
  return true;
}

void AudioDevice::Play(std::span<const int16_t> samples, std::chrono::nanoseconds until) {
  played_until_ = until;
  if (!Open()) return;
  SDL_QueueAudio(device_, samples.data(), static_cast<uint32_t>(samples.size_bytes()));
}

std::chrono::nanoseconds AudioDevice::Queued() const {
  const uint64_t frames = SDL_GetQueuedAudioSize(device_) / BytesPerFrame;
  return std::chrono::nanoseconds{frames * 1'000'000'000 / Rate};
}

std::optional<std::chrono::nanoseconds> AudioDevice::Lead(std::chrono::nanoseconds machine_time) {
  if (state_ != State::Open) return std::nullopt;
  // What is queued has not been heard; the machine is ahead by that, and by what it has run since.
  return machine_time - played_until_ + Queued() - std::chrono::nanoseconds{Ahead};
}

void AudioDevice::Drain() {
  if (state_ != State::Open) return;
  const auto give_up = std::chrono::steady_clock::now() + LongestDrain;
  while (SDL_GetQueuedAudioSize(device_) > 0 && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace sonvexa
