// What the output devices share: the machine, the settings, the timer, the buffer queue and the card.
#pragma once

#include "engine/output/buffer_queue.h"
#include "engine/output/device_settings.h"
#include "engine/output/output_timer.h"
#include "engine/output/sound_blaster.h"
#include "platform/pc/machine.h"

namespace sonvexa {

struct DeviceContext {
  Machine& Pc;
  DeviceSettings& Settings;
  OutputTimer& Timer;
  BufferQueue& Queue;
  SoundBlaster& Sb;
};

}  // namespace sonvexa
