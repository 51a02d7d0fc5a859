/*
 * Works on the text of paths and asks DOS only for the current drive and directory. ExpandPath
 * collects the parts of the current directory and of the name in one list, where a ".." removes
 * the part before it, and writes the list out behind the drive letter. Split cuts a path after its
 * last backslash or colon and at the first dot that follows.
 */
#include "platform/runtime/paths.h"

#include <vector>

#include "platform/dos/short_name.h"

namespace sonvexa {

std::string ExpandPath(const Dos& dos, std::string_view name) {
  int drive = dos.CurrentDrive();
  if (name.size() >= 2 && name[1] == ':') {
    drive = UpperCase(name.substr(0, 1))[0] - 'A';
    name.remove_prefix(2);
  }
  std::vector<std::string> parts;
  const auto add = [&](std::string_view text) {
    while (!text.empty()) {
      const size_t end = text.find_first_of("\\/");
      const std::string part = UpperCase(text.substr(0, end));
      text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
      if (part.empty() || part == ".") continue;
      if (part == "..") {
        // At the root there is nothing to go up from, and the ".." is dropped.
        if (!parts.empty()) parts.pop_back();
        continue;
      }
      parts.push_back(part);
    }
  };
  // Tested after the drive is taken off, so D:SONG.MOD counts from the current directory of D: and
  // D:\SONG.MOD from its root.
  const bool absolute = !name.empty() && (name.front() == '\\' || name.front() == '/');
  if (!absolute) {
    const DosResult<std::string> current = dos.CurrentDirectory(drive);
    if (current.Ok()) add(current.Value);
  }
  add(name);

  std::string full = std::string(1, static_cast<char>('A' + drive)) + ":\\";
  for (size_t i = 0; i < parts.size(); ++i) full += (i > 0 ? "\\" : "") + parts[i];
  // A name that ends in a backslash keeps it, as the directory it names.
  if (!parts.empty() && !name.empty() && (name.back() == '\\' || name.back() == '/')) full += '\\';
  return full.substr(0, MostPathLength);
}

SplitPath Split(std::string_view path) {
  const size_t dir_end = path.find_last_of("\\:");
  const size_t name_start = dir_end == std::string_view::npos ? 0 : dir_end + 1;
  const std::string_view rest = path.substr(name_start);
  const size_t dot = rest.find('.');
  // Without a dot, `dot` is npos, the largest size_t, so the length limit alone cuts the name.
  return {.Dir = std::string(path.substr(0, std::min(name_start, MostSplitDirectoryLength))),
          .Name = std::string(rest.substr(0, std::min(dot, MostSplitNameLength))),
          .Ext = dot == std::string_view::npos ? std::string()
                                               : std::string(rest.substr(dot, MostSplitExtensionLength))};
}

}  // namespace sonvexa
