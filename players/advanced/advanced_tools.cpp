// The tools of the advanced player's key loop that take the lower area or the disk for a moment: the
// help pages, the refusal of the score pages, the Minishell, the mixer panel, the instrument list and
// the instrument dumps. The status routine is out of the timer service while they own the lower area.
#include "players/advanced/advanced_player.h"
#include "players/common/minishell.h"
#include "players/common/mixer_panel.h"
#include "players/common/sample_tools.h"
#include "toolbox/dos_util.h"

namespace sonvexa {

void AdvancedPlayer::HelpPage(bool second) {
  frame_.ViewMode = view_mode::Nothing;
  RemoveStatusRoutine();
  AdvClearPanel();
  frame_.ShowHelpPage(second);
  AddStatusRoutine();
}

void AdvancedPlayer::RefuseScorePage() {
  frame_.ViewMode = view_mode::Nothing;
  AdvClearPanel();
  units_.Video.FastWriteAttr(3, 15, "Sonvexa 2.00 Advanced Mode doesn't allow", 0x1F);
  units_.Video.FastWriteAttr(3, 16, "        the partiture display mode!          ", 0x1F);
}

void AdvancedPlayer::RunShell() {
  frame_.ViewMode = view_mode::Nothing;
  RemoveStatusRoutine();
  AdvClearPanel();
  Minishell(frame_, {.AdjustVolume =
                         [this](int step) {
                           AdvAdjustMasterVolume(step);
                           return static_cast<int>(master_volume_);
                         }})
      .RunMinishell();
  frame_.ViewMode = view_mode::Channels;
  AdvClearPanel();
  AddStatusRoutine();
}

// The status routine keeps running: in view 4 it writes only the header.
void AdvancedPlayer::MixerPanel() {
  sonvexa::MixerPanel(frame_, mixer_, CardVersionText(), [this] { AdvClearPanel(); });
}

void AdvancedPlayer::AdvSampleInfoList() {
  RemoveStatusRoutine();
  AdvClearPanel();
  const std::vector<kit::InstrumentRecord>& instruments = module_->Instruments;
  SampleInfoList(frame_, static_cast<int>(instruments.size()), [&](int i) -> std::optional<SampleLine> {
    const kit::InstrumentRecord& instrument = instruments[i - 1];
    if (instrument.SampleHandle == 0) return std::nullopt;
    return SampleLine{.Name = std::string(instrument.NameText()),
                      .Length = instrument.Length,
                      .LoopStart = instrument.LoopStart,
                      .LoopValue = instrument.LoopEnd};
  });
  AdvClearPanel();
  AddStatusRoutine();
}

// The player plays on while the files are written.
void AdvancedPlayer::DumpInstruments(bool flip_sign) {
  RemoveStatusRoutine();
  const kit::KitModule& module = *module_;
  DumpSamples(
      frame_, ExtractName(frame_.ModulePath), static_cast<int>(module.Instruments.size()),
      [&module](int i) {
        if (module.Instruments[i - 1].SampleHandle == 0) return std::span<const uint8_t>();
        const std::span<const int8_t> data = module.SampleData(static_cast<size_t>(i - 1));
        return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(data.data()), data.size());
      },
      flip_sign ? std::function<void(std::span<uint8_t>)>(kit::MixerFlipSampleSign) : nullptr);
  AddStatusRoutine();
}

}  // namespace sonvexa
