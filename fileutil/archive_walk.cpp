/*
 * Steps through an archive one member at a time, hiding which of three header formats it has. Next
 * seeks to the stored header position, lets ReadHeader fill a member from the matching reader, and
 * derives the following position from where that reader left the stream. Callers may therefore
 * move the stream between calls.
 */
#include "fileutil/archive_walk.h"

#include "fileutil/archive_headers.h"

namespace sonvexa {

std::optional<ArchiveMember> ArchiveWalk::ReadHeader() {
  switch (kind_) {
    case ArchiveKind::Zip: {
      ZipLocalHeader header;
      std::string name;
      if (!ReadZipHeader(archive_, header, name, name_capacity_)) return std::nullopt;
      return ArchiveMember{.Name = name,
                           .PackedSize = header.PackedSize,
                           .UnpackedSize = header.UnpackedSize,
                           .Method = "zip-" + IntToStr(header.Method)};
    }
    case ArchiveKind::Lzh: {
      LzhEntryHeader header;
      if (!ReadLzhHeader(archive_, header)) return std::nullopt;
      return ArchiveMember{.Name = Cut(header.Name, name_capacity_),
                           .PackedSize = header.PackedSize,
                           .UnpackedSize = header.UnpackedSize,
                           .Method = header.Method};
    }
    case ArchiveKind::Arc: {
      ArcEntryHeader header;
      if (!ReadArcHeader(archive_, header)) return std::nullopt;
      return ArchiveMember{.Name = Cut(header.Name, name_capacity_),
                           .PackedSize = header.PackedSize,
                           .UnpackedSize = header.UnpackedSize,
                           .Method = "pak-" + IntToStr(header.Method)};
    }
  }
  return std::nullopt;
}

std::optional<ArchiveMember> ArchiveWalk::Next() {
  if (ended_) return std::nullopt;
  archive_.Seek(next_header_);
  std::optional<ArchiveMember> member = ReadHeader();
  if (member) {
    member->DataPosition = archive_.Position();
    // Added in 64 bits: position 100 with packed size 4294967280 would wrap to 84 in 32 bits and
    // send the walk backwards.
    const uint64_t data_end = uint64_t{member->DataPosition} + member->PackedSize;
    if (!archive_.Ok() || data_end > archive_.Size()) {
      member.reset();
    } else {
      next_header_ = static_cast<uint32_t>(data_end);
    }
  }
  // The first failure is final: later calls return nothing without touching the stream.
  ended_ = !member;
  return member;
}

}  // namespace sonvexa
