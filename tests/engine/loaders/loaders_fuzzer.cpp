// Loads any bytes as a module through the whole loader chain, with a capped memory, walks
// everything the loaders made as the screens would read it, and plays the module for two seconds into
// the raw sample file.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/loaders/loaders.h"
#include "engine/output/raw_sample_file.h"
#include "engine/output/sound_output.h"
#include "engine/playback/sequencer.h"
#include "tests/engine/loaders/capped_memory.h"
#include "tests/support/fake_host.h"

namespace {

// A quarter of what the standard player gives: hostile sizes run out of it sooner, and the runs stay fast.
constexpr size_t FuzzMemory = 16 << 20;
constexpr int PlayedBuffers = 2 * sonvexa::Sequencer::BuffersPerSecond;

// Reads every cell of the song and every sample's bytes: what playback will touch.
unsigned Walk(const sonvexa::ModuleObject& module) {
  unsigned sum = 0;
  for (int order = 1; order <= module.SongLength; ++order) {
    const sonvexa::PatternObject* pattern = module.PatternAtOrder(order);
    const int rows = pattern != nullptr ? pattern->Rows : 0;
    for (int row = 1; row <= rows; ++row) {
      for (int channel = 1; channel <= module.ChannelCount; ++channel) {
        const sonvexa::NoteCell cell = module.ReadNoteCell(order, row, channel);
        sum += cell.Period + cell.Instrument + cell.Effect;
      }
    }
  }
  for (size_t n = 0; n < module.Samples.Count(); ++n) {
    const sonvexa::SampleHeader* header = module.FindSample(n)->Header();
    if (header == nullptr || !header->HasData()) continue;
    if (header->Data.size() != static_cast<size_t>(header->Length)) __builtin_trap();
    if (header->Looped() && int64_t{header->LoopStart} + header->LoopLength > header->Length)
      __builtin_trap();
    if (header->Looped() && header->LoopStart < 0) __builtin_trap();
    // The sanitizers check the block's bounds: its first and last byte are enough.
    sum +=
        static_cast<uint8_t>(header->Data[0]) + static_cast<uint8_t>(header->Data[header->Data.size() - 1]);
  }
  return sum;
}

// Plays as the raw sample file does: the device takes a buffer, the tick mixes the next. Nothing may
// take memory while the song plays.
void Play(sonvexa::ModuleObject& module, sonvexa::EngineSettings& settings,
          sonvexa::test::CappedMemory& memory, bool loop) {
  sonvexa::test::FakeClock clock;
  sonvexa::Machine pc(clock);
  sonvexa::MemoryRawSampleFile raw_file;
  sonvexa::SoundOutput output(pc, raw_file);
  sonvexa::Sequencer sequencer(pc, output, settings, &memory);
  sequencer.LoopModule = loop;
  sequencer.SetMixRate(22'000);
  sequencer.StartPlaying(module);
  const size_t taken = memory.Allocations();
  for (int i = 0; i < PlayedBuffers && sequencer.IsPlaying; ++i) {
    output.FetchMixBuffer();
    sequencer.TickCallback();
  }
  if (memory.Allocations() != taken) __builtin_trap();
  sequencer.StopPlaying();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first byte chooses the settings the loaders read; the rest is the file.
  if (size == 0) return 0;
  sonvexa::EngineSettings settings;
  settings.MonoMode = (data[0] & 1) != 0;
  settings.SpatialSound = (data[0] & 2) != 0;
  settings.LowQuality = (data[0] & 4) != 0;
  sonvexa::test::CappedMemory memory(FuzzMemory);
  {
    sonvexa::ModuleObject module(settings, &memory);
    module.Extension = (data[0] & 8) != 0 ? ".WOW" : ".MOD";
    module.BaseName = "FUZZ";
    sonvexa::MemoryStream stream(std::vector<uint8_t>(data + 1, data + size));
    module.RunLoaders(stream, sonvexa::LoaderTable);
    volatile unsigned sink = Walk(module);
    (void)sink;
    if (module.ErrorCode == sonvexa::LoadError::Loaded ||
        module.ErrorCode == sonvexa::LoadError::FileTooShort) {
      Play(module, settings, memory, (data[0] & 16) != 0);
    }
  }
  if (memory.InUse() != 0) __builtin_trap();
  return 0;
}
