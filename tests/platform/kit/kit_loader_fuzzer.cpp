// Loads any bytes as a module through the sound kit's loader, reads every record the programs read, and
// plays what loaded for a second of sound. The first byte chooses AMF alone or all four formats.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/kit/sound_kit.h"

namespace {

constexpr uint16_t Rate = 11'025;

// Adds up what it reads so that the reads have a result, which the caller stores in a volatile. It
// traps, and so ends the run, where the tables disagree with the counts in the record.
unsigned Walk(const sonvexa::kit::KitModule& module) {
  const sonvexa::kit::ModuleRecord& record = module.Record;
  unsigned sum = record.ChannelCount + record.PositionCount + record.NameText().size();
  if (module.Instruments.size() != record.InstrumentCount) __builtin_trap();
  if (module.PositionPatterns.size() != record.PositionCount) __builtin_trap();
  for (size_t i = 0; i < module.Instruments.size(); ++i) {
    const sonvexa::kit::InstrumentRecord& instrument = module.Instruments[i];
    const std::span<const int8_t> data = module.SampleData(i);
    if (data.size() != instrument.Length) __builtin_trap();
    if (instrument.LoopEnd > instrument.Length || instrument.LoopStart > instrument.LoopEnd) __builtin_trap();
    // Touching both ends of the data lets a memory checker notice a span that reaches outside its
    // buffer.
    if (!data.empty()) sum += static_cast<uint8_t>(data.front()) + static_cast<uint8_t>(data.back());
    sum += instrument.NameText().size();
  }
  return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  sonvexa::ExitChain exits;
  sonvexa::kit::SoundKit kit(exits, "sbpro");
  kit.SoundSystemInit(nullptr, Rate, 2048, 0);
  kit.MixerStartOutput();
  // The first byte is no part of the module, so an input of one byte tests an empty file.
  const std::vector<uint8_t> file(data + 1, data + size);
  sonvexa::kit::KitModule* module = (data[0] & 1) != 0 ? kit.ModuleLoadAmf(file, 0) : kit.ModuleLoad(file, 0);
  // A refused file is a normal outcome, not a finding.
  if (module == nullptr) return 0;
  volatile unsigned sink = Walk(*module);
  (void)sink;
  kit.MixerOpenChannels(module->Record.ChannelCount, 1, nullptr);
  // Bit 1 of the first byte chooses between looping and stopping at the end, independently of bit
  // 0.
  kit.PlayerStart(module, (data[0] & 2) != 0 ? 1 : 0);
  std::vector<int16_t> frames(2 * Rate / 10);
  // A module that does not loop may end early, which ends the rendering too.
  for (int n = 0; n < 10 && kit.PlayerState() != 0; ++n) {
    kit.Render(frames);
    for (int c = 0; c < module->Record.ChannelCount; ++c) sink = kit.PlayerChannelSnapshot(c).Note;
  }
  kit.ModuleFree(module);
  return 0;
}
