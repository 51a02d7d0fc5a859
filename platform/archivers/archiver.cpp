#include "platform/archivers/archiver.h"

#include <array>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <span>
#include <sstream>
#include <string_view>

#include "platform/archivers/member_name.h"
#include "platform/host/host_files.h"
#include "platform/host/host_process.h"

namespace sonvexa {
namespace {

namespace exit_code {
constexpr int Unpacked = 0;
constexpr int WrongCommandLine = 1;
constexpr int NoMember = 2;
constexpr int NotWritten = 3;
}  // namespace exit_code

enum class Kind : uint8_t { Zip, Lzh, Arc };

struct Request {
  Kind Archive = Kind::Zip;
  std::string ArchivePath;
  std::string Directory;  // where the member goes; "." for the current directory
  std::string Member;     // its plain name
};

// The command tails: PKUNZIP "/o ARCHIVE [DIR] MEMBER", LHA "e ARCHIVE [DIR] MEMBER", PAK
// "e /WA ARCHIVE [DIR/]MEMBER". A directory that is empty leaves its word out.
bool ReadCommandLine(const std::string& name, const std::vector<std::string>& arguments, Request& request) {
  std::string upper;
  for (const char c : name) upper += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  std::vector<std::string> words = arguments;
  if (upper == "PKUNZIP.EXE" && !words.empty() && words[0] == "/o") {
    request.Archive = Kind::Zip;
  } else if (upper == "LHA.EXE" && !words.empty() && words[0] == "e") {
    request.Archive = Kind::Lzh;
  } else if (upper == "PAK.EXE" && words.size() == 4 && words[0] == "e" && words[1] == "/WA") {
    request.Archive = Kind::Arc;
    const std::filesystem::path target(words[3]);
    request.ArchivePath = words[2];
    request.Directory = target.has_parent_path() ? target.parent_path().string() : ".";
    request.Member = target.filename().string();
    return true;
  } else {
    return false;
  }
  if (words.size() != 3 && words.size() != 4) return false;
  request.ArchivePath = words[1];
  request.Directory = words.size() == 4 ? words[2] : ".";
  request.Member = words.back();
  return true;
}

// The host path of a program along the host's PATH; empty when there is none.
std::string FindTool(std::string_view tool) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    if (dir.empty()) continue;
    const std::filesystem::path candidate = std::filesystem::path(dir) / tool;
    std::error_code error;
    if (std::filesystem::is_regular_file(candidate, error)) return candidate.string();
  }
  return {};
}

// Runs a tool with its standard output on `out`; true when it ran and exited with 0.
bool RunTool(const std::string& program, const std::vector<std::string>& arguments, int out) {
  host::ChildStart start{.Program = program, .Arguments = arguments, .StandardFiles = {-1, out, -1}};
  start.WorkingDirectory = host::WorkingDirectory();
  for (const char* variable : {"PATH", "LANG", "LC_ALL"}) {
    if (const char* value = std::getenv(variable); value != nullptr)
      start.Environment.push_back(std::string(variable) + '=' + value);
  }
  host::ChildEnd end;
  return host::RunChild(start, end) == 0 && end.Signal == 0 && end.ExitCode == 0;
}

// What a tool writes on its standard output, through a file of its own that goes away at once.
bool ToolOutput(const std::string& program, const std::vector<std::string>& arguments, std::string& text) {
  const std::filesystem::path listing =
      std::filesystem::temp_directory_path() / ("sonvexa-list-" + std::to_string(std::random_device()()));
  int fd = -1;
  if (host::Create(listing.string(), host::CreateMode::New, fd, true) != 0) return false;
  host::Remove(listing.string());
  const bool ran = RunTool(program, arguments, fd);
  int64_t position = 0;
  host::Seek(fd, 0, host::SeekFrom::Start, position);
  std::array<uint8_t, 4096> buffer{};
  for (size_t done = 1; done != 0;) {
    if (host::Read(fd, buffer, done) != 0) break;
    text.append(reinterpret_cast<const char*>(buffer.data()), done);
  }
  host::Close(fd);
  return ran;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The members' names as the tool itself spells them, in archive order.
std::vector<std::string> Members(Kind kind, const std::string& tool, const std::string& archive) {
  std::string text;
  std::vector<std::string> names;
  if (kind == Kind::Zip) {
    if (!ToolOutput(tool, {"-Z1", archive}, text)) return {};
    for (const std::string& line : Lines(text)) {
      if (!line.empty() && line.back() != '/') names.push_back(line);
    }
  } else if (kind == Kind::Lzh) {
    if (!ToolOutput(tool, {"l", archive}, text)) return {};
    // The names stand in the last column, under the last run of dashes of the rule lines.
    bool inside = false;
    size_t column = 0;
    for (const std::string& line : Lines(text)) {
      if (line.starts_with("----------")) {
        if (inside) break;
        inside = true;
        column = line.rfind(' ') + 1;
      } else if (inside && line.size() > column) {
        names.push_back(line.substr(column));
      }
    }
  } else {
    if (!ToolOutput(tool, {"-l", archive}, text)) return {};
    for (const std::string& line : Lines(text)) {
      const std::string name = line.substr(0, line.find_first_of(" \t"));
      if (!name.empty()) names.push_back(name);
    }
  }
  return names;
}

// unzip reads a name as a pattern: a backslash makes each character stand for itself, which also keeps
// a leading '-' from reading as an option.
std::string LiteralZipName(std::string_view name) {
  std::string literal;
  for (const char c : name) {
    if (c == '\\' || c == '*' || c == '?' || c == '[' || c == ']' || c == '-') literal += '\\';
    literal += c;
  }
  return literal;
}

}  // namespace

int ArchiverMain(const std::string& name, const std::vector<std::string>& arguments) {
  Request request;
  if (!ReadCommandLine(name, arguments, request)) return exit_code::WrongCommandLine;
  const std::string tool = FindTool(request.Archive == Kind::Zip   ? "unzip"
                                    : request.Archive == Kind::Lzh ? "lhasa"
                                                                   : "nomarch");
  if (tool.empty()) return exit_code::NoMember;

  std::string member;
  for (const std::string& stored : Members(request.Archive, tool, request.ArchivePath)) {
    if (PlainMemberName(stored) == PlainMemberName(request.Member)) {
      member = stored;
      break;
    }
  }
  if (member.empty()) return exit_code::NoMember;

  // The file is new, or nothing is written: a file that is there stays as it is.
  const std::string target =
      (std::filesystem::path(request.Directory) / PlainMemberName(request.Member)).string();
  int fd = -1;
  if (host::Create(target, host::CreateMode::New, fd) != 0) return exit_code::NotWritten;
  std::vector<std::string> tool_arguments;
  switch (request.Archive) {
    case Kind::Zip: tool_arguments = {"-p", request.ArchivePath, LiteralZipName(member)}; break;
    case Kind::Lzh: tool_arguments = {"pq", request.ArchivePath, member}; break;
    case Kind::Arc: tool_arguments = {"-p", request.ArchivePath, member}; break;
  }
  const bool unpacked = RunTool(tool, tool_arguments, fd);
  host::Close(fd);
  if (!unpacked) {
    host::Remove(target);
    return exit_code::NotWritten;
  }
  return exit_code::Unpacked;
}

}  // namespace sonvexa
