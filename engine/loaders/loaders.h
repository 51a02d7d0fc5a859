// The nine format loaders, in the order they are tried, and the table that ModuleObject::RunLoaders runs.
#pragma once

#include <array>

#include "engine/module/module_object.h"

namespace sonvexa {

// Refuses JMPlayer files with "File Format Not Supported".
void DetectJmPlayer(ModuleObject& module, Stream& stream, ByteView header);
void Load669(ModuleObject& module, Stream& stream, ByteView header);
void LoadOktalyzer(ModuleObject& module, Stream& stream, ByteView header);
void LoadS3mBeta(ModuleObject& module, Stream& stream, ByteView header);
void LoadS3m(ModuleObject& module, Stream& stream, ByteView header);
void LoadStm(ModuleObject& module, Stream& stream, ByteView header);
void LoadPs16(ModuleObject& module, Stream& stream, ByteView header);
void LoadMed(ModuleObject& module, Stream& stream, ByteView header);
// The MOD family; takes every file the others left, as a 15-sample module when it has no signature.
void LoadMod(ModuleObject& module, Stream& stream, ByteView header);

inline constexpr std::array<Loader, 9> LoaderTable{
    DetectJmPlayer, Load669, LoadOktalyzer, LoadS3mBeta, LoadS3m, LoadStm, LoadPs16, LoadMed, LoadMod,
};

}  // namespace sonvexa
