// One walk over the members of an archive, for every program that lists them. It always moves forward
// and ends at the end of the archive and at the first header that is damaged, cut, or whose packed data
// runs past the end of the file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/runtime/stream.h"
#include "toolbox/str_util.h"

namespace sonvexa {

enum class ArchiveKind : uint8_t { Zip = 1, Lzh = 2, Arc = 3 };

struct ArchiveMember {
  std::string Name;
  uint32_t PackedSize = 0;
  uint32_t UnpackedSize = 0;
  uint32_t DataPosition = 0;  // where the packed data starts
  // As listings show it: "zip-8", "-lh5-", "pak-2".
  std::string Method;
};

class ArchiveWalk {
 public:
  // Starts at the stream's beginning. Names longer than `name_capacity` are cut.
  ArchiveWalk(Stream& archive, ArchiveKind kind, size_t name_capacity = TextCapacity)
      : archive_(archive), kind_(kind), name_capacity_(name_capacity) {}

  std::optional<ArchiveMember> Next();

 private:
  std::optional<ArchiveMember> ReadHeader();

  Stream& archive_;
  ArchiveKind kind_;
  size_t name_capacity_;
  uint32_t next_header_ = 0;
  bool ended_ = false;
};

}  // namespace sonvexa
