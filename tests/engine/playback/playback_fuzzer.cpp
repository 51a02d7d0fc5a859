// Loads any bytes as a module and plays its first seconds through the sequencer and the mixer into the
// raw sample file, with the memory a player gives: whatever the file holds, play stays within its data,
// ends or goes on, and hands every byte back.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/loaders/loaders.h"
#include "engine/playback/sequencer.h"
#include "tests/engine/loaders/capped_memory.h"
#include "tests/support/fake_host.h"

namespace {

constexpr size_t PlayerMemory = 64 << 20;
constexpr int Buffers = 400;  // 8 seconds

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first byte chooses the settings; the rest is the file.
  if (size == 0) return 0;
  using namespace sonvexa;
  test::FakeClock clock;
  Machine pc{clock};
  MemoryRawSampleFile file;
  SoundOutput output{pc, file};
  EngineSettings settings;
  settings.MonoMode = (data[0] & 1) != 0;
  settings.SpatialSound = (data[0] & 2) != 0;
  settings.LowQuality = (data[0] & 4) != 0;
  test::CappedMemory memory(PlayerMemory);
  {
    ModuleObject module(settings, &memory);
    module.Extension = (data[0] & 8) != 0 ? ".WOW" : ".MOD";
    MemoryStream stream(std::vector<uint8_t>(data + 1, data + size));
    module.RunLoaders(stream, LoaderTable);
    if (module.ErrorCode == LoadError::Loaded || module.ErrorCode == LoadError::FileTooShort) {
      Sequencer sequencer(pc, output, settings, &memory);
      sequencer.LoopModule = (data[0] & 16) != 0;
      sequencer.FilterTypeE0Off = static_cast<FilterType>(data[0] >> 6);
      sequencer.SetMixRate((data[0] & 32) != 0 ? 44'000 : 8'000);
      sequencer.StartPlaying(module);
      for (int i = 0; i < Buffers && sequencer.IsPlaying; ++i) {
        output.FetchMixBuffer();
        sequencer.TickCallback();
      }
      sequencer.StopPlaying();
      output.StopOutput();
    }
  }
  if (memory.InUse() != 0) __builtin_trap();
  return 0;
}
