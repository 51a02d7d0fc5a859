// The machine's sound hardware as SONVEXA_CARD sets it up: the PC speaker, the Covox converters, the
// OPL2 at 388h, a Sound Blaster at 220h (IRQ 7, DMA 1) and the stream of SBDSP$, summed into one stream that
// goes to the host after every slice of machine time.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/sound_out.h"
#include "platform/pc/machine.h"
#include "platform/sound/converter_pairs.h"
#include "platform/sound/covox.h"
#include "platform/sound/dsp_stream.h"
#include "platform/sound/fm_chips.h"
#include "platform/sound/mix_bus.h"
#include "platform/sound/output_stage.h"
#include "platform/sound/pc_speaker.h"
#include "platform/sound/sound_blaster_card.h"

namespace sonvexa {

enum class SoundCard : uint8_t { SbPro, Sb, Sb16, Pas16, Aria, None };

// The card for a value of SONVEXA_CARD (none given: the default, a Sound Blaster Pro). Empty, with
// `error` naming the variable, for a value that is not a card.
std::optional<SoundCard> SoundCardFor(const char* setting, std::string& error);

// The level on the mix bus of the FM chip's loudest output on the card.
float FmFullScale(SoundCard card);

// The Sound Blaster that a card answers as at 220h, if any.
std::optional<SbModel> BlasterOf(SoundCard card);

class SoundSystem {
 public:
  // The mixer chip's registers are kept in `mixer_registers` when it is given (see MixerChip).
  SoundSystem(Machine& machine, SoundOut& out, SoundCard card, std::span<uint8_t> mixer_registers = {});
  ~SoundSystem();
  SoundSystem(const SoundSystem&) = delete;
  SoundSystem& operator=(const SoundSystem&) = delete;

  SoundCard Card() const { return card_; }
  SoundBlasterCard* Blaster() { return blaster_ ? &*blaster_ : nullptr; }
  FmChips& Fm() { return fm_; }
  // What the DOS device SBDSP$ plays.
  DspStream& Stream() { return stream_; }
  MixBus& Bus() { return bus_; }

  // Sends everything up to now to the host. The slice hook calls it; so may a program that ends.
  void Flush();

  // Takes the mixer chip's registers anew after another program changed them in their storage.
  void MixerRegistersChanged() {
    if (blaster_ && blaster_->Mixer() != nullptr) ApplyMixer();
  }

 private:
  void ApplyMixer();

  Machine& machine_;
  SoundOut& out_;
  SoundCard card_;
  MixBus bus_;
  ConverterPairs pairs_;
  PcSpeaker speaker_;
  CovoxBank covox_;
  FmChips fm_;
  DspStream stream_;
  std::optional<SoundBlasterCard> blaster_;
  OutputStage stage_;
  std::vector<StereoFrame> frames_;
  std::vector<int16_t> samples_;
  SliceHook hook_;
};

}  // namespace sonvexa
