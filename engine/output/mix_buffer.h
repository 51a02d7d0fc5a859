// The mix buffers that the sequencer fills and the output devices play, and the two hooks through which
// the output layer drives the sequencer: the tick it calls 150 times a second, and the source from which
// it takes the buffers that are full.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

namespace sonvexa {

constexpr int VoicesPerFrame = 16;

// One sample period of every voice: word k holds voice k + 1.
using MixFrame = std::array<int16_t, VoicesPerFrame>;

// One of the sequencer's three mix buffers. The sequencer sets `State` when the buffer is full; the
// output layer sets it to InUse while it plays the buffer and back to Free once it is done with it.
struct MixBufferDesc {
  static constexpr uint8_t Free = 0;
  static constexpr uint8_t InUse = 1;

  uint8_t State = Free;
  uint16_t FrameCount = 0;
  uint16_t Rate = 0;  // Hz
  uint8_t Voices = VoicesPerFrame;
  uint8_t SampleSizeLess1 = 1;  // two bytes a voice sample
  const MixFrame* Frames = nullptr;
};

// Both are called in interrupt context, so neither may allocate or wait.
using TickHandler = std::function<void()>;
using BufferSource = std::function<MixBufferDesc*()>;

inline void NoTickHandler() {}
// Answers that no buffer is ready.
inline MixBufferDesc* NoFilledBuffer() { return nullptr; }

}  // namespace sonvexa
