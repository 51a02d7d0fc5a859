/*
 * Gives each file and directory of a host directory an 8.3 name that no other entry could claim,
 * and finds entries by either name. The constructor collects the candidate names, marks the shared
 * ones, picks a name for each entry, sorts, and only then builds the lookup tables, since those
 * hold positions in the sorted list.
 */
#include "platform/dos/directory_listing.h"

#include <algorithm>

#include "platform/dos/short_name.h"

namespace sonvexa {
namespace {

// The order is the order of preference. Duplicates are dropped so that an entry cannot collide
// with itself when the names are counted.
std::vector<std::string> CandidatesOf(std::string_view host_name) {
  std::vector<std::string> candidates;
  if (std::string verbatim = VerbatimShortName(host_name); !verbatim.empty()) {
    candidates.push_back(std::move(verbatim));
  }
  for (int level = 0; level < AliasLevels; ++level) {
    std::string alias = AliasOf(host_name, level);
    if (std::ranges::find(candidates, alias) == candidates.end()) candidates.push_back(std::move(alias));
  }
  return candidates;
}

}  // namespace

DirectoryListing::DirectoryListing(const std::vector<host::DirectoryEntry>& entries) {
  struct Candidate {
    const host::DirectoryEntry* Entry;
    std::vector<std::string> Names;
  };
  std::vector<Candidate> listed;
  listed.reserve(entries.size());
  for (const host::DirectoryEntry& entry : entries) {
    if (entry.Type != host::FileType::File && entry.Type != host::FileType::Directory) continue;
    listed.push_back({&entry, CandidatesOf(entry.Name)});
  }

  by_candidate_.reserve(listed.size() * (AliasLevels + 1));
  for (uint32_t i = 0; i < listed.size(); ++i) {
    for (const std::string& name : listed[i].Names) {
      const auto [at, added] = by_candidate_.try_emplace(name, i);
      // Once shared, a name stays without an owner however many more entries claim it.
      if (!added) at->second = NoOwner;
    }
  }

  entries_.reserve(listed.size());
  for (uint32_t i = 0; i < listed.size(); ++i) {
    // Takes the first name still owned by this entry alone; a shared one holds NoOwner, which
    // equals no index.
    const auto own = std::ranges::find_if(
        listed[i].Names, [&](const std::string& name) { return by_candidate_.at(name) == i; });
    if (own == listed[i].Names.end()) continue;
    const host::DirectoryEntry& entry = *listed[i].Entry;
    entries_.push_back({.HostName = entry.Name,
                        .DosName = *own,
                        .IsDirectory = entry.Type == host::FileType::Directory,
                        .IsHidden = entry.Name.starts_with('.')});
  }
  std::ranges::sort(entries_, [](const ListedEntry& a, const ListedEntry& b) {
    if (a.IsDirectory != b.IsDirectory) return a.IsDirectory;
    return a.DosName < b.DosName;
  });

  // From here on the candidates point into the sorted entries.
  by_name_.reserve(entries_.size());
  // The keys are views into the strings of entries_, so filling this before the sort would leave
  // them on moved text.
  by_host_name_.reserve(entries_.size());
  for (uint32_t i = 0; i < entries_.size(); ++i) {
    by_name_.emplace(entries_[i].DosName, i);
    by_host_name_.emplace(entries_[i].HostName, i);
  }
  // Turns owners from positions in `listed` into positions in entries_; an entry that got no name
  // has none.
  for (auto& [name, owner] : by_candidate_) {
    if (owner == NoOwner) continue;
    const auto sorted = by_host_name_.find(listed[owner].Entry->Name);
    owner = sorted == by_host_name_.end() ? NoOwner : sorted->second;
  }
}

const ListedEntry* DirectoryListing::Find(std::string_view dos_name) const {
  const std::string name(dos_name);
  // The name in use goes first; the candidates serve only names an entry might also have had.
  if (const auto at = by_name_.find(name); at != by_name_.end()) return &entries_[at->second];
  if (const auto at = by_candidate_.find(name); at != by_candidate_.end() && at->second != NoOwner) {
    return &entries_[at->second];
  }
  return nullptr;
}

}  // namespace sonvexa

namespace sonvexa {

const ListedEntry* DirectoryListing::FindHostName(std::string_view host_name) const {
  const auto at = by_host_name_.find(host_name);
  return at != by_host_name_.end() ? &entries_[at->second] : nullptr;
}

}  // namespace sonvexa
