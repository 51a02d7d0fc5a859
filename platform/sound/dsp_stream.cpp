/*
 * Plays queued samples at machine time, grouped in runs of one rate. Write waits, brings the
 * output up to now and queues; RenderUntil lays the samples that have come due.
 */
#include "platform/sound/dsp_stream.h"

#include <algorithm>

namespace sonvexa {
namespace {

constexpr float Scale = 0.5F / 128;

}  // namespace

DspStream::DspStream(Machine& machine, MixBus& bus) : machine_(machine), out_(bus) {}

void DspStream::SetRate(uint32_t rate) { rate_ = std::max<uint32_t>(rate, 1); }

Clocks DspStream::TimeOfSample(uint64_t index) const {
  // Counted from the start of the run, so rounding does not add up from sample to sample. Needs a
  // run in the queue.
  return run_start_ + Clocks{static_cast<int64_t>(index * ClocksPerSecond / runs_.front().Rate)};
}

Clocks DspStream::EndOfQueue() const {
  if (!playing_) return machine_.Now();
  Clocks end = TimeOfSample(runs_.front().Samples);
  for (size_t i = 1; i < runs_.size(); ++i) {
    end += Clocks{static_cast<int64_t>(runs_[i].Samples * ClocksPerSecond / runs_[i].Rate)};
  }
  return end;
}

void DspStream::Write(std::span<const uint8_t> samples) {
  // The wait comes before queueing, so a long write is taken whole and the next one waits for it.
  machine_.IdleUntil([&] { return EndOfQueue() - machine_.Now() <= MostAhead; });
  RenderUntil(machine_.Now());
  if (samples.empty()) return;
  // After the queue has run dry, time starts afresh from now, not from the old end.
  if (!playing_) {
    playing_ = true;
    runs_.clear();
    run_start_ = machine_.Now();
    played_ = 0;
  }
  if (runs_.empty() || runs_.back().Rate != rate_) runs_.push_back({.Rate = rate_});
  runs_.back().Samples += samples.size();
  samples_.insert(samples_.end(), samples.begin(), samples.end());
}

void DspStream::RenderUntil(Clocks time) {
  while (playing_) {
    if (played_ == runs_.front().Samples) {
      // On to the next run, which starts where this one ended.
      run_start_ = TimeOfSample(played_);
      runs_.pop_front();
      played_ = 0;
      if (runs_.empty()) {
        playing_ = false;
        break;
      }
      continue;
    }
    const Clocks at = TimeOfSample(played_);
    if (at > time) break;
    out_.Set(at, static_cast<float>(samples_.front() - 0x80) * Scale);
    samples_.pop_front();
    ++played_;
  }
  out_.RenderUntil(time);
}

}  // namespace sonvexa
