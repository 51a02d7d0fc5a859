// The sound written straight into a stream of the desktop's PulseAudio sound server, or of one that
// speaks its protocol. The machine's own slices write to it and see how much it holds, so no thread of
// ours wakes between them. Through a sound library's audio thread, which the server asks for data every
// few milliseconds at this latency, the output cost more than the whole machine.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include "platform/host/sound_out.h"

struct pa_context;
struct pa_mainloop;
struct pa_stream;

namespace sonvexa {

class PulseOut final : public SoundOut {
 public:
  // How much sound the machine keeps queued at the server, with the output stage's 10 ms look-ahead. A
  // slice adds 20 ms, so the queue runs between 20 and 40 ms, and the sound card holds 20 ms more.
  static constexpr std::chrono::milliseconds Ahead{30};

  // A playing stream on the server that the environment names, or empty when none answers within a
  // moment. Never starts a server.
  static std::unique_ptr<PulseOut> Connect();
  ~PulseOut() override;

  void Play(std::span<const int16_t> samples, std::chrono::nanoseconds until) override;
  std::optional<std::chrono::nanoseconds> Lead(std::chrono::nanoseconds machine_time) override;
  void Drain() override;

 private:
  PulseOut() = default;
  // Takes in what the server has sent and sends what is written, without waiting.
  void Pump();
  // The sound written and not yet heard; none once the stream has failed.
  std::optional<std::chrono::nanoseconds> Queued() const;

  pa_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  uint32_t kept_ = 0;  // bytes
  std::chrono::nanoseconds played_until_{};
};

}  // namespace sonvexa
