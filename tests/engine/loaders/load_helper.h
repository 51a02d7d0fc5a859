// Loads a fixture through the whole loader chain, as a player would.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/loaders/loaders.h"
#include "tests/engine/loaders/capped_memory.h"

namespace sonvexa::test {

struct LoadedModule {
  explicit LoadedModule(EngineSettings settings, size_t memory) : Settings(settings), Memory(memory) {}

  // Settings and Memory must stay declared before Module: its initialiser takes both, and members
  // are destroyed in reverse order, so the memory outlives the module.
  EngineSettings Settings;
  CappedMemory Memory;
  ModuleObject Module{Settings, &Memory};

  // Null both for a number with no sample and for a sample without a header.
  const SampleHeader* Header(size_t n) const {
    const SampleObject* sample = Module.FindSample(n);
    return sample != nullptr ? sample->Header() : nullptr;
  }
  // A missing pattern or track reads as an empty cell, so comparing with NoteCell{} does not prove
  // that the track exists.
  NoteCell Cell(int pattern, int row, int channel) const {
    const PatternObject* found = Module.FindPattern(pattern);
    const TrackObject* track = found != nullptr ? Module.FindTrack(found->TrackOf(channel)) : nullptr;
    return track != nullptr ? track->ReadCell(row) : NoteCell{};
  }
};

inline EngineSettings PlainSettings() {
  EngineSettings settings;
  // Low quality would halve the sample lengths the tests expect.
  settings.LowQuality = false;
  return settings;
}

inline std::unique_ptr<LoadedModule> LoadModule(std::vector<uint8_t> file,
                                                EngineSettings settings = PlainSettings(),
                                                const std::string& name = "FIXTURE.MOD",
                                                size_t memory = size_t{64} << 20) {
  auto loaded = std::make_unique<LoadedModule>(settings, memory);
  // The extension keeps its dot: "X.WOW" gives "X" and ".WOW".
  const size_t dot = name.find('.');
  loaded->Module.BaseName = name.substr(0, dot);
  loaded->Module.Extension = dot == std::string::npos ? "" : name.substr(dot);
  MemoryStream stream(std::move(file));
  loaded->Module.RunLoaders(stream, LoaderTable);
  return loaded;
}

}  // namespace sonvexa::test
