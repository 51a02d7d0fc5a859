/*
 * Brings a program up on the host, runs it and returns its exit code. RunProgram first looks for a
 * shared block from a parent program, which decides where the drives come from and whether the
 * screen is handed back at the end; then it builds DOS, the sound system and the run time on one
 * machine. ReadStartup turns host paths into DOS names, so it runs only once DOS has its drives.
 * The run time is built last and so destroyed first, while the DOS and machine it refers to still
 * exist.
 */
#include "platform/runtime/program.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "platform/host/host_files.h"
#include "platform/host/host_process.h"
#include "platform/host/host_system.h"
#include "platform/host/real_host.h"
#include "platform/host/shared_memory.h"
#include "platform/runtime/sbdsp_device.h"
#include "platform/sound/sound_system.h"

namespace sonvexa {
namespace {

std::string ValueOf(const std::vector<std::string>& environment, std::string_view name) {
  for (const std::string& variable : environment) {
    // The '=' must follow the name at once, so that TMP does not find TMPDIR=/x. The length test
    // comes first because it keeps the index within the text.
    if (variable.size() > name.size() && variable.starts_with(name) && variable[name.size()] == '=') {
      return variable.substr(name.size() + 1);
    }
  }
  return {};
}

bool Exists(const std::string& host_path) {
  host::FileInfo info;
  return host::Stat(host_path, info) == 0 &&
         (info.Type == host::FileType::File || info.Type == host::FileType::Directory);
}

// PATH's directories, separated by ';' as DOS has them; those that DOS cannot name are left out.
std::string DosSearchPath(Dos& dos, std::string_view host_path) {
  std::string path;
  while (!host_path.empty()) {
    const size_t end = host_path.find(':');
    const std::string dir(host_path.substr(0, end));
    host_path = end == std::string_view::npos ? std::string_view() : host_path.substr(end + 1);
    if (dir.empty()) continue;
    // A search path may be long; its deep directories are left out rather than take drive letters.
    if (const std::string dos_dir = dos.FromHostPath(dir, false); !dos_dir.empty()) {
      path += (path.empty() ? "" : ";") + dos_dir;
    }
  }
  return path;
}

}  // namespace

StartupInfo ReadStartup(Dos& dos, const std::string& program_path, const std::vector<std::string>& arguments,
                        const std::vector<std::string>& environment, const std::string& working_directory) {
  // A working directory without a DOS name leaves the current drive and directory as they were.
  if (const std::string current = dos.FromHostPath(working_directory); !current.empty()) {
    dos.SetCurrentDrive(current[0] - 'A');
    dos.ChangeDirectory(current);
  }

  StartupInfo startup{.ProgramPath = dos.FromHostPath(program_path)};
  for (const std::string& argument : arguments) {
    std::string host_path = argument;
    // A relative argument is looked up from the working directory passed in, which need not be the
    // process's own.
    if (!argument.starts_with('/') && !argument.empty()) host_path.insert(0, working_directory + '/');
    const std::string dos_name = Exists(host_path) ? dos.FromHostPath(host_path) : std::string();
    // An argument that names nothing on the host, such as a switch or a file yet to be made, goes
    // through as typed.
    startup.Parameters.push_back(dos_name.empty() ? argument : dos_name);
  }

  bool has_tmp = false;
  for (const std::string& variable : environment) {
    const size_t equals = variable.find('=');
    const std::string name = variable.substr(0, equals);
    const std::string value = equals == std::string::npos ? std::string() : variable.substr(equals + 1);
    if (name == "TMP" || name == "BNK") {
      has_tmp = has_tmp || name == "TMP";
      if (const std::string dos_dir = dos.FromHostPath(value); !dos_dir.empty()) {
        startup.Environment.push_back(name);
        startup.Environment.back().append("=").append(dos_dir);
      }
    } else if (name == "PATH") {
      startup.Environment.push_back("PATH=" + DosSearchPath(dos, value));
    } else if (name != "COMSPEC") {
      // COMSPEC is held back here and added once at the end, where a missing one also gets a
      // value.
      startup.Environment.push_back(variable);
    }
  }
  if (!has_tmp) {
    // TMPDIR is the host's variable for this; /tmp serves when it is unset or empty.
    const std::string host_tmp = ValueOf(environment, "TMPDIR");
    if (const std::string dos_dir = dos.FromHostPath(host_tmp.empty() ? "/tmp" : host_tmp);
        !dos_dir.empty()) {
      startup.Environment.push_back("TMP=" + dos_dir);
    }
  }
  // The DOS shell is the user's own shell unless COMSPEC names another.
  std::string shell = ValueOf(environment, "COMSPEC");
  if (shell.empty()) shell = ValueOf(environment, "SHELL");
  if (shell.empty()) shell = "/bin/sh";
  if (const std::string dos_shell = dos.FromHostPath(shell); !dos_shell.empty()) {
    startup.Environment.push_back("COMSPEC=" + dos_shell);
  }
  return startup;
}

int RunProgram(int argc, char** argv, const Runtime::Body& body) {
  RealHost real_host;
  Host host = real_host.Interfaces();
  Machine machine(host.Clock);

  // The block that the program of the suite that started this one handed on; without one, a new block
  // for this program's own children.
  host::SharedMemory shared = host::SharedMemory::Inherit(SharedBlock::Size);
  std::optional<SharedBlock> block = shared.Valid() ? SharedBlock::Open(shared.Bytes()) : std::nullopt;
  // Noted now, because `block` is also filled just below for a program without a parent.
  const bool from_parent = block.has_value();
  if (from_parent) {
    host::HangUpWithParent();
  } else {
    shared = host::SharedMemory::Create(SharedBlock::Size);
    // When no shared memory can be had, `block` stays empty and the program runs without sharing.
    if (shared.Valid()) {
      std::array<uint8_t, SharedBlock::MixerRegisterCount> mixer_start{};
      MixerChip::SetStartValues(mixer_start);
      block = SharedBlock::Format(shared.Bytes(), mixer_start);
    }
  }

  std::string program_path = host::ProgramPath();
  if (program_path.empty() && argc > 0) program_path = argv[0];
  const std::vector<std::string> environment = host::Environment();
  DriveTable drives;
  if (from_parent) {
    // The parent's table, so that a drive letter means the same place in both programs.
    drives = block->Drives();
  } else if (const std::optional<std::string> error =
                 drives.AddFromSetting(ValueOf(environment, "SONVEXA_DRIVES"))) {
    std::fprintf(stderr, "%s\n", error->c_str());
    return 1;
  }
  Dos dos(machine, std::move(drives));
  dos.Country = CountryInfo::FromLocale(host::Locale());
  if (block) {
    dos.Shared = block;
    dos.SharedDescriptor = shared.Descriptor();
    // The suite's programs lie beside this one.
    dos.SuiteDirectory = host::RealPath(program_path.substr(0, program_path.find_last_of('/') + 1));
  }

  std::string card_error;
  const char* card_setting = std::getenv("SONVEXA_CARD");
  const std::optional<SoundCard> card = SoundCardFor(card_setting, card_error);
  if (!card) {
    std::fprintf(stderr, "%s\n", card_error.c_str());
    return 1;
  }
  // With a block, the mixer registers live in it, where a child of the suite can change them; the
  // callback below then tells the sound system. Without one it gets an empty span.
  SoundSystem sound(machine, host.Sound, *card, block ? block->MixerRegisters() : std::span<uint8_t>());
  dos.AfterSuiteChild = [&sound] { sound.MixerRegistersChanged(); };
  SbDspDevice sbdsp(machine.Memory, sound.Stream());
  dos.AddDevice("SBDSP$", sbdsp);

  // Leaves out the program's name; the min keeps the range valid when argc is 0.
  std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
  Runtime runtime(host, machine, dos,
                  ReadStartup(dos, program_path, arguments, environment, host::WorkingDirectory()));
  // The parent's screen must be in place before the body draws on it.
  if (from_parent) runtime.ContinueFromParent();
  // Run includes the exit procedures, so the screen handed back below also holds what they drew.
  const int exit_code = runtime.Run(body);
  // A child whose parent was killed gives the terminal back to the user's shell instead.
  if (from_parent && !host::ParentEnded()) runtime.HandBackToParent();
  return exit_code;
}

}  // namespace sonvexa
