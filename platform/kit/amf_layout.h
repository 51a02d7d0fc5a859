// The layout of an AMF file, walked from its own counts: header, order table, sample records, track
// table, tracks and sample data. The kit's loader refuses a file that its layout does not fit, since the
// library plays a file cut inside its sample data as if it were whole, and takes the channel pans from
// it, which the library reads as unsigned.
//
// 0    "AMF", version 10..14 (1.0 to 1.4)     36  sample count, order count, track count (word)
// 4    title, 32 bytes                        40  channel count
// 41   pans, signed -64..64 (100 surround): 16 from 1.1, 32 from 1.3; then tempo and speed from 1.3
//      orders: a row count (word) from 1.4, then a track number (word) for each channel
//      samples: 65-byte records: type, name, file name, index (32 bits), length (32 bits), rate,
//               volume, loop start, loop end
//      track table: the stored track (1-based, 0 none) of each track number, a word each
//      tracks, as many as the table's highest entry: an event count (24 bits), then 3 bytes an event
//      sample data: the bytes of each index above 0, in the order of the indices
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/pc/byte_view.h"

namespace sonvexa::kit {

struct AmfLayout {
  uint8_t Version = 0;
  uint8_t Channels = 0;
  // As stored; none in files before 1.1.
  std::vector<int8_t> Pans;
  // Bytes up to the end of the sample data.
  uint64_t Size = 0;
};

constexpr int8_t AmfSurround = 100;

// The layout, when the file holds all of it; none for a file that is cut or whose counts do not fit.
std::optional<AmfLayout> ReadAmfLayout(ByteView file);

}  // namespace sonvexa::kit
