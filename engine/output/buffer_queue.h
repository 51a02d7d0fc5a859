// The queue through which a device takes the buffers that the sequencer has filled. A device plays
// `CurrentBuffer` frame by frame from `FramePointer`; when `FramesLeft` reaches 0 it calls
// `FetchMixBuffer`, which hands the buffer back to the sequencer and makes the next one current. One
// buffer is always held in reserve as `NextBuffer`, so that a fetch in interrupt context rarely waits on
// the sequencer.
#pragma once

#include <cstdint>

#include "engine/output/mix_buffer.h"
#include "engine/output/output_device.h"
#include "engine/output/output_timer.h"

namespace sonvexa {

class BufferQueue {
 public:
  // `current_device` is the registry's, read at every fetch.
  BufferQueue(OutputTimer& timer, OutputDevice* const& current_device)
      : timer_(timer), current_device_(current_device) {}

  // Releases the buffer just played and makes the next one current; its frame count, 0 when there is
  // none. A timer-driven device that finds none drops to the tick rate, so that every interrupt is a tick
  // and the sequencer catches up; a buffer at another rate restarts the device at that rate.
  uint16_t FetchMixBuffer();

  // Forgets the buffers, as a start of output does.
  void Reset();

  BufferSource Source = NoFilledBuffer;
  MixBufferDesc* CurrentBuffer = nullptr;
  MixBufferDesc* NextBuffer = nullptr;
  const MixFrame* FramePointer = nullptr;  // the next frame to play
  uint16_t FramesLeft = 0;
  uint16_t BufferRate = 0;     // Hz
  uint16_t LastFrames = 1;     // frames of the buffer played last
  uint16_t UnderrunCount = 0;  // fetches that found no buffer; the sequencer reads and clears it
  bool OutputIdle = true;      // the device found nothing to play at its last attempt

 private:
  // A DMA device plays one frame fewer than each buffer holds, and never fewer than this.
  static constexpr uint16_t FewestDmaFrames = 5;

  MixBufferDesc* Take();

  OutputTimer& timer_;
  OutputDevice* const& current_device_;
  bool fetch_busy_ = false;
};

}  // namespace sonvexa
