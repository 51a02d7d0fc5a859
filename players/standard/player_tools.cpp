// The tools of the standard player's key loop that take over the lower area or the disk for a moment:
// the mixer panel, the sample list, the sample dumps and the Minishell.
#include <algorithm>
#include <vector>

#include "platform/runtime/file_stream.h"
#include "players/common/minishell.h"
#include "players/common/mixer_panel.h"
#include "players/standard/standard_player.h"
#include "toolbox/str_util.h"

namespace sonvexa {
namespace {

constexpr uint16_t Esc = 0x011B, Up = 0x4800, Down = 0x5000;

}  // namespace

void StandardPlayer::MixerPanel() {
  sonvexa::MixerPanel(frame_, mixer_, output_.Sb.DspVersionText, [this] { ClearPanel(); });
}

void StandardPlayer::SampleInfoList() {
  ClearPanel();
  sequencer_.HookEnabled = false;
  VideoOutput& video = units_.Video;
  const int count = static_cast<int>(module_.Samples.Count()) - 1;
  int top = 1;
  for (uint16_t key = 0; key != Esc;) {
    for (int i = top; i - top < frame_.PanelRows && i <= count; ++i) {
      const auto y = static_cast<uint8_t>(i - top + 10);
      const SampleObject* sample = SampleOrNone(i);
      const SampleHeader* header = sample != nullptr ? sample->Header() : nullptr;
      if (header == nullptr || !header->HasData()) {
        video.FastWriteAttr(3, y, std::string(75, ' '), 0x10);
        continue;
      }
      video.FastWriteAttr(3, y, IntToStrZ(i, 2) + ".", 0x1B);
      video.FastWriteAttr(7, y, PadRight(sample->NameText(), 30), 0x1F);
      video.FastWriteAttr(45, y, PadRight(IntToStr(header->Length), 8), 0x1C);
      video.FastWriteAttr(55, y, PadRight(IntToStr(header->LoopStart), 8), 0x1A);
      video.FastWriteAttr(65, y, PadRight(IntToStr(header->LoopLength), 8), 0x1E);
    }
    key = units_.Keys.BiosReadKey();
    if (key == Up && top > 1) --top;
    if (key == Down && top <= count - frame_.PanelRows) ++top;
  }
  sequencer_.HookEnabled = true;
  ClearPanel();
}

void StandardPlayer::DumpSamples(bool flip_sign) {
  sequencer_.IsPaused = true;
  sequencer_.HookEnabled = false;
  const int count = static_cast<int>(module_.Samples.Count()) - 1;
  for (int n = 1; n <= count; ++n) {
    const SampleObject* sample = SampleOrNone(n);
    const SampleHeader* header = sample != nullptr ? sample->Header() : nullptr;
    if (header == nullptr || !header->HasData() || header->Length <= 0) continue;
    FileStream file(rt_.Dos, frame_.TempDir + module_.BaseName + "." + IntToStr(n), FileMode::Create);
    if (!file.Ok()) IoError(file.ErrorInfo());
    const int8_t* data = header->Data.data();
    std::vector<uint8_t> bytes(data, data + std::min<size_t>(header->Length, header->Data.size()));
    if (flip_sign) {
      for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(byte + 0x80);
    }
    file.Write(bytes);
    if (!file.Ok()) IoError(file.ErrorInfo() != 0 ? file.ErrorInfo() : io_result::DiskWriteError);
  }
  sequencer_.HookEnabled = true;
  sequencer_.IsPaused = false;
}

void StandardPlayer::RunShell() {
  ShellHooks hooks{
      .Enter =
          [this] {
            ClearPanel();
            sequencer_.HookEnabled = false;
          },
      .Leave =
          [this] {
            ClearPanel();
            sequencer_.HookEnabled = true;
          },
      .AdjustVolume =
          [this](int step) {
            AdjustMasterVolume(step);
            return static_cast<int>(config_.MasterVolume);
          },
  };
  Minishell(frame_, std::move(hooks)).RunMinishell();
}

}  // namespace sonvexa
