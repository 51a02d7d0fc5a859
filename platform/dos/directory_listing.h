// One host directory as DOS sees it: every file and subdirectory with its 8.3 name.
//
// Each entry has a list of names it may go by: its own name when that is a valid 8.3 name, then its
// aliases level by level (short_name.h). It takes the first of them that no other entry of the
// directory has on its list. So no two entries share a name, and since an entry's name is on nobody
// else's list, deleting an entry never hands its name to another. An entry whose names are all taken,
// which takes five alias collisions in a row, is not listed.
//
// Pipes, devices and dangling links are not listed. Names that begin with a dot are hidden.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/host/host_files.h"

namespace sonvexa {

struct ListedEntry {
  std::string HostName;
  std::string DosName;
  bool IsDirectory = false;
  bool IsHidden = false;
};

class DirectoryListing {
 public:
  DirectoryListing() = default;
  explicit DirectoryListing(const std::vector<host::DirectoryEntry>& entries);
  DirectoryListing(const DirectoryListing&) = delete;
  DirectoryListing& operator=(const DirectoryListing&) = delete;
  DirectoryListing(DirectoryListing&&) = default;
  DirectoryListing& operator=(DirectoryListing&&) = default;

  // Directories first, then files, each by DOS name.
  const std::vector<ListedEntry>& Entries() const { return entries_; }

  // The entry that goes by a DOS name in capitals. A name that an entry went by before its neighbours
  // changed is still found, as long as no other entry may go by it.
  const ListedEntry* Find(std::string_view dos_name) const;
  const ListedEntry* FindHostName(std::string_view host_name) const;

 private:
  std::vector<ListedEntry> entries_;
  std::unordered_map<std::string, uint32_t> by_name_;
  std::unordered_map<std::string_view, uint32_t> by_host_name_;  // into entries_, which stay put
  // Every name that some entry may go by, and that entry; NoOwner when several may.
  static constexpr uint32_t NoOwner = UINT32_MAX;
  std::unordered_map<std::string, uint32_t> by_candidate_;
};

}  // namespace sonvexa
