/*
 * Moves the player settings between a PlayerConfig and SONVEX.CFG in the program's directory.
 * Reading takes the bytes into memory and hands them to the text parser, so a file that cannot be
 * opened or read changes no setting. Saving writes a second file beside the old one and swaps the
 * names only after the write succeeded.
 */
#include "settings/config_file.h"

#include <vector>

#include "platform/pc/byte_view.h"
#include "platform/runtime/file_stream.h"
#include "platform/runtime/runtime.h"
#include "toolbox/dos_util.h"

namespace sonvexa {
namespace {

// The new file is whole under this name before it takes the place of the old one.
constexpr std::string_view NewConfigFileName = "SONVEX.$$$";
// More than any file that the writer makes; the rest of a larger one is not read.
constexpr uint32_t MostConfigSize = 64 * 1024;

// A failed stream can carry 0 as its error; passed on as it is, that would look like success to
// the caller of SaveConfig.
uint16_t WriteError(const Stream& stream) {
  return stream.ErrorInfo() == Code(DosError::DiskFull) || stream.ErrorInfo() == 0 ? io_result::DiskWriteError
                                                                                   : stream.ErrorInfo();
}

}  // namespace

std::string ConfigPath(std::string_view program_dir) {
  return AddBackslash(program_dir) + std::string(ConfigFileName);
}

bool ReadConfigFile(Dos& dos, std::string_view program_dir, PlayerConfig& config, ConfigKeys keys) {
  FileStream file(dos, ConfigPath(program_dir), FileMode::OpenRead);
  if (!file.Ok()) return false;
  std::vector<uint8_t> bytes(std::min(file.Size(), MostConfigSize));
  file.Read(bytes);
  if (!file.Ok()) return false;
  return ReadConfigText(AsText(bytes), config, keys);
}

void LoadConfig(Dos& dos, std::string_view program_dir, PlayerConfig& config,
                std::span<const std::string_view> engine_device_names) {
  // The result is not needed: when nothing is read, the number still follows from the device name
  // already in `config`.
  ReadConfigFile(dos, program_dir, config, ConfigKeys::All);
  DeriveDeviceNumber(config, engine_device_names);
}

uint16_t SaveConfig(Dos& dos, std::string_view program_dir, const PlayerConfig& config) {
  const std::string path = ConfigPath(program_dir);
  const std::string new_path = AddBackslash(program_dir) + std::string(NewConfigFileName);
  {
    // The block ends the stream's life before the names are swapped below.
    FileStream file(dos, new_path, FileMode::Create);
    if (file.Status() == StreamStatus::InitError) return file.ErrorInfo();
    file.Write(AsBytes(ConfigText(config)));
    if (!file.Ok()) {
      const uint16_t error = WriteError(file);
      file.Close();
      dos.Erase(new_path);
      return error;
    }
  }
  // DOS does not rename onto an existing name, so the old file goes first. On a first save there
  // is none, hence FileNotFound is no failure.
  if (const DosError erased = dos.Erase(path); erased != DosError::None && erased != DosError::FileNotFound) {
    dos.Erase(new_path);
    return Code(erased);
  }
  return Code(dos.Rename(new_path, path));
}

}  // namespace sonvexa
