/*
 * Adds up the sizes of an AMF file's parts in file order to find where its sample data ends. One
 * offset runs through the whole walk, since each part starts where the one before it stops. Sample
 * lengths are gathered on the way and added last, because the tracks lie between the records and
 * the data.
 */
#include "platform/kit/amf_layout.h"

#include <algorithm>
#include <map>

namespace sonvexa::kit {
namespace {

constexpr size_t VersionAt = 3;
constexpr size_t CountsAt = 36;
constexpr size_t ChannelsAt = 40;
constexpr size_t PansAt = 41;
constexpr uint8_t FirstVersion = 10;
constexpr uint8_t LastVersion = 14;
constexpr uint8_t MostChannels = 32;
constexpr size_t SampleRecordSize = 65;
constexpr size_t SampleIndexAt = 46;  // in a sample record
constexpr size_t SampleLengthAt = 50;
constexpr size_t EventSize = 3;

}  // namespace

std::optional<AmfLayout> ReadAmfLayout(ByteView file) {
  AmfLayout layout;
  layout.Version = file.Byte(VersionAt);
  if (!file.Holds(0, "AMF") || layout.Version < FirstVersion || layout.Version > LastVersion)
    return std::nullopt;
  const uint8_t samples = file.Byte(CountsAt);
  const uint8_t orders = file.Byte(CountsAt + 1);
  const uint16_t tracks = file.Word(CountsAt + 2);
  layout.Channels = file.Byte(ChannelsAt);
  if (layout.Channels == 0 || layout.Channels > MostChannels) return std::nullopt;

  // Each step moves `at` past a part; every part must lie inside the file.
  uint64_t at = PansAt;
  const auto holds = [&](uint64_t bytes) { return at + bytes <= file.Size(); };
  if (layout.Version >= 11) {
    const size_t pans = layout.Version >= 13 ? 32 : 16;
    if (!holds(pans)) return std::nullopt;
    // Pans may end up shorter than the channel count: version 11 with 20 channels yields 16.
    for (size_t c = 0; c < std::min<size_t>(pans, layout.Channels); ++c) {
      layout.Pans.push_back(static_cast<int8_t>(file.Byte(at + c)));
    }
    at += pans;
  }
  if (layout.Version >= 13) at += 2;  // tempo, speed
  const uint64_t order_size = (layout.Version >= 14 ? 2 : 0) + 2 * uint64_t{layout.Channels};
  // Left unchecked here, as the next check starts from the advanced offset. Version 14 with 4
  // channels takes 2 + 8 = 10 bytes an order.
  at += orders * order_size;

  // The sample data of an index is as long as the longest sample that names it.
  if (!holds(samples * SampleRecordSize)) return std::nullopt;
  std::map<uint32_t, uint32_t> data_of_index;
  for (size_t s = 0; s < samples; ++s) {
    const ByteView record = file.Slice(at + s * SampleRecordSize, SampleRecordSize);
    const uint32_t index = record.Long(SampleIndexAt);
    if (index == 0) continue;
    uint32_t& length = data_of_index[index];
    // Samples that share an index count once: lengths 1000 and 4000 add 4000.
    length = std::max(length, record.Long(SampleLengthAt));
  }
  at += samples * SampleRecordSize;

  if (!holds(2 * uint64_t{tracks})) return std::nullopt;
  uint16_t stored_tracks = 0;
  // Entries 0, 2, 1, 2 mean two stored tracks.
  for (size_t t = 0; t < tracks; ++t) stored_tracks = std::max(stored_tracks, file.Word(at + 2 * t));
  at += 2 * uint64_t{tracks};
  for (size_t t = 0; t < stored_tracks; ++t) {
    if (!holds(3)) return std::nullopt;
    const uint32_t events = MakeLong(file.Byte(at + 2), file.Word(at));
    // A huge event count cannot wrap the 64-bit offset; the next check catches it.
    at += 3 + uint64_t{events} * EventSize;
  }

  for (const auto& [index, length] : data_of_index) at += length;
  // Covers the last track's events and the sample data together; bytes after them are allowed.
  if (at > file.Size()) return std::nullopt;
  layout.Size = at;
  return layout;
}

}  // namespace sonvexa::kit
