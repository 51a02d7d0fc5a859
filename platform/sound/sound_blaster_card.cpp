/*
 * Turns the bytes written to the card's ports into commands, and the commands into levels set on
 * the bus at the time each is due. Command bytes gather until the count for that command is
 * reached, and then it runs. An output command fills in `transfer_` and sets the `sample_` alarm;
 * each alarm takes data by DMA, sets a level and sets the alarm again, until the end of the block
 * raises the interrupt and either reloads or stops the transfer. On its way out the sound may pass
 * through `voice_` and the filters, so those are fed after the levels have been rendered.
 */
#include "platform/sound/sound_blaster_card.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/pc/bits.h"
#include "platform/pc/sound_blaster_ports.h"

namespace sonvexa {
namespace {

// The two differ in bit 7 alone: set, it means busy at the write port and an answer waiting at the
// status ports.
constexpr uint8_t Ready = 0x7F;
constexpr uint8_t Flagged = 0xFF;
// The 16's answer to E3h; programs read it to its end and do not look at it.
constexpr std::string_view IdentificationAnswer = "SONVEXA DSP";
// How long the DSP takes to raise an interrupt that it is asked for.
constexpr Clocks IrqDelay{12};
// `SetRate` lifts lower rates to this, so a 41h with two zero bytes cannot make `Schedule` divide
// by zero.
constexpr uint32_t LowestRate = 1'000;
// An 8-bit sample at full swing is half of full scale, as on the other converters.
constexpr float ByteScale = 0.5F / 128;
// A word of -32768 becomes -0.5, the same as a byte of -128 under `ByteScale`.
constexpr float WordScale = 0.5F / 32768;
// The Pro's output filter, a low-pass at either of the mixer's two filter frequencies.
constexpr double LowFilterHz = 3'200;
constexpr double HighFilterHz = 8'800;

// ADPCM output by DMA: one block of the length given, or repeated blocks of the length of 48h.
struct PackedCommand {
  uint8_t Command;
  AdpcmPacking Packing;
  // The first byte of the transfer is a level, not packed data.
  bool Reference;
  // Set, the command takes no arguments and its length comes from `block_length_`.
  bool Repeat;
};
constexpr std::array<PackedCommand, 9> PackedCommands{{
    {0x16, AdpcmPacking::Bits2, false, false},
    {0x17, AdpcmPacking::Bits2, true, false},
    {0x1F, AdpcmPacking::Bits2, true, true},
    {0x74, AdpcmPacking::Bits4, false, false},
    {0x75, AdpcmPacking::Bits4, true, false},
    {0x7D, AdpcmPacking::Bits4, true, true},
    {0x76, AdpcmPacking::Bits26, false, false},
    {0x77, AdpcmPacking::Bits26, true, false},
    {0x7F, AdpcmPacking::Bits26, true, true},
}};
const PackedCommand* PackedCommandOf(uint8_t c) {
  const auto* found = std::ranges::find(PackedCommands, c, &PackedCommand::Command);
  return found == PackedCommands.end() ? nullptr : found;
}

// The 16's DMA commands: Bxh for words, Cxh for bytes.
bool IsWordsCommand(uint8_t c) { return HighNibble(c) == HighNibble(dsp::WordOutput16); }
bool IsBytesCommand(uint8_t c) { return HighNibble(c) == HighNibble(dsp::ByteOutput16); }
bool Repeats(uint8_t c) { return (c & dsp::AutoInit16) != 0; }
// Their mode byte.
bool StereoMode(uint8_t mode) { return (mode & dsp::ModeStereo) != 0; }
bool SignedMode(uint8_t mode) { return (mode & dsp::ModeSigned) != 0; }

}  // namespace

// The filters start at the low frequency to agree with `high_range_`, which starts false;
// `SetOutputFilter` builds new ones only when that flag changes.
SoundBlasterCard::SoundBlasterCard(const SbModel& model, Timeline& time, InterruptController& interrupts,
                                   DmaController& dma, MixBus& bus, ConverterPairs& pairs,
                                   std::span<uint8_t> mixer_registers)
    : model_(model),
      time_(time),
      interrupts_(interrupts),
      dma_(dma),
      pairs_(pairs),
      bus_(bus),
      filters_{OutputFilter(LowFilterHz, OutputRate), OutputFilter(LowFilterHz, OutputRate)},
      left_(bus),
      right_(bus),
      direct_(bus),
      direct_number_(pairs.Add(direct_)),
      sample_(time, [this] { NextSample(); }),
      irq_delay_(time, [this] { RaiseIrq(irq_delay_16_); }) {
  if (model_.HasMixer) mixer_.emplace(mixer_registers);
  speaker_ = model_.Is16();
  // Each DMA level feeds one side only, so mono output has to set both.
  left_.SetGains(time_.Now(), 1, 0);
  right_.SetGains(time_.Now(), 0, 1);
}

void SoundBlasterCard::SetGains(float left, float right) {
  left_.SetGains(time_.Now(), left, 0);
  right_.SetGains(time_.Now(), 0, right);
  direct_.SetGains(time_.Now(), left, right);
}

void SoundBlasterCard::SetOutputFilter(bool on, bool high_range) {
  if (!mixer_ || model_.Is16()) return;
  const Clocks now = time_.Now();
  // What was played up to now must still go through the old filter setting, so it is rendered
  // before anything changes.
  RenderUntil(now);
  if (high_range != high_range_) {
    high_range_ = high_range;
    const double hz = high_range ? HighFilterHz : LowFilterHz;
    for (OutputFilter& filter : filters_) filter = OutputFilter(hz, OutputRate);
    SettleFilters();
  }
  if (on == filter_on_) return;
  filter_on_ = on;
  if (on) {
    SettleFilters();
    voice_.SkipUntil(now);
  } else {
    // The frame under way still holds sound laid on `voice_`, so `RenderUntil` goes on calling
    // `Filter` until that frame has ended.
    filter_off_frame_ = MixBus::FrameAt(now);
  }
  MixBus& to = on ? voice_ : bus_;
  // The three levels move together, because the filters work on their sum.
  for (HeldLevel* level : {&left_, &right_, &direct_}) level->MoveTo(now, to);
}

void SoundBlasterCard::SettleFilters() {
  // The filter starts where the output stands, so that switching it does not step.
  filters_[0].Settle(left_.Level() + direct_.Level());
  filters_[1].Settle(right_.Level() + direct_.Level());
}

// On a 16, stereo comes from the command's mode byte instead. The mixer is asked again for each
// sample, so a change counts from the next byte on.
bool SoundBlasterCard::ProStereo() const { return !model_.Is16() && mixer_ && mixer_->Stereo(); }

uint8_t SoundBlasterCard::Read(uint16_t port) {
  const uint16_t offset = port - model_.Base;
  switch (offset) {
    case sb::MixerIndex:
    case sb::MixerData: return mixer_ ? mixer_->Read(port) : OpenBus;
    case sb::ReadData:
      // With no answer waiting, the port repeats the last one read, or FFh before the first. A
      // reset empties the queue but leaves that byte.
      if (!answers_.empty()) {
        last_answer_ = answers_.front();
        answers_.pop_front();
      }
      return last_answer_;
    case sb::WriteData: return in_reset_ ? Flagged : Ready;
    // Reading the status acknowledges the 8-bit interrupt. Until then `RaiseIrq` finds the line up
    // and gives the controller no new edge.
    case sb::ReadStatus: irq8_ = false; return answers_.empty() ? Ready : Flagged;
    case sb::Ack16:
      if (!model_.Is16()) return OpenBus;
      irq16_ = false;
      return answers_.empty() ? Ready : Flagged;
    default: return OpenBus;
  }
}

void SoundBlasterCard::Write(uint16_t port, uint8_t value) {
  const uint16_t offset = port - model_.Base;
  switch (offset) {
    case sb::MixerIndex:
    case sb::MixerData:
      if (mixer_) mixer_->Write(port, value);
      break;
    case sb::Reset:
      // The reset happens when bit 0 goes from set to clear; writing 0 alone does nothing. In
      // between, command bytes are dropped, but a running transfer plays on.
      if (Bit(value, 0)) {
        in_reset_ = true;
      } else if (in_reset_) {
        in_reset_ = false;
        DoReset();
      }
      break;
    case sb::WriteData:
      if (!in_reset_) Command(value);
      break;
    default: break;
  }
}

// The rate, the test register and the output levels outlast a reset. The answer comes after the
// queue is cleared, so it is the first byte a program reads.
void SoundBlasterCard::DoReset() {
  sample_.Cancel();
  irq_delay_.Cancel();
  transfer_ = {};
  answers_.clear();
  command_.reset();
  arguments_.clear();
  speaker_ = model_.Is16();
  irq8_ = irq16_ = false;
  block_length_ = 0x7FF;
  Answer(dsp::ResetAnswer);
}

int SoundBlasterCard::Arguments(uint8_t c, bool is16) {
  if (is16 && (IsWordsCommand(c) || IsBytesCommand(c))) return 3;
  if (const PackedCommand* packed = PackedCommandOf(c)) return packed->Repeat ? 0 : 2;
  switch (c) {
    case dsp::DirectOutput:
    case dsp::TimeConstant:
    case dsp::Identify:
    case dsp::WriteTest:
    // `Execute` does nothing for E2h, 24h and 42h, but their arguments must be counted here or
    // they would be taken for new commands.
    case 0xE2: return 1;
    case dsp::SingleCycleOutput:
    case 0x24:
    case dsp::BlockLength:
    case dsp::SilenceBlock: return 2;
    case dsp::OutputRate:
    case 0x42: return is16 ? 2 : 0;
    default: return 0;
  }
}

void SoundBlasterCard::Command(uint8_t value) {
  if (!command_) {
    command_ = value;
    arguments_.clear();
  } else {
    arguments_.push_back(value);
  }
  // A command without arguments runs on the write that brings it. For 14h FFh 07h the third byte
  // makes two arguments, and a block of 7FFh + 1 = 2048 bytes starts.
  if (static_cast<int>(arguments_.size()) >= Arguments(*command_, model_.Is16())) Execute();
}

void SoundBlasterCard::Execute() {
  const uint8_t c = *command_;
  command_.reset();
  const auto word_at = [&](size_t i) { return MakeWord(arguments_[i + 1], arguments_[i]); };
  const bool is16 = model_.Is16();
  if (is16 && (IsWordsCommand(c) || IsBytesCommand(c))) {
    // The mode byte comes first, so the length starts at argument 1. Adding one makes it 1 to
    // 65,536, never zero.
    return Start(IsWordsCommand(c), Repeats(c), uint32_t{word_at(1)} + 1, arguments_[0]);
  }
  if (const PackedCommand* packed = PackedCommandOf(c)) {
    const uint32_t bytes = packed->Repeat ? uint32_t{block_length_} + 1 : uint32_t{word_at(0)} + 1;
    return StartPacked(packed->Packing, packed->Reference, packed->Repeat, bytes);
  }
  switch (c) {
    case dsp::DirectOutput:
      // The write counts towards finding the converter's side even while the speaker is off and
      // the level stays.
      pairs_.Written(direct_number_, time_.Now());
      if (speaker_) direct_.Set(time_.Now(), static_cast<float>(arguments_[0] - 0x80) * ByteScale);
      break;
    case dsp::SingleCycleOutput: StartLegacy(false, uint32_t{word_at(0)} + 1); break;
    case dsp::AutoInitOutput:
    case dsp::HighSpeedAutoInit: StartLegacy(true, uint32_t{block_length_} + 1); break;
    case dsp::HighSpeedSingleCycle: StartLegacy(false, uint32_t{block_length_} + 1); break;
    case dsp::DirectInput: Answer(0x80); break;
    // The divisor runs from 1 to 256. A constant of 166 gives 1,000,000 / 90 = 11,111, the rate
    // the card starts with.
    case dsp::TimeConstant: SetRate(1'000'000 / (256 - arguments_[0])); break;
    case dsp::OutputRate:
      // Below a 16 this command runs with no arguments gathered, so they must not be read.
      if (is16) SetRate(MakeWord(arguments_[0], arguments_[1]));
      break;
    case dsp::ContinueAutoInit8:
    case dsp::ContinueAutoInit16:
      // While the block still plays, this takes back a request to end; once it has ended, the
      // stopped transfer still has its settings and runs again.
      if (is16 && transfer_.Words == (c == dsp::ContinueAutoInit16) && transfer_.Repeat) {
        transfer_.EndAfterBlock = false;
        if (!transfer_.Running) {
          transfer_.Running = true;
          transfer_.Left = transfer_.BlockSamples;
          Schedule();
        }
      }
      break;
    case dsp::BlockLength: block_length_ = word_at(0); break;
    case dsp::SilenceBlock:
      // No DMA is read and the level stays where it is. `Words` is false, so the end raises the
      // 8-bit interrupt.
      transfer_ = {.Running = true, .Silence = true, .BlockSamples = uint32_t{word_at(0)} + 1};
      transfer_.Left = transfer_.BlockSamples;
      samples_since_rate_ = 0;
      rate_since_ = time_.Now();
      Schedule();
      break;
    case dsp::Pause8:
    // The alarm already set still goes off, but `NextSample` then returns without taking data or
    // setting another.
    case dsp::Pause16: transfer_.Paused = true; break;
    case dsp::Continue8:
    case dsp::Continue16:
      if (transfer_.Paused) {
        transfer_.Paused = false;
        // Timing starts anew, as otherwise the samples that fell due during the pause would lie in
        // the past.
        SetRate(rate_);
      }
      break;
    case dsp::SpeakerOn: speaker_ = true; break;
    case dsp::SpeakerOff: speaker_ = is16; break;
    case dsp::SpeakerState: Answer(speaker_ ? 0xFF : 0x00); break;
    case dsp::EndAutoInit16:
    case dsp::EndAutoInit8: transfer_.EndAfterBlock = true; break;
    case dsp::Identify: Answer(~arguments_[0]); break;
    case dsp::Version:
      Answer(model_.Major);
      Answer(model_.Minor);
      break;
    case dsp::IdentificationText:
      if (!is16) break;
      for (const char ch : IdentificationAnswer) Answer(static_cast<uint8_t>(ch));
      Answer(0);
      break;
    case dsp::WriteTest: test_register_ = arguments_[0]; break;
    case dsp::ReadTest: Answer(test_register_); break;
    case dsp::RaiseIrq8:
    case dsp::RaiseIrq16:
      irq_delay_16_ = c == dsp::RaiseIrq16 && is16;
      irq_delay_.SetAfter(IrqDelay);
      break;
    default: break;
  }
}

void SoundBlasterCard::StartLegacy(bool repeat, uint32_t bytes) {
  Start(false, repeat, bytes, 0);
  transfer_.StereoFrames = false;
}

// The rate counts samples, a few to each byte; a repeated block takes its reference only the first time.
void SoundBlasterCard::StartPacked(AdpcmPacking packing, bool reference, bool repeat, uint32_t bytes) {
  // This must come first: `Start` replaces the whole transfer and would wipe the packing and the
  // reference.
  StartLegacy(repeat, bytes);
  transfer_.Packing = packing;
  transfer_.Reference = reference;
}

void SoundBlasterCard::NextPackedSample() {
  Transfer& t = transfer_;
  if (t.DecodedAt == t.DecodedCount) {
    const std::optional<uint8_t> byte = dma_.ReadByte(model_.Dma8);
    // The channel gave nothing, so `Left` stays and the byte is tried again one sample period
    // later.
    if (!byte) return Schedule();
    --t.Left;
    t.DecodedAt = 0;
    if (t.Reference) {
      t.Reference = false;
      adpcm_.SetReference(*byte);
      t.Decoded[0] = *byte;
      t.DecodedCount = 1;
    } else {
      t.DecodedCount = adpcm_.Decode(*t.Packing, *byte, t.Decoded);
    }
  }
  const float level = static_cast<float>(t.Decoded[t.DecodedAt++] - 0x80) * ByteScale;
  Output(level, level);
  // `Left` reaches 0 when the last byte is fetched, while its samples are still to be played, so
  // both must have run out.
  if (t.Left == 0 && t.DecodedAt == t.DecodedCount) BlockEnd();
  Schedule();
}

void SoundBlasterCard::Start(bool words, bool repeat, uint32_t samples, uint8_t mode_bits) {
  // A fresh transfer also drops an old pause, packing or request to end, and makes the next Pro
  // stereo byte the first of a pair.
  transfer_ = {.Running = true,
               .Repeat = repeat,
               .Words = words,
               .StereoFrames = StereoMode(mode_bits),
               .Signed = SignedMode(mode_bits),
               .BlockSamples = samples,
               .Left = samples};
  SetRate(rate_);
}

void SoundBlasterCard::SetRate(uint32_t per_second) {
  rate_ = std::max(per_second, LowestRate);
  samples_since_rate_ = 0;
  rate_since_ = time_.Now();
  if (transfer_.Running) Schedule();
}

void SoundBlasterCard::Schedule() {
  if (!transfer_.Running || transfer_.Paused) {
    sample_.Cancel();
    return;
  }
  // Times are reckoned from when the rate was set, not from the last sample, so rounding does not
  // add up: at 107.4 clocks a sample they fall at 107, 214 and 322.
  sample_.SetAt(rate_since_ + Clocks{(samples_since_rate_ + 1) * ClocksPerSecond / rate_});
}

void SoundBlasterCard::NextSample() {
  if (!transfer_.Running || transfer_.Paused) return;
  ++samples_since_rate_;
  uint32_t taken = 1;
  if (transfer_.Packing) return NextPackedSample();
  if (transfer_.Silence) {
    // nothing is played
  } else if (transfer_.Words) {
    const std::optional<uint16_t> first = dma_.ReadWord(model_.Dma16);
    if (!first) return Schedule();  // the channel is masked: the DSP waits for it
    const auto scale = [&](uint16_t word) {
      return static_cast<float>(transfer_.Signed ? static_cast<int16_t>(word) : word - 0x8000) * WordScale;
    };
    float left = scale(*first);
    float right = left;
    if (transfer_.StereoFrames) {
      // If the channel has no second word, the right side repeats the left.
      right = scale(dma_.ReadWord(model_.Dma16).value_or(*first));
      taken = 2;
    }
    Output(left, right);
  } else {
    const std::optional<uint8_t> first = dma_.ReadByte(model_.Dma8);
    if (!first) return Schedule();
    const auto scale = [&](uint8_t byte) {
      return static_cast<float>(transfer_.Signed ? static_cast<int8_t>(byte) : byte - 0x80) * ByteScale;
    };
    const float level = scale(*first);
    if (transfer_.StereoFrames) {
      Output(level, scale(dma_.ReadByte(model_.Dma8).value_or(*first)));
      taken = 2;
    } else if (ProStereo()) {
      // With `RightFirst`, the first byte gives false != true and goes right, the second true !=
      // true and goes left. The other side holds its level meanwhile.
      const bool right = transfer_.NextIsSecond != model_.RightFirst;
      transfer_.NextIsSecond = !transfer_.NextIsSecond;
      if (speaker_) (right ? right_ : left_).Set(time_.Now(), level);
    } else {
      Output(level, level);
    }
  }
  // A stereo frame takes two, so an odd count would wrap below zero without this check.
  transfer_.Left = transfer_.Left > taken ? transfer_.Left - taken : 0;
  if (transfer_.Left == 0) BlockEnd();
  Schedule();
}

void SoundBlasterCard::BlockEnd() {
  RaiseIrq(transfer_.Words);
  if (transfer_.Repeat && !transfer_.EndAfterBlock) {
    // Only the count is reloaded; the timing runs on, so there is no gap between blocks.
    transfer_.Left = transfer_.BlockSamples;
  } else {
    transfer_.Running = false;
  }
}

void SoundBlasterCard::RaiseIrq(bool sixteen) {
  // The line stays up until the interrupt is acknowledged at the card, and the controller sees edges.
  const bool line_was_low = !irq8_ && !irq16_;
  (sixteen ? irq16_ : irq8_) = true;
  if (line_was_low) interrupts_.Raise(model_.Irq);
}

void SoundBlasterCard::Output(float left, float right) {
  // With the speaker off the output keeps its last value, so that switching it off does not click.
  if (!speaker_) return;
  const Clocks now = time_.Now();
  left_.Set(now, left);
  right_.Set(now, right);
}

void SoundBlasterCard::RenderUntil(Clocks time) {
  left_.RenderUntil(time);
  right_.RenderUntil(time);
  direct_.RenderUntil(time);
  if (filter_on_ || filter_off_frame_ >= 0) Filter(time);
}

void SoundBlasterCard::Filter(Clocks time) {
  // This is read before `TakeFinished`, which moves it on; it gives the bus position of the first
  // frame taken.
  const int64_t first = voice_.FirstOpenFrame();
  frames_.clear();
  voice_.TakeFinished(time, frames_);
  for (size_t k = 0; k < frames_.size(); ++k) {
    const StereoFrame& frame = frames_[k];
    // Silence through filters at rest stays silence, and adds nothing to the bus.
    if (frame.Left == 0 && frame.Right == 0 && filters_[0].Resting() && filters_[1].Resting()) continue;
    bus_.AddFrame(first + static_cast<int64_t>(k), filters_[0](frame.Left), filters_[1](frame.Right));
  }
  // The frame in which the filter went off is passed on once it has ended; nothing is laid here after it.
  if (!filter_on_ && voice_.FirstOpenFrame() > filter_off_frame_) filter_off_frame_ = -1;
}

}  // namespace sonvexa
