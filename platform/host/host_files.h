// The host's file system, in the few calls that the DOS layer is built on. This is the only place that
// talks to POSIX about files. Every call returns 0 or the host's error number (errno), never throws, and
// follows symbolic links.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace sonvexa::host {

enum class FileType : uint8_t {
  Missing,
  File,
  Directory,
  Other,  // pipe, socket or device: nothing the suite lists or opens as a file
};

struct FileInfo {
  FileType Type = FileType::Missing;
  uint64_t Size = 0;
  int64_t Modified = 0;            // seconds since 1970, UTC
  bool Writable = true;            // the owner may write it
  uint64_t Device = 0, Inode = 0;  // the same for two names of one file
};

struct DirectoryEntry {
  std::string Name;
  FileType Type = FileType::Missing;  // Missing for a dangling link
};

// Changes whenever a name is added to or taken from a directory; cheap to read.
struct DirectoryStamp {
  uint64_t Device = 0, Inode = 0;
  int64_t Modified = 0, Changed = 0;  // nanoseconds
  bool operator==(const DirectoryStamp&) const = default;
};

int Stat(const std::string& path, FileInfo& info);
// The time as file systems stamp it, in nanoseconds since 1970.
int64_t FileTimeNow();
int Stamp(const std::string& path, DirectoryStamp& stamp);
// All entries but "." and "..", in no particular order.
int ListDirectory(const std::string& path, std::vector<DirectoryEntry>& entries);

enum class OpenMode : uint8_t { Read, Write, ReadWrite };
enum class CreateMode : uint8_t {
  Truncate,  // an existing file is emptied
  New,       // fails with EEXIST when there is one
};

// Opens only regular files and character devices; a directory or pipe gives EACCES.
int Open(const std::string& path, OpenMode mode, int& fd);
// A private file can be read and written by its owner alone.
int Create(const std::string& path, CreateMode mode, int& fd, bool private_file = false);
int Read(int fd, std::span<uint8_t> buffer, size_t& done);
int Write(int fd, std::span<const uint8_t> bytes, size_t& done);
enum class SeekFrom : uint8_t { Start, Current, End };
int Seek(int fd, int64_t offset, SeekFrom from, int64_t& position);
int Truncate(int fd, uint64_t size);
int Close(int fd);
int Duplicate(int fd, int& copy);
int FileInfoOf(int fd, FileInfo& info);
int SetModified(int fd, int64_t seconds);

int MakeDirectory(const std::string& path);
int RemoveDirectory(const std::string& path);
int Remove(const std::string& path);
// Never replaces a file that is there: EEXIST.
int Rename(const std::string& from, const std::string& to);
int SetWritable(const std::string& path, bool writable);
int FreeSpace(const std::string& path, uint64_t& free_bytes, uint64_t& total_bytes);

// The host's path of a directory with symbolic links resolved, or empty.
std::string RealPath(const std::string& path);
std::string WorkingDirectory();
// Whether a descriptor is a terminal.
bool IsTerminal(int fd);

}  // namespace sonvexa::host
