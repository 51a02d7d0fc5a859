// The tools of the standard player's key loop that take over the lower area or the disk for a moment:
// the mixer panel, the sample list, the sample dumps and the Minishell.
#include <algorithm>

#include "players/common/minishell.h"
#include "players/common/mixer_panel.h"
#include "players/common/sample_tools.h"
#include "players/standard/standard_player.h"
#include "toolbox/str_util.h"

namespace sonvexa {

void StandardPlayer::MixerPanel() {
  sonvexa::MixerPanel(frame_, mixer_, output_.Sb.DspVersionText, [this] { ClearPanel(); });
}

void StandardPlayer::SampleInfoList() {
  ClearPanel();
  // ClearPanel ends by switching the hook on, so this has to come after it; the other way round
  // the tick would draw over the list.
  sequencer_.HookEnabled = false;
  sonvexa::SampleInfoList(frame_, SampleCount(), [this](int i) -> std::optional<SampleLine> {
    // A missing object, a missing header and a header without data all give none.
    const SampleObject* sample = SampleOrNone(i);
    const SampleHeader* header = sample != nullptr ? sample->Header() : nullptr;
    if (header == nullptr || !header->HasData()) return std::nullopt;
    return SampleLine{.Name = std::string(sample->NameText()),
                      .Length = static_cast<uint32_t>(header->Length),
                      .LoopStart = static_cast<uint32_t>(header->LoopStart),
                      .LoopValue = static_cast<uint32_t>(header->LoopLength)};
  });
  sequencer_.HookEnabled = true;
  ClearPanel();
}

void StandardPlayer::DumpSamples(bool flip_sign) {
  sequencer_.IsPaused = true;
  sequencer_.HookEnabled = false;
  const auto data = [this](int n) {
    const SampleObject* sample = SampleOrNone(n);
    const SampleHeader* header = sample != nullptr ? sample->Header() : nullptr;
    if (header == nullptr || !header->HasData() || header->Length <= 0) return std::span<const uint8_t>();
    const auto* bytes = reinterpret_cast<const uint8_t*>(header->Data.data());
    // The header's length can exceed the bytes held, so the smaller one counts: a length of 8000
    // with 6000 bytes held gives 6000.
    return std::span<const uint8_t>(bytes, std::min<size_t>(header->Length, header->Data.size()));
  };
  // Signed samples become unsigned: 80h added to every byte.
  const auto to_unsigned = [](std::span<uint8_t> bytes) {
    // The sum wraps at 256: 00h becomes 80h, FFh becomes 7Fh and 80h becomes 00h.
    for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(byte + 0x80);
  };
  // Without the flip the function is null, and the stored bytes are written unchanged.
  sonvexa::DumpSamples(frame_, module_.BaseName, SampleCount(), data,
                       flip_sign ? std::function<void(std::span<uint8_t>)>(to_unsigned) : nullptr);
  sequencer_.HookEnabled = true;
  sequencer_.IsPaused = false;
}

void StandardPlayer::RunShell() {
  ShellHooks hooks{
      .Enter =
          [this] {
            ClearPanel();
            // Off after ClearPanel, which has just switched it on; from here the tick leaves the
            // screen to the shell.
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
            // Read back after the clamp to 0 to 255, so the shell gets the volume now in force and
            // not the sum it asked for.
            return static_cast<int>(config_.MasterVolume);
          },
  };
  Minishell(frame_, std::move(hooks)).RunMinishell();
}

}  // namespace sonvexa
