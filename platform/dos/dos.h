// DOS's file services over the host's file system: drives and directories, handles, searches, and the
// rules DOS keeps (a rename never replaces a file, a read-only file is neither erased nor truncated),
// also where the host would let root do more.
//
// Every call lets the machine catch up with the host first, so that interrupts go on being served,
// and the music with them, through a long run of file calls.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/char_device.h"
#include "platform/dos/country.h"
#include "platform/dos/dos_error.h"
#include "platform/dos/dos_memory.h"
#include "platform/dos/dos_path.h"
#include "platform/dos/dos_time.h"
#include "platform/dos/drives.h"
#include "platform/dos/ems_driver.h"
#include "platform/dos/name_cache.h"
#include "platform/dos/shared_block.h"
#include "platform/dos/xms_driver.h"
#include "platform/pc/machine.h"

namespace sonvexa {

namespace attr {
constexpr uint8_t ReadOnly = 0x01;
constexpr uint8_t Hidden = 0x02;
constexpr uint8_t System = 0x04;
constexpr uint8_t VolumeLabel = 0x08;
constexpr uint8_t Directory = 0x10;
constexpr uint8_t Archive = 0x20;
constexpr uint8_t Any = 0x3F;
}  // namespace attr

// The access part of an open mode (AL bits 0-2); the sharing bits above are taken and ignored.
enum class OpenAccess : uint8_t { Read = 0, Write = 1, ReadWrite = 2 };
enum class SeekOrigin : uint8_t { Start = 0, Current = 1, End = 2 };

// One entry that a search found, and where the search goes on.
struct SearchRecord {
  uint8_t Attr = 0;
  DosDateTime Time;
  uint32_t Size = 0;
  std::string Name;  // 8.3, in capitals

  struct State;
  std::shared_ptr<State> Next;  // empty after the last entry
};

struct DiskSpace {
  uint16_t SectorsPerCluster = 0;
  uint16_t FreeClusters = 0;
  uint16_t BytesPerSector = 0;
  uint16_t TotalClusters = 0;

  uint32_t FreeBytes() const { return uint32_t{SectorsPerCluster} * BytesPerSector * FreeClusters; }
};

class Dos {
 public:
  static constexpr int HandleCount = 20;
  static constexpr uint16_t StdIn = 0, StdOut = 1, StdErr = 2;

  // DOS 5.00, the first with the upper-memory link.
  static constexpr uint8_t MajorVersion = 5;
  static constexpr uint8_t MinorVersion = 0;

  Dos(Machine& machine, DriveTable drives);
  ~Dos();
  Dos(const Dos&) = delete;
  Dos& operator=(const Dos&) = delete;

  Machine& OwnMachine() { return machine_; }
  DosMemory Memory;
  // What function 38h answers; the program entry takes it from the locale.
  CountryInfo Country;
  // The drivers that CONFIG.SYS would load.
  XmsDriver Xms;
  EmsDriver Ems;
  DriveTable& Drives() { return drives_; }
  const DriveTable& Drives() const { return drives_; }

  // A host path that comes from outside (an argument, the working directory, TMP), as a DOS name, or
  // empty when there is none: a name that no listing shows. A directory too deep for a DOS path becomes
  // a drive of its own.
  std::string FromHostPath(const std::string& host_path, bool may_add_drive = true);
  // The host path of a file or directory that is there.
  DosResult<std::string> ToHostPath(std::string_view dos_name);

  // Drives and directories, A: as 0.
  int CurrentDrive() const { return current_drive_; }
  DosError SetCurrentDrive(int drive);
  // "\MODS\NEW", from the root; "\" at the root.
  DosResult<std::string> CurrentDirectory(int drive) const;
  DosError ChangeDirectory(std::string_view name);
  DosError MakeDirectory(std::string_view name);
  DosError RemoveDirectory(std::string_view name);
  // The full name of a path in capitals, such as C:\MODS\SONG.MOD (function 60h); a device as its name.
  // The parts that lead to something that is there are given as it is listed, so that two spellings
  // of one file give one name.
  DosResult<std::string> CanonicalName(std::string_view name);
  // Whether two names stand for one file that is there, also through links.
  bool SameFile(std::string_view first, std::string_view second);

  // Handles.
  DosResult<uint16_t> Open(std::string_view name, OpenAccess access);
  // Empties a file that is there; `attributes` may make the new file read-only.
  DosResult<uint16_t> Create(std::string_view name, uint8_t attributes = 0);
  // Fails with FileExists when there is one.
  DosResult<uint16_t> CreateNew(std::string_view name, uint8_t attributes = 0);
  DosResult<size_t> Read(uint16_t handle, std::span<uint8_t> buffer);
  // Writing nothing cuts the file at the position, as in DOS.
  DosResult<size_t> Write(uint16_t handle, std::span<const uint8_t> bytes);
  DosResult<uint32_t> Seek(uint16_t handle, int32_t offset, SeekOrigin origin);
  DosError Close(uint16_t handle);
  DosResult<uint16_t> Duplicate(uint16_t handle);
  // `target` afterwards stands for the file of `source`; a file it stood for before is closed.
  DosError ForceDuplicate(uint16_t source, uint16_t target);
  DosResult<DosDateTime> FileTime(uint16_t handle);
  DosError SetFileTime(uint16_t handle, DosDateTime time);
  bool IsDevice(uint16_t handle) const;
  DosError DeviceControl(uint16_t handle, uint8_t category, uint8_t function, FarPtr parameters);
  // The host's file descriptor behind a handle, for a child's standard files; -1 for none.
  int HostDescriptor(uint16_t handle) const;

  // Names.
  DosError Erase(std::string_view name);
  DosError Rename(std::string_view from, std::string_view to);
  DosResult<uint8_t> Attributes(std::string_view name);
  // Only the read-only bit has a meaning on the host; the others are taken and dropped.
  DosError SetAttributes(std::string_view name, uint8_t attributes);

  // Searches: an 8.3 pattern, where ? and * may stand, and the attributes that are also wanted
  // (hidden, system, directory); ordinary files are always found. 08h alone asks for the volume label.
  DosError FindFirst(std::string_view pattern, uint8_t attributes, SearchRecord& record);
  DosError FindNext(SearchRecord& record);

  // Drive 0 is the current drive, 1 is A:.
  DosResult<DiskSpace> FreeSpace(int drive);

  // Program start (function 4B00h): runs a program, as a host process, with a command tail of at most 126
  // characters, and waits for its end. The child gets the environment of the current program's block
  // with its paths as host paths again, the drive table, the current directory as its working directory,
  // and the files of handles 0 to 2.
  DosError Execute(std::string_view program, std::string_view tail);
  // What function 4Dh gives after it: AH 0 for an exit, 1 for a child that a signal ended; AL the code.
  uint16_t ChildReturnCode() const { return child_return_code_; }
  // Around a child, so that the terminal can be handed over to it and taken back; told whether the child
  // is one of the suite's own programs.
  std::function<void(bool suite_child)> BeforeChild;
  std::function<void(bool suite_child)> AfterChild;

  // The suite's own programs are those in the host directory `SuiteDirectory`. Such a child is handed
  // `Shared`, filled with this program's screen and drives, at `SharedDescriptor`; any other child gets
  // neither. Unset, every child is an outside program.
  std::optional<SharedBlock> Shared;
  int SharedDescriptor = -1;
  std::string SuiteDirectory;
  // After a child of the suite, which may have changed the mixer registers in the block.
  std::function<void()> AfterSuiteChild;
  bool IsSuiteProgram(const std::string& host_path) const;

  // Where writes to the program's own standard output go, and to its standard error while that is the
  // terminal too: the console, so that they appear on the screen as a DOS program's output does. Set
  // only while standard output is the terminal; unset, they go to the host's descriptors as they are.
  CharDevice* TerminalOutput = nullptr;

  // Function 4Ch: ends the program without its exit procedures; the run time sets it.
  std::function<void(uint8_t exit_code)> Terminate;

  // Devices that open in place of files: NUL is there from the start.
  void AddDevice(std::string_view name, CharDevice& device);
  void RemoveDevice(std::string_view name);

 private:
  struct OpenFile;

  DosResult<DosPath> Parse(std::string_view name, LastName last = LastName::Plain) const;
  // The host directory of a parsed path's directories.
  DosResult<std::string> HostDirectory(const DosPath& path);
  // Where a name leads: its parsed path, the host directory its last name would be listed in, and the
  // entry listed there under it, if any (none for a path without a last name).
  struct NamePlace {
    DosPath Path;
    std::string Directory;
    std::optional<ListedEntry> Entry;
  };
  DosResult<NamePlace> Locate(std::string_view name, LastName last = LastName::Plain);
  // The listed entry that a name stands for, with the host directory it is listed in.
  struct FoundEntry {
    std::string Directory;
    ListedEntry Entry;
    std::string HostPath() const;
  };
  DosResult<FoundEntry> FindEntry(std::string_view name);
  CharDevice* DeviceNamed(std::string_view name) const;
  DosResult<uint16_t> AddHandle(std::shared_ptr<OpenFile> file);
  OpenFile* FileOf(uint16_t handle) const;
  DosResult<uint16_t> CreateFile(std::string_view name, uint8_t attributes, bool only_new);
  bool FillRecord(SearchRecord& record);

  // The host path that a DOS name in a command tail or the environment stands for; the name as it is
  // when it stands for nothing.
  std::string OutgoingPath(std::string_view name);
  std::vector<std::string> ChildEnvironment();

  // The register-level int 21h, for the calls that programs make with a register record.
  void Serve(RegisterSet& regs);
  DosError ServeFiles(RegisterSet& regs, bool& served);
  DosError ServeSearch(RegisterSet& regs);
  DosError ServeMemory(RegisterSet& regs);
  void ParseFileName(RegisterSet& regs);

  Machine& machine_;
  DriveTable drives_;
  uint16_t child_return_code_ = 0;
  // The DTA; nil stands for the one in the current PSP, at 80h, until a program sets its own.
  FarPtr transfer_area_;
  FarPtr TransferArea() const { return transfer_area_ ? transfer_area_ : FarPtr{Memory.CurrentPsp, 0x80}; }
  std::vector<std::shared_ptr<SearchRecord::State>> register_searches_;
  uint32_t search_count_ = 0;
  NameCache names_;
  int current_drive_ = DriveTable::DriveC;
  std::array<std::string, DriveTable::Count> current_dirs_;
  std::array<std::shared_ptr<OpenFile>, HandleCount> handles_;
  NullDevice null_;
  std::map<std::string, CharDevice*, std::less<>> devices_;
  InterruptHook services_;
  Routine case_map_;
};

}  // namespace sonvexa
