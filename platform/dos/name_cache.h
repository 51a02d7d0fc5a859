// The listings of the host directories that DOS calls have looked at, so that finding a file does not
// read its directory again. A listing is read again when its directory has changed, which one stat of
// the directory tells; a name that is not found in a listing taken right after a change is looked for
// in a new one, since a file system's clock may not have moved on between two changes.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/dos/directory_listing.h"
#include "platform/host/host_files.h"

namespace sonvexa {

class NameCache {
 public:
  // Null when the directory cannot be read. A search keeps its listing while the cache moves on.
  std::shared_ptr<const DirectoryListing> Listing(const std::string& host_dir);

  // The entry of a directory that goes by a DOS name in capitals.
  std::optional<ListedEntry> Find(const std::string& host_dir, std::string_view dos_name);

  // After a change that this process made itself.
  void Forget(const std::string& host_dir) { listings_.erase(host_dir); }

 private:
  struct Cached {
    host::DirectoryStamp Stamp;
    bool Recent = false;  // taken so soon after a change that the next might not change the stamp
    std::shared_ptr<const DirectoryListing> Listing;
  };

  const Cached* Read(const std::string& host_dir, const host::DirectoryStamp& stamp);

  static constexpr size_t MostListings = 256;
  std::unordered_map<std::string, Cached> listings_;
};

}  // namespace sonvexa
