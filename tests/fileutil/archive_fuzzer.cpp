// Walks any bytes as each kind of archive: every member must lie inside the file, after the one before.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fileutil/archive_walk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  for (const sonvexa::ArchiveKind kind :
       {sonvexa::ArchiveKind::Zip, sonvexa::ArchiveKind::Lzh, sonvexa::ArchiveKind::Arc}) {
    sonvexa::MemoryStream stream(bytes);
    sonvexa::ArchiveWalk walk(stream, kind, 80);
    uint64_t end = 0;
    while (const std::optional<sonvexa::ArchiveMember> member = walk.Next()) {
      if (member->DataPosition <= end && end != 0) __builtin_trap();
      end = uint64_t{member->DataPosition} + member->PackedSize;
      if (end > size || member->Name.size() > 80) __builtin_trap();
    }
  }
  return 0;
}
