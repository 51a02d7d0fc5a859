// A loaded music module: its names, its song, the samples, patterns and tracks it owns, and the outcome
// of the last load. The loaders fill it; the sequencer and the screens read it.
#pragma once

#include <array>
#include <cstdint>
#include <memory_resource>
#include <span>
#include <string>
#include <string_view>

#include "engine/module/collection.h"
#include "engine/module/engine_settings.h"
#include "engine/module/note_cell.h"
#include "engine/module/pattern_object.h"
#include "engine/module/sample_object.h"
#include "engine/module/track_object.h"
#include "platform/dos/dos.h"
#include "platform/pc/byte_view.h"
#include "platform/runtime/stream.h"

namespace sonvexa {

enum class LoadError : uint8_t {
  None = 0,  // no loader has taken the file (only while the loaders run)
  Loaded = 1,
  FileTooShort = 2,  // the file ended early; what was read plays
  FileOpenError = 3,
  OutOfMemory = 4,
  FileDamaged = 5,
  NotSupported = 6,
};

enum class ModuleFormat : uint8_t {
  Unknown = 0,
  ModEdit = 1,
  NoiseTracker = 2,
  StarTrekker = 3,
  SoundTracker15 = 4,
  JmPlayer = 5,
  Oktalyzer = 6,
  Composer669 = 7,
  Grave = 8,
  FastTracker = 9,
  ScreamTracker3 = 10,
  ScreamTracker3Beta = 11,
  ScreamTracker2 = 12,
  ProtrackerStudio = 13,
  OctaMed0 = 14,
  OctaMed1 = 15,
};

inline constexpr int MaxOrders = 256;
inline constexpr size_t HeaderSize = 2'048;

class ModuleObject;

// A format loader: refuses the file by leaving ErrorCode at None, takes it by setting any other code.
// `header` holds the first 2,048 bytes; the stream stands at the start of the module.
using Loader = void (*)(ModuleObject& module, Stream& stream, ByteView header);

class ModuleObject {
 public:
  // The settings are the engine's; the module reads them and a load may change them (see RunLoaders).
  // Everything the module owns comes from `memory`.
  ModuleObject(EngineSettings& settings, std::pmr::memory_resource* memory);
  virtual ~ModuleObject() = default;
  ModuleObject(const ModuleObject&) = delete;
  ModuleObject& operator=(const ModuleObject&) = delete;

  // Releases everything the module owns: texts, samples, patterns, tracks and the order lists.
  void FreeAll();
  // Releases everything and sets every field to its initial value.
  void Reset();
  void Clear() { Reset(); }

  // Opens the file by its DOS name (at most 79 characters) and runs the loaders; the outcome is in
  // ErrorCode, DosCode and FormatCode. The order bounds and the first 12 characters of the user text stay.
  void Load(Dos& dos, std::string_view name, std::span<const Loader> loaders);
  // Reads the first 2,048 bytes and hands them to the loaders in turn until one takes the file.
  void RunLoaders(Stream& stream, std::span<const Loader> loaders);

  // The text of ErrorCode; empty for None, Loaded and any other code.
  std::string ErrorText() const;
  // The name of FormatCode, at most 23 characters; ModEdit carries its version.
  std::string FormatName() const;
  // 'L' or 'R' for each channel the song plays on (also the copies of four-channel modules).
  std::string PanLetters() const;

  void SetTitle(std::string_view text) { TitleString = text; }
  const std::string& UserText() const { return UserTextString; }
  void SetUserText(std::string_view text) { UserTextString = text; }

  // Item n of its collection, made on demand together with all items below it; nullptr when there is
  // no room. Only the loaders ask for numbers at or beyond the count.
  SampleObject* Sample(size_t n);
  TrackObject* Track(size_t n);
  PatternObject* Pattern(size_t n);

  // Lookups that never create anything: safe while the module plays.
  const SampleObject* FindSample(size_t n) const { return Samples.At(n); }
  const TrackObject* FindTrack(size_t n) const { return Tracks.At(n); }
  const PatternObject* FindPattern(size_t n) const { return Patterns.At(n); }
  uint16_t OrderEntry(int order) const { return InOrders(order) ? OrderList[order - 1] : 0; }
  uint16_t OrderSpeed(int order) const { return InOrders(order) ? OrderSpeeds[order - 1] : 0; }
  // The pattern at a 1-based order position; nullptr when the module has none of that number.
  const PatternObject* PatternAtOrder(int order) const { return FindPattern(OrderEntry(order)); }
  // The cell of a 1-based channel in a 1-based row at an order position; empty where there is none.
  NoteCell ReadNoteCell(int order, int row, int channel) const;

  EngineSettings& Settings() const { return settings_; }
  std::pmr::memory_resource* Memory() const { return memory_; }

  // Fields as the loaders fill them and the sequencer and screens read them.
  uint16_t LoadFirstOrder = 1;   // the S3M loaders blank the entries before it; kept across loads
  uint16_t LoadMaxOrders = 256;  // the S3M loaders take no more orders; kept across loads
  std::string TitleString;
  std::string UserTextString;  // a caller's text, kept across loads (cut to 12 characters)
  std::string Directory;       // of the file, with its trailing backslash
  std::string BaseName;        // at most 8 characters
  std::string Extension;       // at most 4 characters, with its dot
  bool FastSlides = false;     // the per-tick effects also run in the tick that starts a row
  uint8_t InitialSpeed = 1;    // ticks per row
  uint8_t InitialTempo = 1;    // 125 = a tick each 1/50 s
  uint8_t ChannelCount = 0;    // 0..16
  Collection<SampleObject> Samples;
  uint16_t SongLength = 0;       // order positions in use, 0..256
  uint16_t RestartPosition = 0;  // 1-based; 0 = none
  // Entry k - 1 is the 1-based pattern number of order position k; 0 = an empty slot the song skips.
  std::array<uint8_t, MaxOrders> OrderList{};
  // Entry k - 1: ticks per row to set when order position k starts; 0 = no change.
  std::array<uint8_t, MaxOrders> OrderSpeeds{};
  Collection<PatternObject> Patterns;
  Collection<TrackObject> Tracks;
  LoadError ErrorCode = LoadError::None;
  uint16_t DosCode = 0;  // the stream's error information when a load did not end Loaded
  ModuleFormat FormatCode = ModuleFormat::Unknown;
  uint8_t ModEditVersion = 0;  // shown after the ModEdit format name

 private:
  static bool InOrders(int order) { return order >= 1 && order <= MaxOrders; }
  int NewPatternChannels() const;

  EngineSettings& settings_;
  std::pmr::memory_resource* memory_;
};

}  // namespace sonvexa
