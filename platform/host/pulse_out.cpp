#include "platform/host/pulse_out.h"

#include <pulse/context.h>
#include <pulse/mainloop.h>
#include <pulse/operation.h>
#include <pulse/stream.h>

#include <functional>
#include <thread>

namespace sonvexa {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;

constexpr milliseconds LongestConnect{500};
// The stream's latency asked of the server. It gives the sound card (60 - 2 * 10) / 2 = 20 ms of it and
// keeps 40 ms of the stream itself, more than the machine ever queues, so that what it asks for always
// tells how much it holds; it asks whenever 10 ms of room is free.
constexpr milliseconds Latency{60};
constexpr milliseconds RoomToAsk{10};

uint32_t BytesOf(milliseconds time) {
  return static_cast<uint32_t>(time.count() * SoundOut::Rate / 1000 * QueuedOutput::BytesPerFrame);
}

nanoseconds TimeOfBytes(int64_t bytes) {
  return nanoseconds{bytes / QueuedOutput::BytesPerFrame * 1'000'000'000 / SoundOut::Rate};
}

// Runs the loop until `done`, for at most `longest`; false when time ran out or the loop failed.
bool RunUntil(pa_mainloop* loop, milliseconds longest, const std::function<bool()>& done) {
  const auto give_up = std::chrono::steady_clock::now() + longest;
  while (!done()) {
    const auto left = std::chrono::duration_cast<microseconds>(give_up - std::chrono::steady_clock::now());
    if (left <= microseconds::zero()) return false;
    if (pa_mainloop_prepare(loop, static_cast<int>(left.count())) < 0 || pa_mainloop_poll(loop) < 0 ||
        pa_mainloop_dispatch(loop) < 0) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::unique_ptr<PulseOut> PulseOut::Connect() {
  std::unique_ptr<PulseOut> out(new PulseOut);
  out->loop_ = pa_mainloop_new();
  if (out->loop_ == nullptr) return nullptr;
  pa_context* context = out->context_ = pa_context_new(pa_mainloop_get_api(out->loop_), "Sonvexa");
  if (context == nullptr || pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
    return nullptr;
  }
  const bool connected = RunUntil(out->loop_, LongestConnect, [context] {
    const pa_context_state_t state = pa_context_get_state(context);
    return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
  });
  if (!connected || pa_context_get_state(context) != PA_CONTEXT_READY) return nullptr;

  const pa_sample_spec format{PA_SAMPLE_S16NE, Rate, Channels};
  pa_stream* stream = out->stream_ = pa_stream_new(context, "Sonvexa", &format, nullptr);
  if (stream == nullptr) return nullptr;
  // The stream starts once 10 ms are queued, and again after an underrun: less than the queue ever
  // falls to, so that the machine never waits for a stream that waits for it.
  pa_buffer_attr buffer{};
  buffer.maxlength = static_cast<uint32_t>(-1);
  buffer.tlength = BytesOf(Latency);
  buffer.prebuf = BytesOf(RoomToAsk);
  buffer.minreq = BytesOf(RoomToAsk);
  buffer.fragsize = static_cast<uint32_t>(-1);
  if (pa_stream_connect_playback(stream, nullptr, &buffer, PA_STREAM_ADJUST_LATENCY, nullptr, nullptr) < 0) {
    return nullptr;
  }
  const bool playing = RunUntil(out->loop_, LongestConnect, [stream] {
    const pa_stream_state_t state = pa_stream_get_state(stream);
    return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
  });
  if (!playing || pa_stream_get_state(stream) != PA_STREAM_READY) return nullptr;
  out->kept_ = pa_stream_get_buffer_attr(stream)->tlength;
  // A server that keeps less than the machine queues (its 30 ms and a slice of 20 ms, less the output
  // stage's 10 ms look-ahead) asks for nothing while it holds more, so its requests could not tell how
  // much: the machine would run ahead. SDL2's device then plays the sound.
  if (TimeOfBytes(out->kept_) < Ahead + milliseconds(10)) return nullptr;
  return out;
}

PulseOut::~PulseOut() {
  if (stream_ != nullptr) {
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
  }
  if (context_ != nullptr) {
    pa_context_disconnect(context_);
    pa_context_unref(context_);
  }
  if (loop_ != nullptr) pa_mainloop_free(loop_);
}

void PulseOut::Pump() {
  // A round takes in what has come; a few cover the requests of one slice.
  constexpr int MostRounds = 8;
  for (int round = 0; round < MostRounds && pa_mainloop_iterate(loop_, 0, nullptr) > 0; ++round) {
  }
}

void PulseOut::Write(std::span<const int16_t> samples) {
  if (pa_stream_get_state(stream_) != PA_STREAM_READY) return;
  pa_stream_write(stream_, samples.data(), samples.size_bytes(), nullptr, 0, PA_SEEK_RELATIVE);
  Pump();
}

// The server asks for data as it reads the stream, up to the length it keeps; what it has not asked for
// is queued there. The sound card's own few milliseconds are not counted.
std::optional<nanoseconds> PulseOut::Queued() {
  Pump();
  if (pa_stream_get_state(stream_) != PA_STREAM_READY) return std::nullopt;
  const size_t asked = pa_stream_writable_size(stream_);
  if (asked == static_cast<size_t>(-1)) return std::nullopt;
  return TimeOfBytes(static_cast<int64_t>(kept_) - static_cast<int64_t>(asked));
}

void PulseOut::Drain() {
  if (pa_stream_get_state(stream_) != PA_STREAM_READY) return;
  pa_operation* drained = pa_stream_drain(stream_, nullptr, nullptr);
  if (drained == nullptr) return;
  RunUntil(loop_, LongestDrain,
           [drained] { return pa_operation_get_state(drained) != PA_OPERATION_RUNNING; });
  pa_operation_unref(drained);
  // The server has handed all of it to the sound card, which still holds the rest of the latency.
  std::this_thread::sleep_for(Latency - TimeOfBytes(kept_));
}

}  // namespace sonvexa
