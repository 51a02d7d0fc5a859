/*
 * Keeps one host directory per drive letter in an array where an empty string means a free letter,
 * so a drive exists exactly when its string is not empty. Setting text and direct calls both end
 * in Add, which checks the directory and stores its resolved path. DriveOf goes the other way,
 * from a host path to a letter. Setting leaves out C:, since the constructor puts it into each new
 * table.
 */
#include "platform/dos/drives.h"

#include "platform/host/host_files.h"

namespace sonvexa {
namespace {

// The root has to end at a path boundary: /home/me holds /home/me/x but not /home/media. The root
// "/" is a case of its own because it already ends in the slash.
bool Holds(std::string_view root, std::string_view path) {
  if (root == "/") return path.starts_with('/');
  return path.starts_with(root) && (path.size() == root.size() || path[root.size()] == '/');
}

}  // namespace

DriveTable::DriveTable() { roots_[DriveC] = "/"; }

// Items are added as they are read, so those ahead of a faulty one stay in the table when the
// message comes back.
std::optional<std::string> DriveTable::AddFromSetting(std::string_view setting) {
  while (!setting.empty()) {
    const size_t end = setting.find(':');
    const std::string_view item = setting.substr(0, end);
    setting = end == std::string_view::npos ? std::string_view() : setting.substr(end + 1);
    if (item.empty()) continue;
    const char letter = item[0] >= 'a' && item[0] <= 'z' ? static_cast<char>(item[0] - 'a' + 'A') : item[0];
    if (item.size() < 3 || letter < 'A' || letter > 'Z' || item[1] != '=') {
      return "SONVEXA_DRIVES: \"" + std::string(item) + "\" is not a letter, '=' and a directory";
    }
    const int drive = letter - 'A';
    if (Exists(drive)) return "SONVEXA_DRIVES: drive " + std::string(1, letter) + ": is there already";
    if (!Add(drive, std::string(item.substr(2)))) {
      return "SONVEXA_DRIVES: " + std::string(item.substr(2)) + " is not a directory";
    }
  }
  return std::nullopt;
}

bool DriveTable::Add(int drive, const std::string& host_root) {
  if (drive < 0 || drive >= Count || Exists(drive)) return false;
  host::FileInfo info;
  if (host::Stat(host_root, info) != 0 || info.Type != host::FileType::Directory) return false;
  roots_[drive] = host::RealPath(host_root);
  return !roots_[drive].empty();
}

int DriveTable::AddDeepDirectory(const std::string& host_root) {
  for (int drive = Count - 1; drive > DriveC; --drive) {
    if (Root(drive) == host_root) return drive;
  }
  for (int drive = Count - 1; drive > DriveC; --drive) {
    if (!Exists(drive) && Add(drive, host_root)) return drive;
  }
  return -1;
}

int DriveTable::DriveOf(std::string_view host_path) const {
  int best = -1;
  for (int drive = 0; drive < Count; ++drive) {
    if (!Exists(drive) || !Holds(roots_[drive], host_path)) continue;
    // Only a longer root replaces the best: with D: at /home/me, /home/me/a goes to D: and /etc to
    // C:. Of two letters with the same root the lower one wins.
    if (best < 0 || roots_[drive].size() > roots_[best].size()) best = drive;
  }
  return best;
}

std::string DriveTable::Setting() const {
  std::string setting;
  for (int drive = 0; drive < Count; ++drive) {
    if (!Exists(drive) || drive == DriveC) continue;
    if (!setting.empty()) setting += ':';
    setting += std::string(1, DriveLetter(drive)) + '=' + roots_[drive];
  }
  return setting;
}

}  // namespace sonvexa
