/*
 * Keeps directory listings by host path and reuses one while a new stat of the directory gives the
 * same stamp. Listing makes that comparison, Read fills or replaces an entry, and Find may read
 * once more for a missing name. Listings are shared and constant, so a caller's copy outlives its
 * entry in the map.
 */
#include "platform/dos/name_cache.h"

#include <utility>

namespace sonvexa {
namespace {

// Coarser than any file system's timestamps.
constexpr int64_t RecentNanoseconds = 50'000'000;

}  // namespace

std::shared_ptr<const DirectoryListing> NameCache::Listing(const std::string& host_dir) {
  host::DirectoryStamp stamp;
  if (host::Stamp(host_dir, stamp) != 0) {
    listings_.erase(host_dir);
    return nullptr;
  }
  if (const auto at = listings_.find(host_dir); at != listings_.end() && at->second.Stamp == stamp) {
    return at->second.Listing;
  }
  const Cached* cached = Read(host_dir, stamp);
  return cached != nullptr ? cached->Listing : nullptr;
}

std::optional<ListedEntry> NameCache::Find(const std::string& host_dir, std::string_view dos_name) {
  const std::shared_ptr<const DirectoryListing> listing = Listing(host_dir);
  if (listing == nullptr) return std::nullopt;
  if (const ListedEntry* entry = listing->Find(dos_name)) return *entry;
  // Listing has just succeeded, so the entry is in the map and needs no test against the end.
  const auto at = listings_.find(host_dir);
  if (!at->second.Recent) return std::nullopt;
  const Cached* fresh = Read(host_dir, at->second.Stamp);
  const ListedEntry* entry = fresh != nullptr ? fresh->Listing->Find(dos_name) : nullptr;
  return entry != nullptr ? std::optional(*entry) : std::nullopt;
}

const NameCache::Cached* NameCache::Read(const std::string& host_dir, const host::DirectoryStamp& stamp) {
  std::vector<host::DirectoryEntry> entries;
  if (host::ListDirectory(host_dir, entries) != 0) {
    listings_.erase(host_dir);
    return nullptr;
  }
  if (listings_.size() >= MostListings) listings_.clear();
  // A change 20 ms ago makes the listing recent, one 50 ms ago does not. The mark is not renewed
  // with time; it stays until the directory is read again.
  const bool recent = host::FileTimeNow() - stamp.Modified < RecentNanoseconds;
  Cached& cached = listings_[host_dir];
  cached = {.Stamp = stamp, .Recent = recent, .Listing = std::make_shared<const DirectoryListing>(entries)};
  return &cached;
}

}  // namespace sonvexa
