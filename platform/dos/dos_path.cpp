/*
 * Turns a DOS path into a drive, a list of directories and a last name, and back into text. The
 * current directory and the given name are cut into one list of parts, so that a single loop
 * resolves dots and checks names for both. The kind of last name asked for decides how that name
 * is checked and which error a bad or absent one gives.
 */
#include "platform/dos/dos_path.h"

#include <algorithm>

#include "platform/dos/drives.h"
#include "platform/dos/short_name.h"

namespace sonvexa {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsPattern(std::string_view name) {
  if (name.empty() || name.front() == '.') return false;
  const size_t dot = name.find('.');
  // The star counts towards the length, and an empty part passes, so the extension may be empty
  // after its dot.
  const auto part_ok = [](std::string_view part, size_t most) {
    const size_t star = part.find('*');
    // Whatever follows a star is ignored by DOS; here it must be nothing.
    if (star != std::string_view::npos && star + 1 != part.size()) return false;
    return part.size() <= most &&
           std::ranges::all_of(part, [](char c) { return c == '?' || c == '*' || IsShortNameChar(c); });
  };
  if (dot == std::string_view::npos) return part_ok(name, ShortBaseLength);
  return dot > 0 && part_ok(name.substr(0, dot), ShortBaseLength) &&
         part_ok(name.substr(dot + 1), ShortExtensionLength);
}

}  // namespace

std::string DosPath::DirectoryText() const {
  std::string text;
  for (const std::string& directory : Directories) text += '\\' + directory;
  return text.empty() ? "\\" : text;
}

std::string DosPath::Text() const {
  std::string text = std::string(1, DriveLetter(Drive)) + ':' + DirectoryText();
  // The root's text already ends in a backslash, so another is added just when there are
  // directories.
  if (!Name.empty()) text += (Directories.empty() ? "" : "\\") + Name;
  return text;
}

DosResult<DosPath> ParseDosPath(std::string_view name, int current_drive,
                                std::span<const std::string> current_dirs, LastName last) {
  DosPath path{.Drive = current_drive};
  if (name.size() >= 2 && name[1] == ':') {
    const char letter = UpperCase(name.substr(0, 1))[0];
    if (letter < 'A' || letter > 'Z') return DosError::InvalidDrive;
    path.Drive = letter - 'A';
    name.remove_prefix(2);
  }
  if (name.empty() && last != LastName::Optional) return DosError::PathNotFound;

  std::vector<std::string> parts;
  const auto add_parts = [&](std::string_view text) {
    while (!text.empty()) {
      const auto end = std::ranges::find_if(text, IsSeparator);
      parts.emplace_back(text.begin(), end);
      text.remove_prefix(static_cast<size_t>(end - text.begin()));
      if (!text.empty()) text.remove_prefix(1);
    }
  };
  const bool absolute = !name.empty() && IsSeparator(name.front());
  // A drive without an entry in `current_dirs` starts from its root.
  if (!absolute && static_cast<size_t>(path.Drive) < current_dirs.size()) add_parts(current_dirs[path.Drive]);
  add_parts(name);
  // The split leaves no empty part after a final separator, so it has to be noted here: it makes
  // the last part a directory.
  const bool ends_in_separator = !name.empty() && IsSeparator(name.back());

  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string part = UpperCase(parts[i]);
    const bool is_last = i + 1 == parts.size() && !ends_in_separator;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // Going above the root is an error and is not ignored.
      if (path.Directories.empty()) return DosError::PathNotFound;
      path.Directories.pop_back();
    } else if (is_last) {
      // DOS reads "SONG." as SONG.
      std::string_view last_part = part;
      if (last_part.size() > 1 && last_part.ends_with('.')) last_part.remove_suffix(1);
      const std::string trimmed(last_part);
      const bool valid = last == LastName::Pattern ? IsPattern(trimmed) : IsShortName(trimmed);
      // A bad last name means that no file can match, while a bad directory part gives
      // PathNotFound.
      if (!valid) return last == LastName::Pattern ? DosError::NoMoreFiles : DosError::FileNotFound;
      path.Name = trimmed;
    } else if (IsShortName(part)) {
      path.Directories.push_back(part);
    } else {
      return DosError::PathNotFound;
    }
  }
  if (path.Name.empty() && last != LastName::Optional) {
    // "C:\MODS\.." names a directory; as a file it is not there.
    if (path.Directories.empty()) return DosError::PathNotFound;
    if (last == LastName::Plain) {
      // "C:\MODS\" leaves the directory MODS and no name; Plain moves MODS back into the name.
      path.Name = path.Directories.back();
      path.Directories.pop_back();
    } else {
      return DosError::NoMoreFiles;
    }
  }
  if (path.DirectoryText().size() > MostDirectoryLength + 1) return DosError::PathNotFound;
  return path;
}

}  // namespace sonvexa
