// The sound written straight into a stream of the desktop's PulseAudio sound server, or of one that
// speaks its protocol. The machine's own slices write to it and see how much it holds, so no thread of
// ours wakes between them. Through a sound library's audio thread, which the server asks for data every
// few milliseconds at this latency, the output cost more than the whole machine.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include "platform/host/queued_output.h"

struct pa_context;
struct pa_mainloop;
struct pa_stream;

namespace sonvexa {

// The queue is what the server holds; the sound card holds 20 ms more.
class PulseOut final : public QueuedOutput {
 public:
  // A playing stream on the server that the environment names, or empty when none answers within a
  // moment. Never starts a server.
  static std::unique_ptr<PulseOut> Connect();
  ~PulseOut() override;

  void Drain() override;

 private:
  PulseOut() = default;
  // Takes in what the server has sent and sends what is written, without waiting.
  void Pump();
  void Write(std::span<const int16_t> samples) override;
  // Also takes in the server's latest requests. None once the stream has failed.
  std::optional<std::chrono::nanoseconds> Queued() override;

  pa_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  uint32_t kept_ = 0;  // bytes
};

}  // namespace sonvexa
