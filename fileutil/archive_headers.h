// Readers of the member headers of ZIP, LZH and PAK/ARC archives, for listing the members. Each takes a
// stream at a member header, reads it whole and leaves the stream at the member's packed data. None
// unpacks anything. A reader answers false at the end of the archive and for a header that is cut or
// damaged; the stream's status tells which.
#pragma once

#include <cstdint>
#include <string>

#include "platform/runtime/stream.h"

namespace sonvexa {

// The PAK and ARC member header: 29 bytes, or 25 for method 1, which has no unpacked size.
struct ArcEntryHeader {
  static constexpr uint8_t Marker = 0x1A;
  static constexpr uint8_t EndMethod = 0;
  static constexpr uint8_t OldStoredMethod = 1;
  static constexpr uint32_t Size = 29;
  static constexpr uint32_t OldStoredSize = 25;

  uint8_t Method = 0;
  std::string Name;  // at most 12 characters
  uint32_t PackedSize = 0;
  uint16_t Date = 0;  // DOS format
  uint16_t Time = 0;
  uint16_t Crc = 0;
  uint32_t UnpackedSize = 0;
};

// An LZH member header of level 0, 1 or 2.
struct LzhEntryHeader {
  std::string Method;  // five characters, such as "-lh5-"
  // Of the packed data alone: for level 1 the extended headers, which the stored size counts, are
  // taken off.
  uint32_t PackedSize = 0;
  uint32_t UnpackedSize = 0;
  uint32_t TimeDate = 0;  // DOS format, the time in the low word
  uint8_t Attribute = 0;
  uint8_t Level = 0;
  std::string Name;  // with its directory, if the header holds one, separated by backslashes; at most 255
  uint16_t Crc = 0;
  uint8_t SystemByte = 0;  // 0 for level 0, which has none
};

// The ZIP local file header after its signature.
struct ZipLocalHeader {
  static constexpr uint32_t Size = 26;
  static constexpr uint16_t MostNameLength = 255;
  static constexpr uint16_t MostExtraLength = 255;

  uint16_t VersionNeeded = 0;
  uint16_t Flags = 0;
  uint16_t Method = 0;
  uint16_t Time = 0;  // DOS format
  uint16_t Date = 0;
  uint32_t Crc32 = 0;
  uint32_t PackedSize = 0;
  uint32_t UnpackedSize = 0;
  uint16_t NameLength = 0;
  uint16_t ExtraLength = 0;
};

// False at the end marker (method 0), for a missing marker byte and for a cut header.
bool ReadArcHeader(Stream& file, ArcEntryHeader& header);

// False at the closing zero byte or the end of the file, for a level above 2, and for a header that
// is cut or whose sizes do not add up.
bool ReadLzhHeader(Stream& file, LzhEntryHeader& header);

// False at the central directory and for anything but a local header. The name is cut to `capacity`
// characters; names and extra fields longer than 255 are not read.
bool ReadZipHeader(Stream& file, ZipLocalHeader& header, std::string& name, size_t capacity);

}  // namespace sonvexa
