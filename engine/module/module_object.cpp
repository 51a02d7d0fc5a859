/*
 * Loads a music file into the module and answers questions about the result. Load resets the
 * module, opens the file and passes the stream to RunLoaders, which offers it to one loader after
 * another until ErrorCode is no longer None. The loaders fill the module through Sample, Track and
 * Pattern, which make missing items on the way. ReadNoteCell then goes from order to pattern to
 * track without creating anything. The engine settings are shared by reference, so a change made
 * during a load is seen by everyone who uses them.
 */
#include "engine/module/module_object.h"

#include <new>

#include "platform/runtime/file_stream.h"
#include "platform/runtime/paths.h"

namespace sonvexa {

namespace {

// Indexed by the value of ModuleFormat, so both lists must keep the same order.
constexpr std::array<std::string_view, 16> FormatNames{
    "Unknown",
    "ModEdit",
    "NoiseTracker/ProTracker",
    "4-Voice StarTrekker",
    "15-Samples SoundTracker",
    "JMPlayer",
    "Oktalizer",
    "669 Composer",
    "Grave",
    "Triton FastTracker",
    "Scream Tracker 3.0",
    "Scream Tracker 3.0\xE1",  // the last character is code page 437's sharp s
    "Scream Tracker 2.0",
    "Protracker Studio 16",
    "OctaMED (type 0)",
    "OctaMED (type 1)",
};
// "NoiseTracker/ProTracker" and "15-Samples SoundTracker" fill this width exactly.
constexpr size_t FormatNameWidth = 23;
// What a load keeps of the user text.
constexpr size_t KeptUserText = 12;

// Makes items up to index n and returns item n; nullptr when there is no room.
template <typename T, typename Make>
T* ItemOnDemand(Collection<T>& items, size_t n, Make make) {
  try {
    // With 3 items present, asking for number 5 makes items 3, 4 and 5. If making one fails, those
    // already made stay in the collection.
    while (items.Count() <= n) {
      if (make() == nullptr) return nullptr;
    }
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return items.At(n);
}

}  // namespace

ModuleObject::ModuleObject(EngineSettings& settings, std::pmr::memory_resource* memory)
    : Samples(memory), Patterns(memory), Tracks(memory), settings_(settings), memory_(memory) {}

// Leaves plain fields such as ChannelCount, SongLength and ErrorCode as they are; Reset sets those
// afterwards.
void ModuleObject::FreeAll() {
  TitleString.clear();
  UserTextString.clear();
  Directory.clear();
  Samples.Clear();
  Patterns.Clear();
  Tracks.Clear();
  OrderList.fill(0);
  OrderSpeeds.fill(0);
}

void ModuleObject::Reset() {
  FreeAll();
  LoadFirstOrder = 1;
  LoadMaxOrders = 256;
  BaseName.clear();
  Extension.clear();
  FastSlides = false;
  InitialSpeed = 1;
  InitialTempo = 1;
  ChannelCount = 0;
  SongLength = 0;
  RestartPosition = 0;
  ErrorCode = LoadError::None;
  DosCode = 0;
  FormatCode = ModuleFormat::Unknown;
  ModEditVersion = 0;
}

void ModuleObject::Load(Dos& dos, std::string_view name, std::span<const Loader> loaders) {
  name = name.substr(0, MostPathLength);
  // Saved first, because Clear puts the order bounds back to their defaults and empties the user
  // text.
  const uint16_t first_order = LoadFirstOrder;
  const uint16_t max_orders = LoadMaxOrders;
  const std::string user_text = UserTextString.substr(0, KeptUserText);
  Clear();
  SetUserText(user_text);
  LoadFirstOrder = first_order;
  LoadMaxOrders = max_orders;

  const SplitPath parts = Split(ExpandPath(dos, name));
  Directory = parts.Dir;
  BaseName = parts.Name;
  Extension = parts.Ext;
  FileStream stream(dos, (Directory + BaseName + Extension).substr(0, MostPathLength), FileMode::OpenRead);
  if (!stream.Ok()) {
    ErrorCode = LoadError::FileOpenError;
    DosCode = stream.ErrorInfo();
    return;
  }
  ErrorCode = LoadError::None;
  DosCode = 0;
  RunLoaders(stream, loaders);
  // A load that ended well keeps the DosCode of 0 set above.
  if (ErrorCode != LoadError::Loaded) DosCode = stream.ErrorInfo();
}

void ModuleObject::RunLoaders(Stream& stream, std::span<const Loader> loaders) {
  // The two modes exclude each other. Both are dropped before any loader runs, since patterns get
  // their channel count from them.
  if (settings_.MonoMode && settings_.SpatialSound) {
    settings_.MonoMode = false;
    settings_.SpatialSound = false;
  }
  const uint32_t start = stream.Position();
  std::array<uint8_t, HeaderSize> header{};
  stream.Read(header);
  if (!stream.Ok()) {
    ErrorCode = LoadError::FileDamaged;
    DosCode = stream.ErrorInfo();
    return;
  }
  for (const Loader loader : loaders) {
    // Expects ErrorCode to be None on entry, as Load sets it; with any other code no loader would
    // be asked.
    if (ErrorCode != LoadError::None) break;
    // A loader that refused the file may have moved the stream.
    stream.Seek(start);
    try {
      loader(*this, stream, ByteView(header));
    } catch (const std::bad_alloc&) {
      // Also ends the loop, as the code is no longer None. What the loader stored before running
      // out stays in the module.
      ErrorCode = LoadError::OutOfMemory;
    }
  }
}

std::string ModuleObject::ErrorText() const {
  switch (ErrorCode) {
    case LoadError::FileTooShort: return "File Too Short";
    case LoadError::FileOpenError: return "File Open Error";
    case LoadError::OutOfMemory: return "Out Of Memory";
    case LoadError::FileDamaged: return "File Damaged";
    case LoadError::NotSupported: return "File Format Not Supported";
    default: return {};
  }
}

std::string ModuleObject::FormatName() const {
  const auto code = static_cast<size_t>(FormatCode);
  // A code beyond the table is shown as "Unknown".
  std::string name(code < FormatNames.size() ? FormatNames[code] : FormatNames[0]);
  // Version 3 gives "ModEdit v3.00".
  if (FormatCode == ModuleFormat::ModEdit) name += " v" + std::to_string(ModEditVersion) + ".00";
  return name.substr(0, FormatNameWidth);
}

std::string ModuleObject::PanLetters() const {
  int count = ChannelCount;
  // The comparison relies on the formats from ModEdit to SoundTracker15 having adjacent values.
  if (FormatCode >= ModuleFormat::ModEdit && FormatCode <= ModuleFormat::SoundTracker15) {
    if (settings_.MonoMode) count = 8;
    if (settings_.SpatialSound) count = 6;
  }
  constexpr std::string_view Sides = "LRRL";
  std::string letters;
  // The sides repeat every four channels: 4 give "LRRL", 6 give "LRRLLR" and 8 give "LRRLLRRL".
  for (int i = 0; i < count; ++i) letters += Sides[i % 4];
  return letters;
}

SampleObject* ModuleObject::Sample(size_t n) {
  return ItemOnDemand(Samples, n, [&] { return Samples.Append(); });
}

TrackObject* ModuleObject::Track(size_t n) {
  return ItemOnDemand(Tracks, n, [&] { return Tracks.Append(memory_); });
}

PatternObject* ModuleObject::Pattern(size_t n) {
  // The channel count is worked out when a pattern is made, so ChannelCount and the settings must
  // be final before the first call.
  return ItemOnDemand(Patterns, n, [&] { return Patterns.Append(NewPatternChannels(), memory_); });
}

// Four channels become 8 in mono mode and 6 with spatial sound. The limit of 8 keeps the doubled
// count within 16, the engine's maximum.
int ModuleObject::NewPatternChannels() const {
  if (settings_.MonoMode && ChannelCount <= 8) return ChannelCount * 2;
  if (settings_.SpatialSound && ChannelCount <= 8) return ChannelCount * 3 / 2;
  return ChannelCount;
}

NoteCell ModuleObject::ReadNoteCell(int order, int row, int channel) const {
  // An order outside 1..256 is looked up as entry 0 rather than read past the list.
  const PatternObject* pattern = PatternAtOrder(order);
  if (pattern == nullptr) return {};
  const TrackObject* track = FindTrack(pattern->TrackOf(channel));
  return track != nullptr ? track->ReadCell(row) : NoteCell{};
}

}  // namespace sonvexa
