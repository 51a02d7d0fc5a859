// Program start: a DOS program start becomes a host process, with the paths it is handed made host
// paths again.
#include <cerrno>

#include "platform/dos/dos.h"
#include "platform/dos/short_name.h"
#include "platform/host/host_files.h"
#include "platform/host/host_process.h"
#include "platform/pc/bios_data.h"
#include "platform/pc/bits.h"

namespace sonvexa {
namespace {

// Turns the errno of a failed start into the code a DOS program expects. What has no counterpart
// here, EACCES among it, comes out as AccessDenied.
DosError StartError(int error) {
  switch (error) {
    case ENOENT: return DosError::FileNotFound;
    case ENOTDIR: return DosError::PathNotFound;
    case ENOEXEC: return DosError::InvalidFormat;
    case E2BIG: return DosError::InvalidEnvironment;
    case ENOMEM: return DosError::InsufficientMemory;
    default: return DosError::AccessDenied;
  }
}

// A drive prefix or a backslash anywhere makes a word a path: A:SONG.MOD and MODS\X do, while
// SONG.MOD and /P go to the child unchanged.
bool LooksLikePath(std::string_view word) {
  return (word.size() >= 2 && word[1] == ':') || word.find('\\') != std::string_view::npos;
}

}  // namespace

// Only the directory part is resolved through links, so SuiteDirectory has to hold a resolved path
// for the comparison to match.
bool Dos::IsSuiteProgram(const std::string& host_path) const {
  if (!Shared || SharedDescriptor < 0 || SuiteDirectory.empty()) return false;
  const size_t slash = host_path.find_last_of('/');
  if (slash == std::string::npos) return false;
  // For a program directly under the root, the part before the slash is empty, so "/" stands in
  // for it.
  return host::RealPath(slash == 0 ? "/" : host_path.substr(0, slash)) == SuiteDirectory;
}

std::string Dos::OutgoingPath(std::string_view name) {
  if (!LooksLikePath(name)) return std::string(name);
  // A trailing backslash is kept as a trailing slash, so that the child still sees a directory;
  // the root is already "/" and gets no second one.
  const bool directory = name.ends_with('\\') || (name.size() == 2 && name[1] == ':');
  if (const DosResult<std::string> host_path = ToHostPath(name); host_path.Ok()) {
    return directory && host_path.Value != "/" ? host_path.Value + '/' : host_path.Value;
  }
  // A file that is not there yet, in a directory that is.
  const size_t cut = name.find_last_of("\\:");
  const DosResult<std::string> dir = ToHostPath(name.substr(0, cut + 1));
  if (!dir.Ok()) return std::string(name);
  return (dir.Value == "/" ? "" : dir.Value) + '/' + std::string(name.substr(cut + 1));
}

// Walks the zero-terminated strings of the block that the current PSP names, up to the empty
// string that ends it. Without a PSP, only the drive table can be handed on.
std::vector<std::string> Dos::ChildEnvironment() {
  std::vector<std::string> environment;
  const uint16_t block = machine_.Memory.Word({Memory.CurrentPsp, psp::EnvironmentOffset});
  for (uint16_t offset = 0; Memory.CurrentPsp != 0 && machine_.Memory.Byte({block, offset}) != 0;) {
    std::string variable = machine_.Memory.Asciiz({block, offset}, 0x8000);
    offset += static_cast<uint16_t>(variable.size() + 1);
    const size_t equals = variable.find('=');
    const std::string name = variable.substr(0, equals);
    // The setting is added afresh below from the present drive table; an old copy would stand
    // beside it.
    if (name == "SONVEXA_DRIVES") continue;
    if (equals != std::string::npos && (name == "TMP" || name == "BNK" || name == "COMSPEC")) {
      std::string value = OutgoingPath(variable.substr(equals + 1));
      variable.resize(equals + 1);
      variable += value;
    } else if (equals != std::string::npos && name == "PATH") {
      std::string path;
      for (std::string_view rest = std::string_view(variable).substr(equals + 1); !rest.empty();) {
        const std::string_view dir = rest.substr(0, rest.find(';'));
        // The last directory has no semicolon behind it, so the step over it is held to what is
        // left.
        rest.remove_prefix(std::min(rest.size(), dir.size() + 1));
        // C:\A;;D:\B becomes two host paths joined by one colon. Empty parts are dropped, since an
        // empty entry in a host PATH means the current directory.
        if (!dir.empty()) path += (path.empty() ? "" : ":") + OutgoingPath(dir);
      }
      variable = "PATH=" + path;
    }
    environment.push_back(std::move(variable));
  }
  if (const std::string drives = drives_.Setting(); !drives.empty())
    environment.push_back("SONVEXA_DRIVES=" + drives);
  return environment;
}

DosError Dos::Execute(std::string_view program, std::string_view tail) {
  const DosResult<std::string> host_program = ToHostPath(program);
  if (!host_program.Ok()) return host_program.Error;

  host::ChildStart start{.Program = host_program.Value, .Environment = ChildEnvironment()};
  tail = tail.substr(0, psp::MostTailLength);
  // Words end at spaces only, and a run of spaces gives no empty arguments. Each word is
  // translated by itself, so quotes do not hold a path together.
  for (size_t at = 0; at < tail.size();) {
    const size_t word_end = std::min(tail.find(' ', at), tail.size());
    if (word_end > at) start.Arguments.push_back(OutgoingPath(tail.substr(at, word_end - at)));
    at = word_end + 1;
  }
  // When the current directory can't be resolved, the working directory is left unset and the
  // start still goes ahead.
  if (const DosResult<std::string> cwd =
          ToHostPath(std::string(1, DriveLetter(current_drive_)) + ':' + current_dirs_[current_drive_]);
      cwd.Ok()) {
    start.WorkingDirectory = cwd.Value;
  }
  for (uint16_t handle = 0; handle < 3; ++handle) start.StandardFiles[handle] = HostDescriptor(handle);

  const bool suite_child = IsSuiteProgram(host_program.Value);
  if (suite_child) {
    // The block must be filled before the child starts, as it is how the child learns of the
    // screen and drives.
    Shared->SetScreen(ScreenState::Capture(machine_.Memory));
    Shared->SetScreenShown(false);
    Shared->SetDrives(drives_);
    start.SharedMemory = SharedDescriptor;
  }
  if (BeforeChild) BeforeChild(suite_child);
  host::ChildEnd end;
  const int error = host::RunChild(start, end);
  // Runs after a failed start too, so that what BeforeChild handed over is taken back; that is why
  // the error is looked at only further down.
  if (AfterChild) AfterChild(suite_child);
  if (suite_child) {
    // Num Lock is the keyboard's, and the child may have switched it with F12.
    const uint8_t flags = machine_.Memory.Byte(bios_data::ShiftFlags);
    const bool num_lock = Bit(Shared->Screen().ShiftFlags, bios_data::NumLockBit);
    // Only the Num Lock bit is taken over; the other shift flags stay as this machine has them.
    machine_.Memory.SetByte(bios_data::ShiftFlags, WithBit(flags, bios_data::NumLockBit, num_lock));
    if (AfterSuiteChild) AfterSuiteChild();
  }
  if (error != 0) return StartError(error);
  // An exit with code 3 gives 0003h, and an end by a signal has 01h in the high byte. A failed
  // start returns before this and leaves the previous code standing.
  child_return_code_ = MakeWord(end.Signal != 0 ? 1 : 0, static_cast<uint8_t>(end.ExitCode));
  return DosError::None;
}

}  // namespace sonvexa
