/*
 * Moves filled buffers from the source to the device, holding up to two at a time. Each fetch
 * frees the played buffer, promotes the reserve and takes a new one, then sets the device's read
 * position and frame count.
 */
#include "engine/output/buffer_queue.h"

namespace sonvexa {

uint16_t BufferQueue::FetchMixBuffer() {
  // A fetch from an interrupt that came in the middle of another gets nothing and changes nothing.
  if (fetch_busy_) return 0;
  fetch_busy_ = true;

  if (CurrentBuffer != nullptr) {
    LastFrames = CurrentBuffer->FrameCount;
    CurrentBuffer->State = MixBufferDesc::Free;
  }
  CurrentBuffer = NextBuffer;
  NextBuffer = Take();
  // The reserve was empty, so a buffer just taken becomes current at once and a second take
  // refills the reserve.
  if (CurrentBuffer == nullptr) {
    CurrentBuffer = NextBuffer;
    NextBuffer = CurrentBuffer != nullptr ? Take() : nullptr;
  }

  OutputDevice& device = *current_device_;
  if (CurrentBuffer == nullptr) {
    // `LastFrames` starts at 1, so fetches before the first buffer are not counted as underruns.
    if (LastFrames != 1 && !device.IsDma) ++UnderrunCount;
    FramesLeft = 0;
    if (!device.IsDma) {
      timer_.TickCountdown = 1;
      BufferRate = timer_.TicksPerSecond;
      device.Restart(BufferRate);
    }
  } else {
    if (CurrentBuffer->Rate != BufferRate) {
      BufferRate = CurrentBuffer->Rate;
      device.Restart(BufferRate);
    }
    FramePointer = CurrentBuffer->Frames;
    FramesLeft = CurrentBuffer->FrameCount;
    // With DMA, 7 frames count as 6, and 6 as 5.
    if (device.IsDma) FramesLeft = FramesLeft > FewestDmaFrames + 1 ? FramesLeft - 1 : FewestDmaFrames;
  }

  fetch_busy_ = false;
  return FramesLeft;
}

void BufferQueue::Reset() {
  CurrentBuffer = nullptr;
  NextBuffer = nullptr;
  FramesLeft = 0;
  UnderrunCount = 0;
  OutputIdle = true;
}

MixBufferDesc* BufferQueue::Take() {
  MixBufferDesc* buffer = Source();
  if (buffer != nullptr) buffer->State = MixBufferDesc::InUse;
  return buffer;
}

}  // namespace sonvexa
