#include "platform/sound/sound_system.h"

#include <array>
#include <utility>

#include "platform/pc/sound_blaster_ports.h"

namespace sonvexa {
namespace {

struct CardName {
  std::string_view Name;
  SoundCard Card;
};

constexpr std::array CardNames{
    CardName{"sbpro", SoundCard::SbPro}, CardName{"sb", SoundCard::Sb},     CardName{"sb16", SoundCard::Sb16},
    CardName{"pas16", SoundCard::Pas16}, CardName{"aria", SoundCard::Aria}, CardName{"none", SoundCard::None},
};

// The level on the mix bus of the FM chip's loudest output, eight voices at full level. On a Sound
// Blaster the chip shares the card's output with the DSP and is set for music: one voice at full level
// peaks at half of full scale. An AdLib card is a card of its own, heard through its own amplifier, and
// the one thing that plays on it here is the AdLib sample device, which moves a single voice's level
// over 23 dB around a point 12 dB down: it is set so that the device is heard as loud as a converter.
constexpr float SoundBlasterFmFullScale = 4;
constexpr float AdlibCardFullScale = 16;

std::chrono::nanoseconds TimeOfFrame(int64_t frame) {
  return std::chrono::nanoseconds{frame * 1'000'000'000 / OutputRate};
}

}  // namespace

std::optional<SoundCard> SoundCardFor(const char* setting, std::string& error) {
  if (setting == nullptr) return SoundCard::SbPro;
  for (const CardName& name : CardNames) {
    if (name.Name == setting) return name.Card;
  }
  error =
      std::string("SONVEXA_CARD: \"") + setting + "\" is no card; it is sbpro, sb, sb16, pas16, aria or none";
  return std::nullopt;
}

std::optional<SbModel> BlasterOf(SoundCard card) {
  switch (card) {
    case SoundCard::SbPro: return SbModel{.Major = 3, .Minor = 2, .HasMixer = true, .RightFirst = true};
    case SoundCard::Sb16: return SbModel{.Major = 4, .Minor = 5, .HasMixer = true, .RightFirst = false};
    // A Pro Audio Spectrum 16 answers as a Sound Blaster with high speed and with the Pro's mixer, the
    // one that the sound kit's record of the card says it has: its panel and stereo switch are heard,
    // and its stereo pairs play as the Pro's do.
    case SoundCard::Pas16: return SbModel{.Major = 2, .Minor = 1, .HasMixer = true, .RightFirst = true};
    // The other cards answer as the first Sound Blaster with high speed, without a mixer.
    case SoundCard::Sb:
    case SoundCard::Aria: return SbModel{.Major = 2, .Minor = 1, .HasMixer = false, .RightFirst = false};
    case SoundCard::None: break;
  }
  return std::nullopt;
}

float FmFullScale(SoundCard card) {
  return card == SoundCard::None ? AdlibCardFullScale : SoundBlasterFmFullScale;
}

SoundSystem::SoundSystem(Machine& machine, SoundOut& out, SoundCard card, std::span<uint8_t> mixer_registers)
    : machine_(machine),
      out_(out),
      card_(card),
      speaker_(machine.Ports, machine.Time, bus_),
      covox_(machine.Ports, machine.Time, bus_, pairs_),
      fm_(machine.Time, bus_, FmFullScale(card),
          card == SoundCard::SbPro ? FmChips::Chips::StereoPair : FmChips::Chips::One),
      stream_(machine, bus_),
      hook_(machine, [this] { Flush(); }) {
  bus_.Attach(speaker_);
  bus_.Attach(covox_);
  bus_.Attach(fm_);
  bus_.Attach(stream_);
  fm_.AttachBoth(machine.Ports, opl::AddressPort);
  machine.Pit.OnChannel2Count = [this](pit::Mode mode, Clocks count) { speaker_.LoadCount(mode, count); };
  if (const std::optional<SbModel> model = BlasterOf(card)) {
    blaster_.emplace(*model, machine.Time, machine.Pic, machine.Dma, bus_, pairs_, mixer_registers);
    bus_.Attach(*blaster_);
    machine.Ports.Attach(*blaster_, model->Base, sb::PortCount);
    fm_.AttachBoth(machine.Ports, model->Base + sb::FmBoth);
    if (card == SoundCard::SbPro || card == SoundCard::Sb16)
      fm_.AttachHalves(machine.Ports, model->Base + sb::FmFirst);
    if (MixerChip* mixer = blaster_->Mixer()) {
      mixer->OnChange = [this] { ApplyMixer(); };
      ApplyMixer();
    }
  }
  machine.Quiet = [this] { return !stage_.Started(); };
}

SoundSystem::~SoundSystem() {
  machine_.Quiet = nullptr;
  Flush();
  samples_.clear();
  stage_.FadeOut(samples_);
  if (!samples_.empty()) out_.Play(samples_, TimeOfFrame(bus_.FirstOpenFrame()));
  out_.Drain();
  machine_.Pit.OnChannel2Count = nullptr;
}

void SoundSystem::ApplyMixer() {
  const MixerChip& mixer = *blaster_->Mixer();
  const float master_left = mixer.LeftGain(MixerChip::Master);
  const float master_right = mixer.RightGain(MixerChip::Master);
  blaster_->SetGains(master_left * mixer.LeftGain(MixerChip::Voice),
                     master_right * mixer.RightGain(MixerChip::Voice));
  // The Pro steers its FM chips to either side; the 16 has no such switch.
  const bool steered = !blaster_->Model().Is16();
  const float fm_left = steered && !mixer.FmLeft() ? 0 : mixer.LeftGain(MixerChip::Fm);
  const float fm_right = steered && !mixer.FmRight() ? 0 : mixer.RightGain(MixerChip::Fm);
  fm_.SetGains(master_left * fm_left, master_right * fm_right);
  blaster_->SetOutputFilter(mixer.FilterOn(), mixer.HighFilterRange());
}

void SoundSystem::Flush() {
  frames_.clear();
  samples_.clear();
  bus_.TakeFinished(machine_.Now(), frames_);
  stage_.Process(frames_, samples_);
  if (!samples_.empty()) {
    out_.Play(samples_, TimeOfFrame(bus_.FirstOpenFrame() - static_cast<int64_t>(stage_.Held())));
  }
}

}  // namespace sonvexa
