// The drive letters and the host directories that they stand for. C: is the host's root; further
// drives come from SONVEXA_DRIVES ("A=/media/disk:D=/home/me/mods"), and a directory too deep for DOS
// paths gets a letter of its own when a host path leads into it.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace sonvexa {

class DriveTable {
 public:
  static constexpr int Count = 26;
  static constexpr int DriveC = 2;

  DriveTable();

  // Adds the drives of a SONVEXA_DRIVES value, or says what is wrong with it.
  std::optional<std::string> AddFromSetting(std::string_view setting);
  // False when the letter is taken or the directory is not there.
  bool Add(int drive, const std::string& host_root);
  // The first free letter from Z down, for a directory of its own; -1 when all are taken.
  int AddDeepDirectory(const std::string& host_root);

  bool Exists(int drive) const { return drive >= 0 && drive < Count && !roots_[drive].empty(); }
  // The host directory with links resolved and without a trailing slash, except "/" itself.
  const std::string& Root(int drive) const { return roots_[drive]; }
  // The drive whose root holds the host path most closely; -1 for none.
  int DriveOf(std::string_view host_path) const;

  // The drives as SONVEXA_DRIVES writes them, for a child of the suite.
  std::string Setting() const;

 private:
  std::array<std::string, Count> roots_;
};

constexpr char DriveLetter(int drive) { return static_cast<char>('A' + drive); }

}  // namespace sonvexa
