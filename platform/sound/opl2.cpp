// AdPlug's header first: it defines short names of its own that must not meet ours.
#include <adplug/wemuopl.h>

#include "platform/sound/opl2.h"

#include <algorithm>

#include "platform/pc/bits.h"

namespace sonvexa {
namespace {

constexpr uint8_t TimerRegisters[] = {0x02, 0x03};
constexpr uint8_t FirstVoiceRegister = 0x20;
constexpr uint8_t FirstKeyRegister = 0xB0;
constexpr uint8_t LastKeyRegister = 0xB8;
constexpr uint8_t RhythmRegister = 0xBD;
constexpr int ChipRate = 49'716;
// Output frames and chip samples meet every 4,000 frames: 4,143 chip samples.
constexpr int64_t FramesPerRound = 4'000;
constexpr int64_t ChipSamplesPerRound = 4'143;
static_assert(ChipSamplesPerRound * OutputRate == ChipRate * FramesPerRound);
constexpr double FilterHz = 10'000;
// The emulator's output at full scale.
constexpr float EmulatorFullScale = 32'768;
constexpr int Batch = 512;
// A chip with every key off whose output has been nothing for this long, about 80 ms, has finished.
constexpr int64_t QuietAfter = 4'096;

constexpr uint8_t FirstLevelRegister = 0x40;
constexpr uint8_t LastLevelRegister = 0x55;
bool IsLevelRegister(uint8_t reg) { return reg >= FirstLevelRegister && reg <= LastLevelRegister; }

bool ResetsFlags(uint8_t control) { return Bit(control, 7); }
// Timer indices count from 0 while the mask bits run downwards: index 0 is bit 6, index 1 is bit
// 5.
bool MasksTimer(uint8_t control, int timer) { return Bit(control, 6 - timer); }
bool RunsTimer(uint8_t control, int timer) { return Bit(control, timer); }
bool KeyOn(uint8_t key_register) { return Bit(key_register, 5); }
bool RhythmMode(uint8_t rhythm) { return Bit(rhythm, 5); }
uint8_t DrumsKeyed(uint8_t rhythm) { return Bits(rhythm, 0, 5); }

// The chip sample at or before output frame `frame`.
int64_t ChipSampleAt(int64_t frame) { return frame * ChipSamplesPerRound / FramesPerRound; }

}  // namespace

// Whole run-outs since the start, always counted from Started so that no rounding builds up. With
// 256 steps at 12,500 a second, 50 ms is 625 steps and gives 2.
int64_t Opl2::Timer::RunOutsBy(Clocks time, int64_t steps) const {
  if (!Running || time < Started) return 0;
  return (time - Started).count() * StepsPerSecond / (ClocksPerSecond * steps);
}

// Sets the flag if the count of run-outs has grown since the last look. SeenUntil moves on even
// while masked, so a run-out under the mask is not flagged later. Call it before changing the
// start value, mask or running state, which it judges the past by.
void Opl2::Timer::Update(Clocks now) {
  const int64_t steps = 256 - StartValue;
  if (!Masked && RunOutsBy(now, steps) > RunOutsBy(SeenUntil, steps)) RanOut = true;
  SeenUntil = now;
}

Opl2::Opl2(const Timeline& time, MixBus& bus, float full_scale)
    : time_(time),
      bus_(bus),
      synthesis_(std::make_unique<CWemuopl>(ChipRate, true, false)),
      scale_(full_scale / EmulatorFullScale),
      filter_(FilterHz, ChipRate),
      samples_(Batch),
      pending_(1) {
  synthesis_->init();
  // The chip joins the timeline at the present frame, with no samples owed for the time before.
  StartAt(MixBus::FrameAt(time_.Now()));
}

Opl2::~Opl2() = default;

void Opl2::SetGains(float left, float right) {
  // Frames up to now must be laid with the old gains.
  RenderUntil(time_.Now());
  left_ = left;
  right_ = right;
}

uint8_t Opl2::TimerStatus() {
  uint8_t status = opl::IdleStatus;
  for (size_t i = 0; i < timers_.size(); ++i) {
    Timer& timer = timers_[i];
    if (timer.Running) timer.Update(time_.Now());
    // From the idle 0x06, timer 1 gives 0xC6 and timer 2 gives 0xA6.
    if (timer.RanOut) status = WithBit(WithBit(status, 6 - static_cast<int>(i), true), 7, true);
  }
  return status;
}

void Opl2::WriteTimerControl(uint8_t value) {
  const Clocks now = time_.Now();
  for (Timer& timer : timers_) timer.Update(now);
  if (ResetsFlags(value)) {
    for (Timer& timer : timers_) timer.RanOut = false;
    timers_idle_ = std::ranges::none_of(timers_, [](const Timer& t) { return t.Running; });
    return;
  }
  for (int i = 0; i < 2; ++i) {
    Timer& timer = timers_[i];
    timer.Masked = MasksTimer(value, i);
    const bool runs = RunsTimer(value, i);
    // Only a stopped timer starts afresh; writing the run bit again leaves a running count
    // undisturbed.
    if (runs && !timer.Running) timer.Started = timer.SeenUntil = now;
    timer.Running = runs;
  }
  // A stopped timer that has run out still has a flag to show, so Status must not take its short
  // way yet.
  timers_idle_ = std::ranges::none_of(timers_, [](const Timer& t) { return t.Running || t.RanOut; });
}

void Opl2::WriteRegister(uint8_t reg, uint8_t value) {
  if (reg == opl::TimerControl) return WriteTimerControl(value);
  for (int i = 0; i < 2; ++i) {
    if (reg == TimerRegisters[i]) {
      // Settles the run-outs under the old start value. The write then goes on to the synthesis
      // like any other.
      timers_[i].Update(time_.Now());
      timers_[i].StartValue = value;
    }
  }
  // A level written again changes nothing, and the AdLib sample device writes one every sample.
  if (IsLevelRegister(reg) && written_[reg] == value) return;
  written_[reg] = value;
  // The samples up to now must be made before the synthesis sees the new value. Filtering and
  // laying them can wait.
  MakeSamples(MixBus::FrameAt(time_.Now()));
  // Comes after MakeSamples, which has moved an idle chip's position up to now without running it.
  // Registers below 0x20 do not wake the chip, and the silence count restarts so that a woken chip
  // gets the full QuietAfter.
  if (reg >= FirstVoiceRegister && !sounding_) {
    sounding_ = true;
    silent_samples_ = 0;
  }
  synthesis_->write(reg, value);
}

bool Opl2::KeysOn() const {
  for (int reg = FirstKeyRegister; reg <= LastKeyRegister; ++reg) {
    if (KeyOn(written_[reg])) return true;
  }
  // The drum bits count as keys only while rhythm mode is on.
  return RhythmMode(written_[RhythmRegister]) && DrumsKeyed(written_[RhythmRegister]) != 0;
}

// Places the chip exactly on a frame: frame 1,000 lies at 1,035.75 samples, so frame_sample_ is
// 1,035 and frame_share_ 3,000.
void Opl2::StartAt(int64_t frame) {
  next_frame_ = made_for_ = frame;
  frame_sample_ = ChipSampleAt(frame);
  frame_share_ = frame * ChipSamplesPerRound % FramesPerRound;
  made_ = frame_sample_;
}

void Opl2::NextFrame() {
  ++next_frame_;
  frame_share_ += ChipSamplesPerRound;
  // A frame is a little longer than a chip sample, so this goes round once, or twice when the
  // share was at least 3,857.
  while (frame_share_ >= FramesPerRound) {
    frame_share_ -= FramesPerRound;
    ++frame_sample_;
  }
}

// What has been made must be laid first, since StartAt moves next_frame_ to the end and would lose
// those frames. The synthesis resumes from there later, without having run through the gap.
void Opl2::FallQuiet(int64_t end) {
  LayFrames();
  // What the filter holds has died away with the silence.
  sounding_ = false;
  filter_ = LowPass<8>(FilterHz, ChipRate);
  pending_.front() = 0;
  StartAt(end);
}

void Opl2::RenderUntil(Clocks time) {
  MakeSamples(MixBus::FrameAt(time));
  LayFrames();
}

void Opl2::MakeSamples(int64_t end) {
  if (made_for_ >= end) return;
  if (!sounding_) return FallQuiet(end);
  // The last frame lies between the chip's samples `needed` - 2 and `needed` - 1.
  const int64_t needed = ChipSampleAt(end - 1) + 2;
  while (made_ < needed) {
    const int count = static_cast<int>(std::min<int64_t>(Batch, needed - made_));
    synthesis_->update(samples_.data(), count);
    CountSilence(std::span(samples_).first(count));
    for (int i = 0; i < count; ++i) pending_.push_back(static_cast<float>(samples_[i]) * scale_);
    made_ += count;
  }
  // Set before FallQuiet, whose LayFrames goes only as far as made_for_.
  made_for_ = end;
  if (silent_samples_ >= QuietAfter && !KeysOn()) FallQuiet(end);
}

void Opl2::LayFrames() {
  if (next_frame_ >= made_for_) return;
  const int64_t first = made_ - static_cast<int64_t>(pending_.size());  // the chip sample of pending_[0]
  // Entry 0 has been through the filter already; a second pass would disturb the filter's state.
  filter_.Run(std::span(pending_).subspan(1));
  for (; next_frame_ < made_for_; NextFrame()) {
    const float before = pending_[frame_sample_ - first];
    const float after = pending_[frame_sample_ - first + 1];
    // A share of 3,000 becomes 0.75: the value lies three quarters of the way from `before` to
    // `after`.
    const float share = static_cast<float>(frame_share_) / FramesPerRound;
    const float value = before + (after - before) * share;
    bus_.AddFrame(next_frame_, value * left_, value * right_);
  }
  // One sample is enough to carry over: the last frame's `after` is the earliest that the next
  // frame can need.
  pending_.front() = pending_.back();
  pending_.resize(1);
}

void Opl2::CountSilence(std::span<const int16_t> samples) {
  const auto last_sound =
      std::ranges::find_if(samples.rbegin(), samples.rend(), [](int16_t x) { return x != 0; });
  const auto silent = static_cast<int64_t>(last_sound - samples.rbegin());
  // A block that is all zeros adds its length to the run; otherwise only the zeros after its last
  // sound count, so 512 samples ending in 100 zeros give 100.
  silent_samples_ = last_sound == samples.rend() ? silent_samples_ + silent : silent;
}

}  // namespace sonvexa
