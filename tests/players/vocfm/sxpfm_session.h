// One run of SXPFM on its own machine, with TMP on drive D:, and what it left: the sound and the marker.
#pragma once

#include <string>

#include "platform/runtime/runtime.h"
#include "platform/sound/sound_system.h"
#include "players/vocfm/sxpfm.h"
#include "tests/support/dos_on_temp_dir.h"
#include "voc_file.h"

namespace sonvexa::test {

struct SxpfmSession : DosOnTempDir {
  int Play(const std::string& tail, SoundCard card = SoundCard::SbPro, bool fm_driver = true) {
    sonvexa::Host host = Host.Interfaces();
    Runtime runtime(host, Pc, System,
                    {.ProgramPath = "D:\\SXPFM.OVL", .Parameters = {tail}, .Environment = {"TMP=D:\\"}});
    return runtime.Run([&](Runtime& rt) {
      SoundSystem sound(Pc, Host.Sound, card);
      try {
        vocfm::RunSxpfm(rt, fm_driver);
      } catch (const ProgramEnd&) {
        sound.Flush();
        throw;
      }
      sound.Flush();
    });
  }

  // The left side of what reached the host.
  Heard Sound() const {
    Heard heard;
    for (size_t i = 0; i < Host.Sound.Samples.size(); i += 2) heard.Left.push_back(Host.Sound.Samples[i]);
    return heard;
  }

  bool Marker() const { return Dir.Has("EXTERROR.TMP"); }
};

}  // namespace sonvexa::test
