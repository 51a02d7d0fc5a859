/*
 * Chooses the sound output from one setting, telling unset, empty and named values apart.
 */
#include "platform/host/sound_out.h"

#include "platform/host/audio_device.h"
#include "platform/host/pcm_file.h"

namespace sonvexa {

std::unique_ptr<SoundOut> OpenSoundOut(const char* pcm_setting, std::string& error, SilenceReport report) {
  if (pcm_setting == nullptr) return std::make_unique<AudioDevice>(std::move(report));
  // Set but empty is refused here, not taken as unset, which would select the device.
  if (*pcm_setting == '\0') {
    error = "SONVEXA_PCM: the value is empty; it names a file or pipe";
    return nullptr;
  }
  return PcmFile::Open(pcm_setting, error);
}

}  // namespace sonvexa
