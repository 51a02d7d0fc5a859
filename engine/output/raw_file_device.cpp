#include "engine/output/raw_file_device.h"

#include <algorithm>
#include <span>

#include "engine/output/frame_conversion.h"
#include "platform/pc/bios_data.h"

namespace sonvexa {
namespace {

// Fetches per BIOS tick, as a fraction: 500 / 180 a tick is about 50.6 a second.
constexpr uint16_t PacePerTick = 500;
constexpr uint16_t PacePerFetch = 180;
// Empty fetches in a row after which the sequencer counts as done.
constexpr uint16_t MostEmptyFetches = 3;

}  // namespace

void RawFileDevice::Start(uint16_t rate) {
  file_error_ = 0;
  empty_fetches_ = 0;
  Open(rate);
  uint16_t zero = 0;
  file_.DeviceIoctl(RawCategory, ClearDevice, &zero);
  context_.Timer.SetTimerRate(rate);
  buffer_used_ = 0;
  context_.Queue.OutputIdle = false;
}

void RawFileDevice::Restart(uint16_t rate) {
  context_.Timer.SetTimerRate(rate);
  if (!file_.IsDevice()) return;
  file_.DeviceIoctl(RawCategory, EndRate, nullptr);
  file_.Close();
  Open(rate);
}

void RawFileDevice::Stop() {
  Flush();
  file_.Close();
}

void RawFileDevice::Open(uint16_t rate) {
  Note(file_.Create(context_.Settings.RawFileName));
  file_.DeviceIoctl(RawCategory, SetRate, &rate);
}

void RawFileDevice::Flush() {
  if (buffer_used_ == 0) return;
  Note(file_.Write(std::span(buffer_).first(buffer_used_)));
  buffer_used_ = 0;
}

bool RawFileDevice::RawFilePoll() {
  const uint8_t tick = context_.Pc.Memory.Byte(bios_data::TickCount);
  if (tick == last_tick_) return true;
  last_tick_ = tick;
  pace_ += PacePerTick;
  const uint16_t fetches = pace_ / PacePerFetch;
  pace_ %= PacePerFetch;

  BufferQueue& queue = context_.Queue;
  for (uint16_t i = 0; i < fetches; ++i) {
    if (const uint16_t frames = queue.FetchMixBuffer(); frames != 0) {
      if (buffer_used_ + frames > BufferSize) Flush();
      // A buffer is at most 880 frames, so it always fits an emptied buffer; the bound is for one that
      // claims more.
      const uint16_t taken = std::min<uint16_t>(frames, BufferSize - buffer_used_);
      MonoBytes({queue.FramePointer, taken}, buffer_.data() + buffer_used_);
      buffer_used_ += taken;
      empty_fetches_ = 0;
    } else {
      ++empty_fetches_;
    }
    context_.Timer.CallTickHandler();
    if (empty_fetches_ > MostEmptyFetches) {
      Flush();
      return false;
    }
  }
  return true;
}

}  // namespace sonvexa
