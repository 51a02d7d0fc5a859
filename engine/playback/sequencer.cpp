#include "engine/playback/sequencer.h"

#include <algorithm>
#include <chrono>
#include <new>

namespace sonvexa {
namespace {

// 3,584,000 × 256: a period p plays 3,584,000 ÷ p bytes a second, and the step has 8 fraction bits.
constexpr uint32_t StepDividend = 917'504'000;
constexpr uint16_t RateStep = 100;  // Hz
constexpr uint8_t DefaultTempo = 125;
// StartPlaying waits at most this long for the device to begin.
constexpr Clocks LongestStartWait = ToClocks(std::chrono::milliseconds(500));

// Tempo 0 would never start a row: such a song plays at the usual tempo.
uint16_t StartTempo(const ModuleObject& module) {
  return module.InitialTempo != 0 ? module.InitialTempo : DefaultTempo;
}

VoiceSample SampleOf(const SampleHeader& header) {
  return {.Data = header.Data.Bytes(),
          .Length = header.Length,
          .LoopStart = header.LoopStart,
          .LoopLength = header.LoopLength};
}

bool Silent(const VoiceRecord& voice) {
  return !voice.VoiceOn || voice.Ended || voice.VoiceVolume == 0 || voice.Data == nullptr;
}

}  // namespace

Sequencer::Sequencer(Machine& pc, SoundOutput& output, EngineSettings& settings,
                     std::pmr::memory_resource* memory)
    : pc_(pc), output_(output), settings_(settings), memory_(memory) {}

Sequencer::~Sequencer() {
  StopPlaying();
  output_.SetTickHandler(NoTickHandler, TicksPerSecond);
}

void Sequencer::SetMixRate(uint16_t rate) {
  OutputDevice* device = output_.CurrentDevice();
  if (device == nullptr) return;
  uint16_t fit = 0;
  // Each pass moves the request by 100 Hz toward the range, so a device that fits nothing into it
  // still ends the search: then the nearest end of the range counts.
  for (int pass = 0; pass <= UINT16_MAX / RateStep; ++pass) {
    output_.RequestedRate = rate;
    fit = device->FitRate(rate);
    if (fit >= MinMixRate && fit <= MaxMixRate) break;
    if (fit > MaxMixRate) {
      if (rate < RateStep) break;
      rate = static_cast<uint16_t>(rate - RateStep);
    } else {
      if (rate > UINT16_MAX - RateStep) break;
      rate = static_cast<uint16_t>(rate + RateStep);
    }
  }
  fit = std::clamp(fit, MinMixRate, MaxMixRate);
  if (fit != CurrentRate) {
    CurrentRate = fit;
    // Inside the tick the handler is ours already, and installing it again would restart the timer's
    // count to the next tick.
    if (!in_tick_) output_.SetTickHandler([this] { TickCallback(); }, TicksPerSecond);
  }
}

void Sequencer::StartPlaying(ModuleObject& module) {
  {
    InterruptsOff off(pc_);
    CurrentModule = &module;
    PlayFirstOrder = FirstOrder;
    PlayRestartOrder = RestartOrder;
    PlayLastOrder = LastOrder != 0 ? LastOrder : module.SongLength;
    CurrentOrder = std::max<uint16_t>(PlayFirstOrder, 1);
    if (CurrentOrder > PlayLastOrder) return;  // nothing to play

    if (PlayRestartOrder == 0 && module.RestartPosition != 0 && module.RestartPosition <= PlayLastOrder) {
      PlayRestartOrder = module.RestartPosition;
    }
    SongLoops = PlayRestartOrder != 0 || LoopModule;
    TickCounter = 254;  // the first tick starts the first row
    TempoAccumulator = 0;
    SongSpeed = module.InitialSpeed;
    SongTempo = StartTempo(module);
    CurrentRow = 1;
    pending_mix_ = false;
    frames_to_mix_ = 1;
    PlayRestartOrder = std::max(PlayRestartOrder, CurrentOrder);

    row_record_ = RowRecord{.Gains = settings_.ChannelGain};
    CurrentRowRecord = &row_record_;
    ResetChannels();

    for (MixBuffer& buffer : buffers_) {
      if (buffer.Frames == nullptr) {
        try {
          buffer.Frames =
              static_cast<MixFrame*>(memory_->allocate(MaxFrames * sizeof(MixFrame), alignof(MixFrame)));
        } catch (const std::bad_alloc&) {
          module.ErrorCode = LoadError::OutOfMemory;
          StopPlaying();
          return;
        }
      }
      std::uninitialized_fill_n(buffer.Frames, MaxFrames, MixFrame{});
      buffer.Desc = MixBufferDesc{.Frames = buffer.Frames};
      buffer.ZeroFrames.fill(MaxFrames);
    }
    fill_index_ = 0;
    play_index_ = 0;
    voices_.fill(VoiceRecord{});
    SetMixRate(output_.RequestedRate);
  }

  output_.SetBufferSource(NoFilledBuffer);
  rate_lowering_ = false;
  resuming_ = false;
  IsPlaying = true;
  for (int i = 0; i < BufferCount; ++i) TickCallback();  // mixes the buffers ahead
  output_.StartOutput();
  output_.SetBufferSource([this] { return NextFilledBuffer(); });

  const Clocks give_up = pc_.Now() + LongestStartWait;
  pc_.IdleUntil([&] { return !output_.Queue.OutputIdle || pc_.Now() >= give_up; });
  output_.Queue.UnderrunCount = 0;
  rate_lowering_ = true;
}

void Sequencer::StopPlaying() {
  IsPlaying = false;
  output_.SetBufferSource(NoFilledBuffer);
  // Interrupts run only inside calls into the machine, so no tick is mixing now and the buffers may go
  // at once.
  {
    // The device may still hold buffers that are about to go: it must not play from them.
    InterruptsOff off(pc_);
    for (const MixBuffer& buffer : buffers_) {
      if (output_.Queue.CurrentBuffer == &buffer.Desc || output_.Queue.NextBuffer == &buffer.Desc) {
        output_.Queue.Reset();
      }
    }
  }
  ReleaseBuffers();
}

void Sequencer::ReleaseBuffers() {
  for (MixBuffer& buffer : buffers_) {
    if (buffer.Frames != nullptr)
      memory_->deallocate(buffer.Frames, MaxFrames * sizeof(MixFrame), alignof(MixFrame));
    buffer = MixBuffer{};
  }
}

MixBufferDesc* Sequencer::NextFilledBuffer() {
  MixBufferDesc& desc = buffers_[play_index_].Desc;
  if (desc.State == MixBufferDesc::Free) return nullptr;
  play_index_ = (play_index_ + 1) % BufferCount;
  return &desc;
}

void Sequencer::TickCallback() {
  if (!IsPlaying) {
    TickCounter = 1;
    if (HookEnabled && UserTickHook) UserTickHook(CurrentModule, false);
    return;
  }
  if (in_tick_) return;  // a tick that comes while one runs is dropped, hook and all
  in_tick_ = true;
  if (IsPaused) {
    // The device runs dry while the song stands; that is no reason to lower the rate afterwards.
    resuming_ = true;
  } else {
    PlayerTick(*CurrentModule);
  }
  in_tick_ = false;
  if (HookEnabled && UserTickHook) UserTickHook(CurrentModule, TickCounter == 0);
}

void Sequencer::PlayerTick(ModuleObject& module) {
  if (pending_mix_) {
    MixNextBuffer(module);
    if (pending_mix_) return;
  }

  TempoAccumulator = static_cast<uint16_t>(TempoAccumulator + SongTempo);
  const int added = TempoAccumulator / TempoDivisor;
  const auto ticks = static_cast<uint8_t>(TickCounter + added);
  if (ticks != TickCounter) TempoAccumulator %= TempoDivisor;
  TickCounter = ticks;

  if (TickCounter >= row_record_.Speed) {
    // Above tempo 125 a buffer can add two ticks and so run past the row's last one. Those ticks go to
    // the next row through the accumulator, which keeps the tempo right at speeds that it does not divide
    // evenly; the row still starts at tick 0. At most a row a buffer can start, so no more than its
    // speed less one tick is carried.
    const int past = std::min({TickCounter - row_record_.Speed, added - 1, row_record_.Speed - 1});
    ProcessRow(module);
    if (!IsPlaying) return;  // the song has ended
    TickCounter = 0;
    if (past > 0) TempoAccumulator = static_cast<uint16_t>(TempoAccumulator + past * TempoDivisor);
  }

  LowerRateAfterUnderruns();

  // Tick effects run once per buffer, whatever the tempo, but not in the buffer that starts a row.
  if (TickCounter > 0 || module.FastSlides) {
    for (int c = module.ChannelCount; c >= 1; --c) TickEffect(channels_[c - 1]);
  }
  SetVoices(module);
  MixNextBuffer(module);
}

void Sequencer::LowerRateAfterUnderruns() {
  uint16_t& underruns = output_.Queue.UnderrunCount;
  if (resuming_) {
    // Back from a pause: underruns count again once the device plays.
    underruns = 0;
    resuming_ = output_.Queue.OutputIdle;
    return;
  }
  if (!rate_lowering_ || underruns == 0) return;
  underruns = 0;
  OutputDevice* device = output_.CurrentDevice();
  if (device == nullptr) return;
  // Down to the device's next lower rate, and never below its lowest.
  const uint16_t lowest = device->FitRate(0);
  uint16_t rate = CurrentRate;
  while (rate == CurrentRate && lowest != rate && output_.RequestedRate >= RateStep) {
    output_.RequestedRate = static_cast<uint16_t>(output_.RequestedRate - RateStep);
    rate = device->FitRate(output_.RequestedRate);
  }
  SetMixRate(output_.RequestedRate);
}

void Sequencer::SetVoices(const ModuleObject& module) {
  const int count = std::min<int>(module.ChannelCount, MaxChannels);
  const int evenCount = (count + 1) & ~1;
  const uint16_t rate = std::max<uint16_t>(latched_mix_rate_, 1);
  for (int c = 0; c < count; ++c) {
    ChannelRecord& channel = channels_[c];
    VoiceRecord& voice = voices_[c];
    voice.VoiceOn = ChannelEnabled[c];
    voice.VoiceVolume =
        static_cast<uint8_t>(std::min(channel.Volume * settings_.ChannelGain[c] / 16 / evenCount, 127));
    if (channel.CurrentPeriod == 0) channel.CurrentPeriod = 1;
    uint32_t period = channel.CurrentPeriod;
    const SampleHeader* header = channel.Header;
    // A rate of 0 would divide by zero; such a sample plays the period as it stands.
    if (header != nullptr && header->SampleRate != 0) period = period * header->RefRate / header->SampleRate;
    channel.EffectivePeriod = static_cast<uint16_t>(period);  // kept to 16 bits, as the engine stores it
    const uint32_t divisor = uint32_t{std::max<uint16_t>(channel.EffectivePeriod, 1)} * rate;
    const uint32_t step = StepDividend / divisor;
    voice.StepFraction = static_cast<uint8_t>(step);
    voice.StepInteger = static_cast<uint16_t>(step >> 8);
  }
  ActiveFilterType = E0FilterFlag ? FilterTypeE0On : FilterTypeE0Off;
}

void Sequencer::ProcessRow(ModuleObject& module) {
  if (CurrentRow == PastSongEnd) {
    if (!SongLoops) {
      row_record_.SongEnd = true;
      IsPlaying = false;
      return;
    }
    CurrentOrder = std::max(PlayRestartOrder, PlayFirstOrder);
    CurrentRow = 1;
  }
  row_record_.SongEnd = false;
  // The record keeps the low bytes; the song goes on with the whole numbers.
  uint16_t order = CurrentOrder;
  const uint16_t row = CurrentRow;
  row_record_.Gains = settings_.ChannelGain;

  const PatternObject* pattern = module.PatternAtOrder(order);
  const int rows = pattern != nullptr ? pattern->Rows : 0;
  if (rows > CurrentRow) {
    ++CurrentRow;
  } else {
    ++CurrentOrder;
    CurrentRow = CurrentOrder > PlayLastOrder ? PastSongEnd : 1;
  }

  if (module.OrderEntry(order) == 0) {
    // An empty slot starts the song state afresh and plays on from the next position that has a pattern.
    SongSpeed = module.InitialSpeed;
    SongTempo = StartTempo(module);
    ResetChannels();
    do {
      ++order;
      CurrentRow = order > PlayLastOrder ? PastSongEnd : 2;
    } while (CurrentRow != PastSongEnd && module.OrderEntry(order) == 0);
    CurrentOrder = order;
  }
  row_record_.Row = static_cast<uint8_t>(row);
  row_record_.Order = static_cast<uint8_t>(order);

  if (row == 1 && module.OrderSpeed(order) != 0) SongSpeed = static_cast<uint8_t>(module.OrderSpeed(order));

  const int count = std::min<int>(module.ChannelCount, MaxChannels);
  for (int c = 0; c < count; ++c) {
    ChannelRecord& channel = channels_[c];
    const NoteCell cell = module.ReadNoteCell(order, row, c + 1);
    row_record_.Cells[c] = cell;
    // A channel starts on instrument 1 without its sample, so that number is new until it is fetched.
    const bool new_instrument =
        cell.Instrument != 0 && (cell.Instrument != channel.Instrument || channel.Header == nullptr);
    const bool new_note =
        cell.Period != 0 && cell.Effect != Effect::TonePortamento && cell.Effect != Effect::PortaVolumeSlide;
    if (new_instrument || new_note) {
      if (cell.Instrument != 0) {
        channel.Instrument = cell.Instrument;
        const SampleObject* sample = module.FindSample(cell.Instrument);
        channel.Header = sample != nullptr ? sample->Header() : nullptr;
      }
      const VoiceSample voice_sample = channel.Header != nullptr ? SampleOf(*channel.Header) : VoiceSample{};
      StartVoice(voices_[c], channel.Header != nullptr ? &voice_sample : nullptr);
    }
    if (cell.Instrument != 0 && channel.Header != nullptr) channel.Volume = channel.Header->DefaultVolume;
    if (cell.Volume != 0) channel.Volume = static_cast<uint8_t>(cell.Volume - 1);
    channel.Volume = std::min<uint8_t>(channel.Volume, 64);
    RowEffects(*this, channel, cell);
  }
  if (count > 0) row_record_.Speed = SongSpeed;

  frames_to_mix_ = static_cast<uint16_t>(std::clamp(CurrentRate / BuffersPerSecond, 1, MaxFrames));
  row_record_.SamplesPerRow = static_cast<uint16_t>(row_record_.Speed * frames_to_mix_);
  latched_mix_rate_ = CurrentRate;
  CurrentRowRecord = &row_record_;
}

void Sequencer::ResetChannels() { channels_.fill(ChannelRecord{}); }

void Sequencer::MixNextBuffer(const ModuleObject& module) {
  MixBuffer& buffer = buffers_[fill_index_];
  if (buffer.Desc.State != MixBufferDesc::Free) {
    pending_mix_ = true;  // the output layer has not played it yet: the next tick tries again
    return;
  }
  pending_mix_ = false;
  const int frames = frames_to_mix_;
  const int count = std::min<int>(module.ChannelCount, MaxChannels);
  for (int v = 0; v < count; ++v) {
    VoiceRecord& voice = voices_[v];
    int16_t& history = filter_history_[v];
    const bool silent = Silent(voice);
    // A column of zeros stays zeros: silence, and a filter with nothing to carry over.
    const bool stays_zero = ActiveFilterType == FilterType::None || history == 0;
    uint16_t& zero_frames = buffer.ZeroFrames[v];
    if (silent && stays_zero && zero_frames >= frames) continue;
    const MixColumn column{buffer.Frames, v};
    MixVoice(voice, column, frames);
    history = PostFilter(column, frames, ActiveFilterType, history);
    zero_frames = silent && stays_zero ? std::max<uint16_t>(zero_frames, frames) : 0;
  }
  buffer.Desc.FrameCount = static_cast<uint16_t>(frames);
  buffer.Desc.Rate = latched_mix_rate_;
  buffer.Desc.Voices = VoicesPerFrame;
  buffer.Desc.SampleSizeLess1 = 1;
  buffer.Desc.State = MixBufferDesc::InUse;
  fill_index_ = (fill_index_ + 1) % BufferCount;
}

}  // namespace sonvexa
