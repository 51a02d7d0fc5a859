/*
 * Carries out the DOS calls for files, directories, handles, searches and disk space on the host's
 * file system. A path goes through Parse, which applies the current drive and directories, then
 * HostDirectory, which walks it name by name to a host path, and Locate, which adds the entry of
 * the last name if there is one. Handles are slots in a table of shared OpenFile objects, each a
 * host descriptor or a character device. Calls that create, rename or remove an entry tell names_
 * to forget its directory afterwards, because the listing no longer matches.
 */
#include "platform/dos/dos.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <limits>

#include "platform/dos/short_name.h"
#include "platform/host/host_files.h"

namespace sonvexa {

// What a handle stands for; duplicated handles share one, and with it the file position.
struct Dos::OpenFile {
  // With `owned` set the object takes over the descriptor and closes it when the last handle goes.
  // The standard streams come with it clear and stay open on the host.
  OpenFile(int fd, bool owned, OpenAccess access, std::string host_path)
      : Fd(fd), Owned(owned), Access(access), HostPath(std::move(host_path)) {}
  // Fd stays -1 and Owned false, so nothing is closed on the host, and the device itself belongs
  // to whoever added it.
  explicit OpenFile(CharDevice& device) : Device(&device) {}
  ~OpenFile() {
    if (Owned) host::Close(Fd);
  }
  // A copy would close the same descriptor a second time; handles share the object through a
  // shared pointer instead.
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  bool MayRead() const { return Access != OpenAccess::Write; }
  bool MayWrite() const { return Access != OpenAccess::Read; }

  int Fd = -1;
  bool Owned = false;
  OpenAccess Access = OpenAccess::ReadWrite;
  std::string HostPath;
  CharDevice* Device = nullptr;
};

// Where a wildcard search has got to. It shares ownership of the listing it began with, so the
// entries and their order stay the same while the program creates or erases files between two
// calls.
struct SearchRecord::State {
  std::shared_ptr<const DirectoryListing> Listing;
  std::string HostDir;
  std::string Pattern;
  uint8_t Attributes = 0;
  int Index = 0;  // -2 for ".", -1 for "..", then the listing's entries
  bool AtRoot = true;
};

namespace {

// The capitals of code page 437's accented letters, for the country's case-map routine.
uint8_t UpperCaseCp437(uint8_t c) {
  // A byte that is not the first of a pair comes back unchanged: 82h gives 90h, while 90h stays
  // 90h.
  constexpr std::pair<uint8_t, uint8_t> Pairs[] = {{0x81, 0x9A}, {0x82, 0x90}, {0x84, 0x8E}, {0x86, 0x8F},
                                                   {0x87, 0x80}, {0x91, 0x92}, {0x94, 0x99}, {0xA4, 0xA5}};
  for (const auto& [lower, upper] : Pairs) {
    if (c == lower) return upper;
  }
  return c;
}

// `not_found` lets a caller choose what ENOENT means: opening a file reports a missing file, while
// creating one reports a missing path, since there only a directory can be missing.
DosError FromErrno(int error, DosError not_found = DosError::FileNotFound) {
  switch (error) {
    case 0: return DosError::None;
    case ENOENT: return not_found;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return DosError::PathNotFound;
    case EMFILE:
    case ENFILE: return DosError::TooManyOpenFiles;
    case EXDEV: return DosError::NotSameDevice;
    case EEXIST: return DosError::FileExists;
    case EROFS: return DosError::WriteProtected;
    case ENOSPC: return DosError::DiskFull;
    case ENOMEM: return DosError::InsufficientMemory;
    default: return DosError::AccessDenied;  // EACCES, EPERM, EISDIR, ENOTEMPTY, EBUSY and the rest
  }
}

// A last name that is no valid 8.3 name: the calls that make, change or remove a name call it a missing path.
DosError AsPathError(DosError error) {
  return error == DosError::FileNotFound ? DosError::PathNotFound : error;
}

// The root already ends in a slash: "/" and "a" give "/a", "/x" and "a" give "/x/a".
std::string Join(const std::string& dir, std::string_view name) {
  return dir == "/" ? "/" + std::string(name) : dir + "/" + std::string(name);
}

// The name that a device goes by in a path: the last part without its extension.
std::string DeviceNameOf(std::string_view name) {
  // A colon ends the drive just as a slash ends a directory, so "C:\TMP\nul.txt" and "c:nul" both
  // come down to "NUL".
  const size_t slash = name.find_last_of("\\/:");
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  return UpperCase(name.substr(0, name.find('.')));
}

// Every file shows the archive bit, as none is stored. Read-only is shown for files alone; a
// directory that cannot be written still appears as a plain directory.
uint8_t AttributesOf(const ListedEntry& entry, const host::FileInfo& info) {
  uint8_t attributes = entry.IsDirectory ? attr::Directory : attr::Archive;
  if (entry.IsHidden) attributes |= attr::Hidden;
  if (!info.Writable && !entry.IsDirectory) attributes |= attr::ReadOnly;
  return attributes;
}

// DOS finds an entry when every one of its hidden, system and directory bits is asked for.
bool Wanted(uint8_t entry_attributes, uint8_t search_attributes) {
  // Read-only and archive are left out of the mask, so they never keep an entry from being found.
  // A hidden directory (12h) searched for with 10h leaves 02h and is passed over; with 12h it is
  // found.
  constexpr uint8_t Restricting = attr::Hidden | attr::System | attr::Directory;
  return (entry_attributes & Restricting & ~search_attributes) == 0;
}

}  // namespace

// Sets up the five handles that a DOS program starts with and hooks interrupt 21h, whose calls go
// to Serve. The hook and its lambda hold `this`, so the object has to stay where it was built.
Dos::Dos(Machine& machine, DriveTable drives)
    : Memory(machine.Memory),
      Xms(machine),
      Ems(machine),
      machine_(machine),
      drives_(std::move(drives)),
      services_(machine, 0x21, [this](RegisterSet& regs) { Serve(regs); }),
      case_map_(machine.Routines, [](RegisterSet& regs) { regs.SetAL(UpperCaseCp437(regs.AL())); }) {
  // Each drive has its own current directory, and each starts at its root.
  current_dirs_.fill("\\");
  for (const uint16_t handle : {StdIn, StdOut, StdErr}) {
    // The handle number serves as the host descriptor too: 0, 1 and 2 mean the same streams on
    // both sides.
    handles_[handle] = std::make_shared<OpenFile>(handle, false, OpenAccess::ReadWrite, "");
  }
  handles_[3] = std::make_shared<OpenFile>(null_);  // AUX
  handles_[4] = std::make_shared<OpenFile>(null_);  // PRN
  AddDevice("NUL", null_);
}

Dos::~Dos() = default;

// Names and paths

DosResult<DosPath> Dos::Parse(std::string_view name, LastName last) const {
  // The drive is checked only once the name has parsed, and an unknown one counts as a missing
  // path here, unlike in SetCurrentDrive, which answers InvalidDrive.
  DosResult<DosPath> path = ParseDosPath(name, current_drive_, current_dirs_, last);
  if (path.Ok() && !drives_.Exists(path.Value.Drive)) return DosError::PathNotFound;
  return path;
}

// Each DOS name has to be looked up in the directory reached so far, since the host name may
// differ from it. With the drive at /data and an entry TEXTS whose host name is `texts`, \TEXTS
// becomes /data/texts. A name that is missing, or is a file, ends the walk with PathNotFound.
DosResult<std::string> Dos::HostDirectory(const DosPath& path) {
  std::string dir = drives_.Root(path.Drive);
  for (const std::string& name : path.Directories) {
    const std::optional<ListedEntry> entry = names_.Find(dir, name);
    if (!entry || !entry->IsDirectory) return DosError::PathNotFound;
    dir = Join(dir, entry->HostName);
  }
  return dir;
}

// A last name that does not exist is no error here: Entry stays empty and the caller decides.
// CreateFile and MakeDirectory go on to make it, and FindEntry refuses it.
DosResult<Dos::NamePlace> Dos::Locate(std::string_view name, LastName last) {
  DosResult<DosPath> path = Parse(name, last);
  if (!path.Ok()) return path.Error;
  DosResult<std::string> dir = HostDirectory(path.Value);
  if (!dir.Ok()) return dir.Error;
  std::optional<ListedEntry> entry;
  if (!path.Value.Name.empty()) entry = names_.Find(dir.Value, path.Value.Name);
  return NamePlace{
      .Path = std::move(path.Value), .Directory = std::move(dir.Value), .Entry = std::move(entry)};
}

// For calls that need something already there; the only difference from Locate is that an empty
// Entry becomes FileNotFound.
DosResult<Dos::FoundEntry> Dos::FindEntry(std::string_view name) {
  DosResult<NamePlace> place = Locate(name);
  if (!place.Ok()) return place.Error;
  if (!place.Value.Entry) return DosError::FileNotFound;
  return FoundEntry{.Directory = std::move(place.Value.Directory), .Entry = std::move(*place.Value.Entry)};
}

std::string Dos::FoundEntry::HostPath() const { return Join(Directory, Entry.HostName); }

DosResult<std::string> Dos::ToHostPath(std::string_view dos_name) {
  machine_.CatchUp();
  const DosResult<NamePlace> place = Locate(dos_name, LastName::Optional);
  if (!place.Ok()) return place.Error;
  // A path with no last name, such as the root of a drive, stands for the directory itself.
  if (place.Value.Path.Name.empty()) return place.Value.Directory;
  if (!place.Value.Entry) return DosError::FileNotFound;
  return Join(place.Value.Directory, place.Value.Entry->HostName);
}

// Works from the host side to a DOS path, and answers with an empty string when no drive covers
// the place or some part of it has no DOS name. With `may_add_drive` a directory too deep for DOS
// may get a drive of its own, which changes the drive table.
std::string Dos::FromHostPath(const std::string& host_path, bool may_add_drive) {
  if (host_path.empty()) return {};
  std::string absolute = host_path.front() == '/' ? host_path : Join(host::WorkingDirectory(), host_path);
  while (absolute.size() > 1 && absolute.back() == '/') absolute.pop_back();

  // The directory with its links resolved, and the last name as it stands, unless it is a directory.
  std::string dir = host::RealPath(absolute);
  std::string name;
  host::FileInfo info;
  if (dir.empty() || host::Stat(dir, info) != 0 || info.Type != host::FileType::Directory) {
    // `absolute` starts with a slash, so one is always found. When it is the only one, the text
    // before it is empty and the parent has to be named as "/".
    const size_t slash = absolute.rfind('/');
    dir = host::RealPath(slash == 0 ? "/" : absolute.substr(0, slash));
    name = absolute.substr(slash + 1);
    if (dir.empty()) return {};
  }

  int drive = drives_.DriveOf(dir);
  if (drive < 0) return {};
  std::string dos_dir;
  std::string walked = drives_.Root(drive);
  // Cuts the drive's root off the front. With the root at /data, the directory /data/a/b leaves
  // "/a/b", and the loop takes a and then b. A root of "/" is cut as one character, which leaves
  // "a/b" without a leading slash.
  for (std::string_view rest = std::string_view(dir).substr(walked == "/" ? 1 : walked.size());
       !rest.empty();) {
    if (rest.front() == '/') rest.remove_prefix(1);
    const std::string_view part = rest.substr(0, rest.find('/'));
    rest.remove_prefix(part.size());
    const std::shared_ptr<const DirectoryListing> listing = names_.Listing(walked);
    // `entry` points into the listing, which the local shared pointer keeps alive for the rest of
    // the round.
    const ListedEntry* entry = listing != nullptr ? listing->FindHostName(part) : nullptr;
    if (entry == nullptr || !entry->IsDirectory) return {};
    dos_dir += '\\' + entry->DosName;
    walked = Join(walked, part);
  }
  // `dos_dir` has a leading backslash that the limit does not count, hence the one extra.
  if (dos_dir.size() > MostDirectoryLength + 1) {
    if (!may_add_drive) return {};
    drive = drives_.AddDeepDirectory(dir);
    if (drive < 0) return {};
    // The new drive has this directory as its root, so no directory part is left.
    dos_dir.clear();
  }

  std::string dos_name;
  if (!name.empty()) {
    const std::shared_ptr<const DirectoryListing> listing = names_.Listing(dir);
    const ListedEntry* entry = listing != nullptr ? listing->FindHostName(name) : nullptr;
    // A file that does not exist yet still gets a path when its name is valid in DOS as it stands,
    // which lets a program be given a name to create.
    dos_name = entry != nullptr ? entry->DosName : VerbatimShortName(name);
    if (dos_name.empty()) return {};
  }
  std::string dos_path = std::string(1, DriveLetter(drive)) + ':' + dos_dir;
  // The root needs its backslash even with nothing after it, and a name needs one before it:
  // "C:\", "C:\A", "C:\A\F.TXT".
  if (dos_dir.empty() || !dos_name.empty()) dos_path += '\\';
  return dos_path + dos_name;
}

// Drives are counted from 0 here, as an index into current_dirs_; only FreeSpace takes the
// numbering in which 0 is the current drive.
DosError Dos::SetCurrentDrive(int drive) {
  if (!drives_.Exists(drive)) return DosError::InvalidDrive;
  current_drive_ = drive;
  return DosError::None;
}

DosResult<std::string> Dos::CurrentDirectory(int drive) const {
  if (!drives_.Exists(drive)) return DosError::InvalidDrive;
  return current_dirs_[drive];
}

// Changes the directory of the drive named in the path and leaves the current drive as it is. The
// old directory stays in place unless every check passes.
DosError Dos::ChangeDirectory(std::string_view name) {
  machine_.CatchUp();
  DosResult<DosPath> path = Parse(name, LastName::Optional);
  if (!path.Ok()) return AsPathError(path.Error);
  if (!path.Value.Name.empty()) {
    // The last name joins the directories so that HostDirectory checks it too, and refuses it if
    // it is a file.
    path.Value.Directories.push_back(path.Value.Name);
    path.Value.Name.clear();
  }
  // The text includes the leading backslash, which the limit leaves out.
  if (path.Value.DirectoryText().size() > MostDirectoryLength + 1) return DosError::PathNotFound;
  if (const DosResult<std::string> dir = HostDirectory(path.Value); !dir.Ok()) return dir.Error;
  current_dirs_[path.Value.Drive] = path.Value.DirectoryText();
  return DosError::None;
}

DosError Dos::MakeDirectory(std::string_view name) {
  machine_.CatchUp();
  const DosResult<NamePlace> place = Locate(name);
  if (!place.Ok()) return AsPathError(place.Error);
  // A file of that name refuses the call just as a directory does.
  if (place.Value.Entry) return DosError::AccessDenied;
  const int error = host::MakeDirectory(Join(place.Value.Directory, place.Value.Path.Name));
  // Done even when the host refused, since the refusal may come from something the listing did not
  // show.
  names_.Forget(place.Value.Directory);
  // The host can hold a name that is not listed, such as a pipe; the answer is then the same as
  // for a listed entry.
  return error == EEXIST ? DosError::AccessDenied : FromErrno(error, DosError::PathNotFound);
}

DosError Dos::RemoveDirectory(std::string_view name) {
  machine_.CatchUp();
  const DosResult<NamePlace> place = Locate(name);
  if (!place.Ok()) return AsPathError(place.Error);
  const std::optional<ListedEntry>& entry = place.Value.Entry;
  if (!entry || !entry->IsDirectory) return DosError::PathNotFound;
  // DOS refuses to remove the current directory of a drive.
  DosPath removed = place.Value.Path;
  // With the last name moved into the directories, DirectoryText has the form kept in
  // current_dirs_, and the two can be compared. This has to come before the host call, after which
  // the directory would be gone.
  removed.Directories.push_back(removed.Name);
  removed.Name.clear();
  if (current_dirs_[removed.Drive] == removed.DirectoryText()) return DosError::CurrentDirectory;
  const int error = host::RemoveDirectory(Join(place.Value.Directory, entry->HostName));
  names_.Forget(place.Value.Directory);
  // A directory that still has entries falls under the default of FromErrno and gives
  // AccessDenied.
  return FromErrno(error, DosError::PathNotFound);
}

// The path need not exist. Names are replaced by those in the listings as far as the walk gets,
// and the rest is returned as it was parsed.
DosResult<std::string> Dos::CanonicalName(std::string_view name) {
  if (DeviceNamed(name) != nullptr) return DeviceNameOf(name);
  DosResult<DosPath> path = Parse(name, LastName::Pattern);
  // The second attempt takes paths that do not end in a file name or pattern, such as the root of
  // a drive.
  if (!path.Ok()) path = Parse(name, LastName::Optional);
  if (!path.Ok()) return path.Error;
  std::string dir = drives_.Root(path.Value.Drive);
  for (std::string& part : path.Value.Directories) {
    const std::optional<ListedEntry> entry = names_.Find(dir, part);
    if (!entry || !entry->IsDirectory) return path.Value.Text();
    part = entry->DosName;
    dir = Join(dir, entry->HostName);
  }
  if (path.Value.Name.find_first_of("?*") == std::string::npos) {
    if (const std::optional<ListedEntry> entry = names_.Find(dir, path.Value.Name))
      path.Value.Name = entry->DosName;
  }
  return path.Value.Text();
}

// Compares device and inode instead of text, so two spellings of one path, or two hard links to
// one file, are the same. If either file is missing the answer is false, even for equal names.
bool Dos::SameFile(std::string_view first, std::string_view second) {
  const DosResult<std::string> a = ToHostPath(first);
  const DosResult<std::string> b = ToHostPath(second);
  host::FileInfo a_info;
  host::FileInfo b_info;
  return a.Ok() && b.Ok() && host::Stat(a.Value, a_info) == 0 && host::Stat(b.Value, b_info) == 0 &&
         a_info.Device == b_info.Device && a_info.Inode == b_info.Inode;
}

// Devices

void Dos::AddDevice(std::string_view name, CharDevice& device) { devices_[UpperCase(name)] = &device; }

// Only the name goes. Handles already open on the device keep a plain pointer to it, so the device
// has to outlive them.
void Dos::RemoveDevice(std::string_view name) { devices_.erase(UpperCase(name)); }

// Callers ask this before they parse the path, so a device is found even in a directory that does
// not exist.
CharDevice* Dos::DeviceNamed(std::string_view name) const {
  const auto at = devices_.find(DeviceNameOf(name));
  return at != devices_.end() ? at->second : nullptr;
}

// Handles

DosResult<uint16_t> Dos::AddHandle(std::shared_ptr<OpenFile> file) {
  // The lowest free slot is taken, which programs count on when they close a standard handle and
  // open a file in its place. When none is free, `file` is dropped, and with its last owner an
  // owned descriptor is closed.
  for (uint16_t handle = 0; handle < HandleCount; ++handle) {
    if (handles_[handle] == nullptr) {
      handles_[handle] = std::move(file);
      return handle;
    }
  }
  return DosError::TooManyOpenFiles;
}

// Null stands for a number outside the table as well as for a closed handle. The pointer is
// borrowed and holds only while some handle keeps the file.
Dos::OpenFile* Dos::FileOf(uint16_t handle) const {
  return handle < HandleCount ? handles_[handle].get() : nullptr;
}

DosResult<uint16_t> Dos::Open(std::string_view name, OpenAccess access) {
  machine_.CatchUp();
  // The value can come straight from a program's register and is used as an index further down, so
  // it is checked first, for devices too.
  if (static_cast<uint8_t>(access) > static_cast<uint8_t>(OpenAccess::ReadWrite)) {
    return DosError::InvalidAccessCode;
  }
  if (CharDevice* device = DeviceNamed(name)) return AddHandle(std::make_shared<OpenFile>(*device));
  const DosResult<FoundEntry> found = FindEntry(name);
  if (!found.Ok()) return found.Error;
  if (found.Value.Entry.IsDirectory) return DosError::AccessDenied;
  const std::string host_path = found.Value.HostPath();

  host::FileInfo info;
  if (const int error = host::Stat(host_path, info); error != 0) {
    // The name was listed but the file cannot be examined, so the listing is out of date.
    names_.Forget(found.Value.Directory);
    return FromErrno(error);
  }
  if (!info.Writable && access != OpenAccess::Read) return DosError::AccessDenied;
  // Indexed by the value of `access`, so the order here has to follow that of OpenAccess.
  constexpr host::OpenMode Modes[] = {host::OpenMode::Read, host::OpenMode::Write, host::OpenMode::ReadWrite};
  int fd = -1;
  if (const int error = host::Open(host_path, Modes[static_cast<int>(access)], fd); error != 0) {
    return FromErrno(error);
  }
  // From here the object owns the descriptor; if the handle table is full it closes it again on
  // its way out.
  return AddHandle(std::make_shared<OpenFile>(fd, true, access, host_path));
}

DosResult<uint16_t> Dos::Create(std::string_view name, uint8_t attributes) {
  return CreateFile(name, attributes, false);
}

DosResult<uint16_t> Dos::CreateNew(std::string_view name, uint8_t attributes) {
  return CreateFile(name, attributes, true);
}

// Create empties a file that exists, and CreateNew refuses it. Both give a handle for reading and
// writing, whatever attributes were asked for.
DosResult<uint16_t> Dos::CreateFile(std::string_view name, uint8_t attributes, bool only_new) {
  machine_.CatchUp();
  if (CharDevice* device = DeviceNamed(name)) {
    if (only_new) return DosError::FileExists;
    return AddHandle(std::make_shared<OpenFile>(*device));
  }
  if ((attributes & (attr::VolumeLabel | attr::Directory)) != 0) return DosError::AccessDenied;
  const DosResult<NamePlace> place = Locate(name);
  if (!place.Ok()) return AsPathError(place.Error);
  // Has to come before the host call: with no handle free, an existing file would otherwise be
  // emptied and the call would still fail.
  if (std::ranges::count(handles_, nullptr) == 0) return DosError::TooManyOpenFiles;

  const std::string& dir = place.Value.Directory;
  const std::optional<ListedEntry>& entry = place.Value.Entry;
  // An existing file keeps its host name, which may differ from the DOS name; a new one is created
  // under the DOS name.
  std::string host_path = Join(dir, entry ? entry->HostName : place.Value.Path.Name);
  if (entry) {
    if (only_new) return DosError::FileExists;
    if (entry->IsDirectory) return DosError::AccessDenied;
    host::FileInfo info;
    if (host::Stat(host_path, info) == 0 && !info.Writable) return DosError::AccessDenied;
  }
  int fd = -1;
  // A hidden file, such as a swap image of a program's memory, is for its owner's eyes alone.
  const int error = host::Create(host_path, only_new ? host::CreateMode::New : host::CreateMode::Truncate, fd,
                                 (attributes & attr::Hidden) != 0);
  names_.Forget(dir);
  if (error != 0) return FromErrno(error, DosError::PathNotFound);
  // Set only after the file is open, so the creating program can still fill it through this
  // handle; a later Open for writing is refused.
  if ((attributes & attr::ReadOnly) != 0) host::SetWritable(host_path, false);
  return AddHandle(std::make_shared<OpenFile>(fd, true, OpenAccess::ReadWrite, std::move(host_path)));
}

DosResult<size_t> Dos::Read(uint16_t handle, std::span<uint8_t> buffer) {
  machine_.CatchUp();
  OpenFile* file = FileOf(handle);
  if (file == nullptr) return DosError::InvalidHandle;
  size_t done = 0;
  // Devices go first because their Fd is -1 and must not reach the host calls.
  if (file->Device != nullptr) {
    if (const DosError error = file->Device->Read(buffer, done); error != DosError::None) return error;
    return done;
  }
  if (!file->MayRead()) return DosError::AccessDenied;
  if (const int error = host::Read(file->Fd, buffer, done); error != 0) return FromErrno(error);
  return done;
}

DosResult<size_t> Dos::Write(uint16_t handle, std::span<const uint8_t> bytes) {
  machine_.CatchUp();
  OpenFile* file = FileOf(handle);
  if (file == nullptr) return DosError::InvalidHandle;
  size_t done = 0;
  if (file->Device != nullptr) {
    if (const DosError error = file->Device->Write(bytes, done); error != DosError::None) return error;
    return done;
  }
  if (!file->MayWrite()) return DosError::AccessDenied;
  // Tests the stream and not the handle number, so a duplicate of handle 1 goes to the terminal as
  // well. Once a file has been put in place of handle 1, Owned is true and the bytes go to that
  // file. Errors go this way only while the host's stderr is a terminal, so a redirected stderr
  // still gets them.
  if (TerminalOutput != nullptr && !file->Owned && !bytes.empty() &&
      (file->Fd == StdOut || (file->Fd == StdErr && host::IsTerminal(StdErr)))) {
    if (const DosError error = TerminalOutput->Write(bytes, done); error != DosError::None) return error;
    return done;
  }
  // What the program's own stdio holds goes out first, so that lines keep their order.
  if (!file->Owned) std::fflush(nullptr);
  // In DOS a write of no bytes sets the file's length to the current position: after a seek to 100
  // it leaves a file of exactly 100 bytes, cut or extended. The standard streams are left out of
  // this.
  if (bytes.empty() && file->Owned) {
    int64_t position = 0;
    // A move of 0 from the current place changes nothing and reports the position.
    if (const int error = host::Seek(file->Fd, 0, host::SeekFrom::Current, position); error != 0) {
      return FromErrno(error);
    }
    if (const int error = host::Truncate(file->Fd, static_cast<uint64_t>(position)); error != 0) {
      return FromErrno(error);
    }
    return size_t{0};
  }
  // A full disk writes what fits and reports no error; the caller sees the short count.
  if (const int error = host::Write(file->Fd, bytes, done); error != 0 && error != ENOSPC) {
    return FromErrno(error);
  }
  return done;
}

DosResult<uint32_t> Dos::Seek(uint16_t handle, int32_t offset, SeekOrigin origin) {
  OpenFile* file = FileOf(handle);
  if (file == nullptr) return DosError::InvalidHandle;
  if (file->Device != nullptr) return uint32_t{0};
  // Checked before `origin` is used as an index into From.
  if (static_cast<uint8_t>(origin) > static_cast<uint8_t>(SeekOrigin::End)) return DosError::InvalidFunction;
  constexpr host::SeekFrom From[] = {host::SeekFrom::Start, host::SeekFrom::Current, host::SeekFrom::End};
  // DOS takes the offset from the start as unsigned.
  const int64_t distance = origin == SeekOrigin::Start ? int64_t{static_cast<uint32_t>(offset)} : offset;
  int64_t position = 0;
  if (const int error = host::Seek(file->Fd, distance, From[static_cast<int>(origin)], position);
      error != 0) {
    // The host reports EINVAL for a position before the start of the file.
    return error == EINVAL ? DosError::InvalidFunction : FromErrno(error);
  }
  // The answer has 32 bits, so a position of 4 GB or more is refused and not cut down to a wrong
  // one.
  if (position > std::numeric_limits<uint32_t>::max()) return DosError::InvalidFunction;
  return static_cast<uint32_t>(position);
}

DosError Dos::Close(uint16_t handle) {
  machine_.CatchUp();
  if (FileOf(handle) == nullptr) return DosError::InvalidHandle;
  // Gives up this handle's share only. The descriptor is closed when no duplicate is left.
  handles_[handle].reset();
  return DosError::None;
}

DosResult<uint16_t> Dos::Duplicate(uint16_t handle) {
  if (FileOf(handle) == nullptr) return DosError::InvalidHandle;
  // Both handles hold the same object, so a seek or read through one moves the other.
  return AddHandle(handles_[handle]);
}

DosError Dos::ForceDuplicate(uint16_t source, uint16_t target) {
  if (FileOf(source) == nullptr || target >= HandleCount) return DosError::InvalidHandle;
  // Whatever `target` stood for is released here, and closed if this was its last handle. A target
  // that was not open is fine, and a source equal to the target changes nothing.
  handles_[target] = handles_[source];
  return DosError::None;
}

DosResult<DosDateTime> Dos::FileTime(uint16_t handle) {
  OpenFile* file = FileOf(handle);
  if (file == nullptr) return DosError::InvalidHandle;
  // A device has no time of its own and shows the present one; the clock counts nanoseconds, the
  // conversion takes seconds.
  if (file->Device != nullptr) return DosDateTime::FromHostTime(host::FileTimeNow() / 1'000'000'000);
  host::FileInfo info;
  if (const int error = host::FileInfoOf(file->Fd, info); error != 0) return FromErrno(error);
  return DosDateTime::FromHostTime(info.Modified);
}

DosError Dos::SetFileTime(uint16_t handle, DosDateTime time) {
  OpenFile* file = FileOf(handle);
  if (file == nullptr) return DosError::InvalidHandle;
  // Accepted without effect, as a device has nowhere to keep a time.
  if (file->Device != nullptr) return DosError::None;
  return FromErrno(host::SetModified(file->Fd, time.ToHostTime()));
}

// The standard streams count as devices because they are not owned, even where the host has
// redirected them to a file.
bool Dos::IsDevice(uint16_t handle) const {
  const OpenFile* file = FileOf(handle);
  return file != nullptr && (file->Device != nullptr || !file->Owned);
}

DosError Dos::DeviceControl(uint16_t handle, uint8_t category, uint8_t function, FarPtr parameters) {
  OpenFile* file = FileOf(handle);
  if (file == nullptr) return DosError::InvalidHandle;
  if (file->Device == nullptr) return DosError::InvalidFunction;
  return file->Device->Control(category, function, parameters);
}

// Gives -1 for a device as well as for a closed handle. The descriptor still belongs to the
// handle, and the caller must not close it.
int Dos::HostDescriptor(uint16_t handle) const {
  const OpenFile* file = FileOf(handle);
  return file != nullptr && file->Device == nullptr ? file->Fd : -1;
}

// Names

DosError Dos::Erase(std::string_view name) {
  machine_.CatchUp();
  if (DeviceNamed(name) != nullptr) return DosError::AccessDenied;
  const DosResult<FoundEntry> found = FindEntry(name);
  if (!found.Ok()) return found.Error;
  if (found.Value.Entry.IsDirectory) return DosError::AccessDenied;
  const std::string host_path = found.Value.HostPath();
  host::FileInfo info;
  // The host decides by the directory's permissions whether a file may be removed, not by the
  // file's own, so the read-only rule of DOS has to be kept here.
  if (host::Stat(host_path, info) == 0 && !info.Writable) return DosError::AccessDenied;
  const int error = host::Remove(host_path);
  names_.Forget(found.Value.Directory);
  return FromErrno(error);
}

DosError Dos::Rename(std::string_view from, std::string_view to) {
  machine_.CatchUp();
  if (DeviceNamed(from) != nullptr || DeviceNamed(to) != nullptr) return DosError::AccessDenied;
  const DosResult<DosPath> source = Parse(from);
  if (!source.Ok()) return source.Error;
  const DosResult<DosPath> target = Parse(to);
  if (!target.Ok()) return AsPathError(target.Error);
  if (source.Value.Drive != target.Value.Drive) return DosError::NotSameDevice;

  const DosResult<std::string> source_dir = HostDirectory(source.Value);
  if (!source_dir.Ok()) return source_dir.Error;
  // The source is looked up before the target's directory, so when both are missing the missing
  // file is what gets reported.
  const std::optional<ListedEntry> entry = names_.Find(source_dir.Value, source.Value.Name);
  if (!entry) return DosError::FileNotFound;
  const DosResult<std::string> target_dir = HostDirectory(target.Value);
  if (!target_dir.Ok()) return target_dir.Error;
  const std::optional<ListedEntry> existing = names_.Find(target_dir.Value, target.Value.Name);
  // Renaming a file to its own name, or to a name that only differs in case, leaves it as it is.
  if (existing && existing->HostName == entry->HostName && source_dir.Value == target_dir.Value) {
    return DosError::None;
  }
  if (existing) return DosError::AccessDenied;
  // Moving a directory elsewhere is not a DOS rename.
  if (entry->IsDirectory && source_dir.Value != target_dir.Value) return DosError::AccessDenied;
  const int error =
      host::Rename(Join(source_dir.Value, entry->HostName), Join(target_dir.Value, target.Value.Name));
  // A move between directories changes two listings; within one directory the second call is
  // merely a repeat.
  names_.Forget(source_dir.Value);
  names_.Forget(target_dir.Value);
  return error == EEXIST ? DosError::AccessDenied : FromErrno(error);
}

DosResult<uint8_t> Dos::Attributes(std::string_view name) {
  machine_.CatchUp();
  if (DeviceNamed(name) != nullptr) return uint8_t{0};
  const DosResult<FoundEntry> found = FindEntry(name);
  if (!found.Ok()) return found.Error;
  host::FileInfo info;
  if (const int error = host::Stat(found.Value.HostPath(), info); error != 0) {
    // The entry was listed but cannot be examined, so the listing is dropped and the next call
    // sees the directory afresh.
    names_.Forget(found.Value.Directory);
    return FromErrno(error);
  }
  return AttributesOf(found.Value.Entry, info);
}

DosError Dos::SetAttributes(std::string_view name, uint8_t attributes) {
  machine_.CatchUp();
  if ((attributes & (attr::VolumeLabel | attr::Directory)) != 0) return DosError::AccessDenied;
  const DosResult<FoundEntry> found = FindEntry(name);
  if (!found.Ok()) return found.Error;
  // Directories accept the call and stay as they are.
  if (found.Value.Entry.IsDirectory) return DosError::None;
  // Read-only is the one attribute that is stored, as the host's write permission. Hidden, system
  // and archive bits are accepted and dropped.
  return FromErrno(host::SetWritable(found.Value.HostPath(), (attributes & attr::ReadOnly) == 0));
}

// Searches

DosError Dos::FindFirst(std::string_view pattern, uint8_t attributes, SearchRecord& record) {
  machine_.CatchUp();
  // Clears what an earlier search left, so that FindNext after a failed call finds no state and
  // ends at once.
  record = {};
  DosResult<DosPath> path = Parse(pattern, LastName::Pattern);
  // NoMoreFiles from Parse means that only the last name is bad, which gets a closer look below;
  // other errors are final.
  if (!path.Ok() && path.Error != DosError::NoMoreFiles) return path.Error;
  if (!path.Ok()) {
    // The drive and directories must be there for "no more files"; a bad last name finds nothing.
    const DosResult<DosPath> directory = Parse(pattern, LastName::Optional);
    if (!directory.Ok()) return directory.Error;
    if (const DosResult<std::string> dir = HostDirectory(directory.Value); !dir.Ok()) return dir.Error;
    return DosError::NoMoreFiles;
  }
  const DosResult<std::string> dir = HostDirectory(path.Value);
  if (!dir.Ok()) return dir.Error;
  // No drive has a volume label.
  if (attributes == attr::VolumeLabel) return DosError::NoMoreFiles;

  // A name without wildcards is looked up, not searched for, so that asking after each file of a long
  // listing takes no longer per file than the listing did.
  if (path.Value.Name.find_first_of("?*") == std::string::npos) {
    const std::optional<ListedEntry> entry = names_.Find(dir.Value, path.Value.Name);
    host::FileInfo info;
    if (!entry || host::Stat(Join(dir.Value, entry->HostName), info) != 0) return DosError::NoMoreFiles;
    const uint8_t found = AttributesOf(*entry, info);
    if (!Wanted(found, attributes)) return DosError::NoMoreFiles;
    // Next stays empty on this path, so the following FindNext reports that there is nothing more.
    record.Attr = found;
    record.Time = DosDateTime::FromHostTime(info.Modified);
    // The record has 32 bits for the size, so a file of 4 GB or more shows as 4,294,967,295 bytes.
    record.Size = entry->IsDirectory ? 0 : static_cast<uint32_t>(std::min<uint64_t>(info.Size, UINT32_MAX));
    record.Name = entry->DosName;
    return DosError::None;
  }
  std::shared_ptr<const DirectoryListing> listing = names_.Listing(dir.Value);
  if (listing == nullptr) return DosError::PathNotFound;
  const bool at_root = path.Value.Directories.empty();
  // The search starts at -2 in a subdirectory, to give "." and ".." first, and at 0 in the root,
  // which has neither.
  record.Next = std::make_shared<SearchRecord::State>(SearchRecord::State{
      .Listing = std::move(listing),
      .HostDir = dir.Value,
      .Pattern = path.Value.Name,
      .Attributes = attributes,
      .Index = at_root ? 0 : -2,
      .AtRoot = at_root,
  });
  return FillRecord(record) ? DosError::None : DosError::NoMoreFiles;
}

DosError Dos::FindNext(SearchRecord& record) {
  machine_.CatchUp();
  // No state means that the search has run out, failed, or was for a name without wildcards.
  if (record.Next == nullptr) return DosError::NoMoreFiles;
  // A copy of a record goes on where the copy was, not where the original got to.
  record.Next = std::make_shared<SearchRecord::State>(*record.Next);
  return FillRecord(record) ? DosError::None : DosError::NoMoreFiles;
}

// Moves on to the next entry that matches and fills the record from it. Next must be set on entry;
// it is cleared when the entries run out.
bool Dos::FillRecord(SearchRecord& record) {
  SearchRecord::State& state = *record.Next;
  const std::vector<ListedEntry>& entries = state.Listing->Entries();
  // The size is made signed because Index starts below zero; compared unsigned, -2 would be a huge
  // number and the loop would end before it began.
  while (state.Index < static_cast<int>(entries.size())) {
    // Advanced before the tests, so that an entry passed over is not tried again and the next call
    // starts behind the one returned here.
    const int index = state.Index++;
    if (index < 0) {
      // "." and "..", which every directory but the root has.
      const std::string name = index == -2 ? "." : "..";
      if (!Wanted(attr::Directory, state.Attributes) || !MatchesPattern(name, state.Pattern)) continue;
      host::FileInfo info;
      host::Stat(index == -2 ? state.HostDir : Join(state.HostDir, ".."), info);
      record.Attr = attr::Directory;
      record.Time = DosDateTime::FromHostTime(info.Modified);
      record.Size = 0;
      record.Name = name;
      return true;
    }
    const ListedEntry& entry = entries[index];
    // The pattern comes before the host call, so entries that do not match cost no file access.
    if (!MatchesPattern(entry.DosName, state.Pattern)) continue;
    host::FileInfo info;
    // An entry that has gone since the listing was taken is passed over.
    if (host::Stat(Join(state.HostDir, entry.HostName), info) != 0) continue;
    const uint8_t attributes = AttributesOf(entry, info);
    if (!Wanted(attributes, state.Attributes)) continue;
    record.Attr = attributes;
    record.Time = DosDateTime::FromHostTime(info.Modified);
    record.Size = entry.IsDirectory ? 0 : static_cast<uint32_t>(std::min<uint64_t>(info.Size, UINT32_MAX));
    record.Name = entry.DosName;
    return true;
  }
  // Lets go of the listing and makes each later FindNext on this record end at once.
  record.Next.reset();
  return false;
}

DosResult<DiskSpace> Dos::FreeSpace(int drive) {
  // Drive 0 is the current one and 1 is A, while the drive table counts A as 0.
  const int which = drive == 0 ? current_drive_ : drive - 1;
  if (!drives_.Exists(which)) return DosError::InvalidDrive;
  uint64_t free_bytes = 0;
  uint64_t total_bytes = 0;
  if (const int error = host::FreeSpace(drives_.Root(which), free_bytes, total_bytes); error != 0) {
    return FromErrno(error);
  }
  // As DOS 5 reports a large disk: 32 KB clusters and at most 65,535 of them, so up to 2 GB.
  constexpr uint32_t ClusterBytes = 32768;
  // Parts of a cluster are dropped and large disks are capped: 100,000 bytes give 3 clusters, and
  // 10 GB gives 65,535.
  const auto clusters = [](uint64_t bytes) {
    return static_cast<uint16_t>(std::min<uint64_t>(bytes / ClusterBytes, 0xFFFF));
  };
  // Programs multiply these figures, so sectors times bytes must equal ClusterBytes: 64 * 512 =
  // 32,768.
  return DiskSpace{.SectorsPerCluster = 64,
                   .FreeClusters = clusters(free_bytes),
                   .BytesPerSector = 512,
                   .TotalClusters = clusters(total_bytes)};
}

}  // namespace sonvexa
