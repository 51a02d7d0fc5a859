/*
 * Turns POSIX calls that answer -1 and set errno into functions that return the error number and
 * pass their results through reference parameters. Open, Create and Duplicate hand out descriptors
 * that the caller owns and gives back to Close; the calls in between work on them and keep no
 * state here. Stat and FileInfoOf share one conversion, so a path and a descriptor are described
 * alike.
 */
#include "platform/host/host_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

namespace sonvexa::host {
namespace {

constexpr int64_t NanosPerSecond = 1'000'000'000;

FileType TypeOf(mode_t mode) {
  if (S_ISREG(mode)) return FileType::File;
  if (S_ISDIR(mode)) return FileType::Directory;
  return FileType::Other;
}

FileInfo InfoOf(const struct stat& st) {
  return {.Type = TypeOf(st.st_mode),
          .Size = static_cast<uint64_t>(st.st_size),
          .Modified = st.st_mtim.tv_sec,
          .Writable = (st.st_mode & S_IWUSR) != 0,
          .Device = st.st_dev,
          .Inode = st.st_ino};
}

// The type that readdir reports saves a stat for each entry. Links, and file systems that report
// no type, need fstatat, which looks the name up relative to the open directory and follows links:
// a link to a directory counts as Directory.
FileType TypeOfEntry(int dir_fd, const dirent& entry) {
  switch (entry.d_type) {
    case DT_REG: return FileType::File;
    case DT_DIR: return FileType::Directory;
    case DT_LNK:
    case DT_UNKNOWN: {
      struct stat st {};
      if (fstatat(dir_fd, entry.d_name, &st, 0) != 0) return FileType::Missing;
      return TypeOf(st.st_mode);
    }
    default: return FileType::Other;
  }
}

// The system call runs as the argument, so errno is read before anything else can overwrite it.
int Result(int value) { return value < 0 ? errno : 0; }

}  // namespace

int Stat(const std::string& path, FileInfo& info) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    // A failed call leaves Type as Missing, not the data of a file looked up before.
    info = {};
    return errno;
  }
  info = InfoOf(st);
  return 0;
}

int64_t FileTimeNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return now.tv_sec * NanosPerSecond + now.tv_nsec;
}

int Stamp(const std::string& path, DirectoryStamp& stamp) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return errno;
  // Seconds and nanoseconds are joined into one number: 2 s and 5 ns give 2'000'000'005.
  stamp = {.Device = st.st_dev,
           .Inode = st.st_ino,
           .Modified = st.st_mtim.tv_sec * NanosPerSecond + st.st_mtim.tv_nsec,
           .Changed = st.st_ctim.tv_sec * NanosPerSecond + st.st_ctim.tv_nsec};
  return 0;
}

int ListDirectory(const std::string& path, std::vector<DirectoryEntry>& entries) {
  entries.clear();
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(path.c_str()), closedir);
  if (!dir) return errno;
  // This descriptor belongs to the directory stream; closedir closes it.
  const int dir_fd = dirfd(dir.get());
  while (const dirent* entry = readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    entries.push_back({std::string(name), TypeOfEntry(dir_fd, *entry)});
  }
  return 0;
}

int Open(const std::string& path, OpenMode mode, int& fd) {
  // Indexed by OpenMode, so the order must match its enumerators.
  constexpr int Flags[] = {O_RDONLY, O_WRONLY, O_RDWR};
  fd = open(path.c_str(), Flags[static_cast<int>(mode)] | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return errno;
  struct stat st {};
  // Looks at the descriptor, not the path, so the file checked is the one the caller gets.
  if (fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISCHR(st.st_mode))) {
    close(fd);
    fd = -1;
    return EACCES;
  }
  // Non-blocking only for the open itself, so that a pipe cannot hang it.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return 0;
}

int Create(const std::string& path, CreateMode mode, int& fd, bool private_file) {
  // O_EXCL makes the check and the creation one step; O_TRUNC empties what is there.
  const int flags = O_RDWR | O_CREAT | O_CLOEXEC | (mode == CreateMode::New ? O_EXCL : O_TRUNC);
  fd = open(path.c_str(), flags, private_file ? 0600 : 0666);
  return fd < 0 ? errno : 0;
}

// Loops because read may deliver less than asked. Success with `done` short of the buffer means
// end of file: with 30 bytes left and room for 100, the reads give 30 and 0, and `done` is 30.
int Read(int fd, std::span<uint8_t> buffer, size_t& done) {
  done = 0;
  while (done < buffer.size()) {
    const ssize_t got = read(fd, buffer.data() + done, buffer.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return 0;
}

// After an error `done` still counts what went out before it: 1000 of 4096 bytes and then a full
// disk give ENOSPC with `done` at 1000.
int Write(int fd, std::span<const uint8_t> bytes, size_t& done) {
  done = 0;
  while (done < bytes.size()) {
    const ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return errno;
    done += static_cast<size_t>(put);
  }
  return 0;
}

int Seek(int fd, int64_t offset, SeekFrom from, int64_t& position) {
  // Indexed by SeekFrom, in the order of its enumerators.
  constexpr int Whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  const off_t at = lseek(fd, offset, Whence[static_cast<int>(from)]);
  if (at < 0) return errno;
  position = at;
  return 0;
}

int Truncate(int fd, uint64_t size) { return Result(ftruncate(fd, static_cast<off_t>(size))); }

int Close(int fd) { return Result(close(fd)); }

int Duplicate(int fd, int& copy) {
  // The copy shares the file position with `fd` but needs a Close of its own.
  copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  return copy < 0 ? errno : 0;
}

int FileInfoOf(int fd, FileInfo& info) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return errno;
  info = InfoOf(st);
  return 0;
}

int SetModified(int fd, int64_t seconds) {
  // The first entry is the access time, which stays as it is; the second is the modification time.
  const timespec times[2] = {{.tv_sec = 0, .tv_nsec = UTIME_OMIT}, {.tv_sec = seconds, .tv_nsec = 0}};
  return Result(futimens(fd, times));
}

int MakeDirectory(const std::string& path) { return Result(mkdir(path.c_str(), 0777)); }

int RemoveDirectory(const std::string& path) { return Result(rmdir(path.c_str())); }

int Remove(const std::string& path) { return Result(unlink(path.c_str())); }

int Rename(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  // Only these two errors can mean that the flag is not supported; others are the answer.
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without the flag: a link cannot replace a file either, but it does not take
  // directories, so those go by a plain rename after a look.
  struct stat st {};
  if (lstat(to.c_str(), &st) == 0) return EEXIST;
  // The file has both names until the unlink; if that fails, both stay and the error is returned.
  if (link(from.c_str(), to.c_str()) == 0) return Result(unlink(from.c_str()));
  return Result(rename(from.c_str(), to.c_str()));
}

int SetWritable(const std::string& path, bool writable) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return errno;
  const mode_t write_bits = S_IWUSR | S_IWGRP | S_IWOTH;
  // Writable again for whoever may read it, as far as the umask allows.
  const mode_t umask_bits = umask(0);
  // The mask can only be read by setting it, so the old one goes straight back.
  umask(umask_bits);
  // Each read bit lies one place above its write bit. Mode 0444 gives 0222; a umask of 022 leaves
  // 0200, and the file becomes 0644.
  const mode_t readers = (st.st_mode & (S_IRUSR | S_IRGRP | S_IROTH)) >> 1;
  const mode_t mode = writable ? (st.st_mode | (readers & ~umask_bits) | S_IWUSR) : st.st_mode & ~write_bits;
  return Result(chmod(path.c_str(), mode & 07777));
}

int FreeSpace(const std::string& path, uint64_t& free_bytes, uint64_t& total_bytes) {
  struct statvfs vfs {};
  if (statvfs(path.c_str(), &vfs) != 0) return errno;
  // Counts the blocks open to ordinary users, without those reserved for root.
  free_bytes = static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
  total_bytes = static_cast<uint64_t>(vfs.f_blocks) * vfs.f_frsize;
  return 0;
}

std::string RealPath(const std::string& path) {
  // With a null buffer realpath allocates the result, which free must release.
  const std::unique_ptr<char, void (*)(void*)> real(realpath(path.c_str(), nullptr), free);
  return real ? std::string(real.get()) : std::string();
}

std::string WorkingDirectory() {
  const std::unique_ptr<char, void (*)(void*)> cwd(getcwd(nullptr, 0), free);
  return cwd ? std::string(cwd.get()) : std::string();
}

bool IsTerminal(int fd) { return isatty(fd) != 0; }

}  // namespace sonvexa::host
