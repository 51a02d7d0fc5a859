// VIRELLO on the machine: the units it starts, and the ports that the program body reaches through.
#include "fileutil/file_util.h"
#include "platform/pc/program_end.h"
#include "platform/runtime/console.h"
#include "platform/runtime/runtime.h"
#include "players/amfcli/virello.h"
#include "toolbox/dos_util.h"
#include "toolbox/mouse_keys.h"
#include "toolbox/sb_mixer.h"

namespace sonvexa {
namespace {

// 64 MB, checked before the buffer is allocated, so a huge file counts as unreadable instead of
// taking the memory.
constexpr uint32_t MostModuleSize = 64U << 20;

// Finds the size by seeking to the end, goes back to the start and reads everything in one call. A
// failed seek, a size over the limit or a short read leaves the result empty, and each of these
// still reaches the Close below.
std::optional<std::vector<uint8_t>> ReadWholeFile(Dos& dos, std::string_view name) {
  const DosResult<uint16_t> opened = dos.Open(name, OpenAccess::Read);
  if (!opened.Ok()) return std::nullopt;
  const uint16_t handle = opened.Value;
  std::optional<std::vector<uint8_t>> bytes;
  const DosResult<uint32_t> size = dos.Seek(handle, 0, SeekOrigin::End);
  if (size.Ok() && size.Value <= MostModuleSize && dos.Seek(handle, 0, SeekOrigin::Start).Ok()) {
    std::vector<uint8_t> file(size.Value);
    const DosResult<size_t> read = dos.Read(handle, file);
    if (read.Ok() && read.Value == file.size()) bytes = std::move(file);
  }
  dos.Close(handle);
  return bytes;
}

}  // namespace

void VirelloProgram(Runtime& runtime) {
  ConsoleDevices devices(runtime.Machine, runtime.Host.Terminal);
  Console& console = devices.Text;
  DosUtil dos_util(runtime);
  FileUtil file_util(runtime, dos_util);
  MouseKeys keys(runtime.Machine, console, devices.Keyboard);
  keys.MouseEnabled = false;  // a console program
  SbMixer mixer(runtime.Machine);
  kit::SoundKit kit(runtime);

  // The lambdas hold references to the locals above, so the ports may be used only while this
  // function runs.
  VirelloPorts ports{
      .Write = [&](std::string_view text) { console.Write(text); },
      .ReadKeyCode = [&] { return keys.ReadKeyCode(); },
      .FileExists = [&](std::string_view name) { return file_util.FileExists(name); },
      .ReadFile = [&](std::string_view name) { return ReadWholeFile(runtime.Dos, name); },
      .StereoOn =
          [&](uint16_t port) {
            mixer.Init(1, port);
            mixer.Set(sb_mixer::StereoOutput, 1);
          },
  };
  std::vector<std::string> arguments;
  // Counts from 1, as parameter 0 is the program's own path.
  for (int i = 1; i <= runtime.ParamCount(); ++i) arguments.push_back(runtime.ParamStr(i));
  const VirelloEnd end = RunVirello(arguments, kit, ports);
  // The list must be emptied before Halt, or a fatal end would still run the exit routines.
  if (end.Fatal) runtime.Exits.Clear();
  Halt(end.ExitCode);
}

}  // namespace sonvexa
