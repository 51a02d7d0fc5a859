/*
 * Runs a small command line in the lower screen area until EXIT. RunMinishell shows the current
 * directory as a prompt, ReadLine gathers and echoes a line, and Execute gets it in capitals,
 * splits it at the first blank and picks the command by its place in a table. Commands that change
 * files start from an error code and print whatever is left in it, so a refused command and a
 * failed one are reported alike. The player's own needs come in through the hooks.
 */
#include "players/common/minishell.h"

#include <array>
#include <utility>

#include "fileutil/archive_walk.h"
#include "fileutil/drive_info.h"
#include "fileutil/key_state.h"
#include "platform/runtime/file_stream.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/text_file.h"
#include "toolbox/str_util.h"

namespace sonvexa {
namespace {

// A name's index plus 1 is its number in the command namespace below, so the two must change
// together. The empty name makes a bare Enter a command that does nothing, and HELP leaves it out.
constexpr std::array<std::string_view, 14> MinishellCommands{"CLS",    "DIR",  "CD",     "DEL",  "ERASE",
                                                             "INSIDE", "TYPE", "VOLUME", "COPY", "MOVE",
                                                             "REN",    "HELP", "",       "EXIT"};

namespace command {
constexpr int Cls = 1, Dir = 2, Cd = 3, Del = 4, Erase = 5, Inside = 6, Type = 7, Volume = 8, Copy = 9,
              Move = 10, Ren = 11, Help = 12, Empty = 13, Exit = 14, Unknown = 15;
}

constexpr size_t ParameterCapacity = 30;
constexpr uint8_t ShellAttr = 0x1E;
constexpr uint8_t PathNotFound = 3;
constexpr uint8_t Backspace = 8, Enter = 13;

}  // namespace

void Minishell::RunMinishell() {
  if (hooks_.Enter) hooks_.Enter();
  units_.Video.SetCursor(cursor_shape::Underline);
  Console& console = units_.Console;
  // Rows 10 to LastRow - 1 are the same rows that PlayerFrame::BlankPanel clears, so the header
  // above stays untouched by scrolling and CLS.
  console.SetWindow(3, 10, 78, frame_.LastRow - 1);
  console.TextAttribute = ShellAttr;
  console.Clear();
  WriteLine("Minishell (MNS) v1.06 - type HELP for the commands, EXIT to go back");
  WriteLine();
  for (;;) {
    console.Write(units_.DosUtil.GetCurrentDir() + ">");
    // Capitals are needed because the command names and the archive extensions are compared
    // exactly.
    if (!Execute(UpperCase(ReadLine()))) break;
  }
  // Leaves the text window on rows 3 to 7, where the header labels stand, so later console output
  // no longer lands in the shell's area.
  console.SetWindow(2, 3, 79, 7);
  units_.Video.SetCursor(cursor_shape::Hidden);
  if (hooks_.Leave) hooks_.Leave();
}

std::string Minishell::ReadLine() {
  Console& console = units_.Console;
  std::string line;
  for (;;) {
    const uint8_t c = console.ReadKey();
    if (c == 0) {
      console.ReadKey();  // an extended key's scan code: not for a command line
      continue;
    }
    if (c == Enter) break;
    if (c == Backspace) {
      if (!line.empty()) {
        line.pop_back();
        // Steps back, writes a blank over the character and steps back again. On an empty line
        // nothing is written, so the prompt cannot be rubbed out.
        console.Write("\b \b");
      }
      continue;
    }
    // Once the line is full, further characters are dropped without an echo, so the screen keeps
    // showing exactly what the line holds.
    if (line.size() < LineBufferCapacity) {
      line += static_cast<char>(c);
      console.Write(std::string(1, static_cast<char>(c)));
    }
  }
  console.Write("\r\n");
  return line;
}

void Minishell::WriteLine(std::string_view text) {
  units_.Console.Write(text);
  units_.Console.Write("\r\n");
}

bool Minishell::Execute(const std::string& line) {
  // "DEL A.TXT" splits into DEL and A.TXT. Without a blank, find gives npos and substr then takes
  // the whole line as the word.
  const size_t blank = line.find(' ');
  const std::string word = line.substr(0, blank);
  const std::string rest = blank == std::string::npos ? std::string() : line.substr(blank + 1);
  std::string parameter = rest.substr(0, ParameterCapacity);
  // A parameter longer than the shell keeps names other files: such a command must not act on it.
  bool parameter_cut = rest.size() > ParameterCapacity;
  int n = command::Unknown;
  for (size_t i = 0; i < MinishellCommands.size(); ++i) {
    if (word == MinishellCommands[i]) {
      n = static_cast<int>(i) + 1;
      break;
    }
  }
  // A colon in second place overrides the table search and makes the whole line the parameter of
  // CD, as in C:\MUSIC. The test for a cut is made again, because it now concerns the line and not
  // the part after the blank.
  if (line.size() >= 2 && line[1] == ':') {
    parameter = line.substr(0, ParameterCapacity);
    parameter_cut = line.size() > ParameterCapacity;
    n = command::Cd;
  }

  switch (n) {
    case command::Cls: units_.Console.Clear(); break;
    case command::Dir: Dir(parameter); break;
    case command::Cd:
      if (!parameter_cut) units_.DosUtil.ChangeDir(parameter);
      break;
    case command::Del:
    case command::Erase: {
      if (parameter.empty()) {
        WriteLine("missing parameter");
        break;
      }
      // Set beforehand so that a cut parameter, which skips the delete, is reported as Err #3 and
      // does not pass for success.
      uint8_t error = PathNotFound;
      if (!parameter_cut) units_.Files.DeleteOrdinaryFiles(parameter, error);
      if (error != 0) WriteLine("Err #" + IntToStr(error));
      break;
    }
    case command::Inside: {
      const std::string ext = ExtractExt(parameter);
      if (ext == ".ZIP") {
        ListArchive(parameter, ArchiveListKind::Zip);
      } else if (ext == ".LZH" || ext == ".LHA") {
        ListArchive(parameter, ArchiveListKind::Lzh);
      } else if (ext == ".PAK" || ext == ".ARC") {
        ListArchive(parameter, ArchiveListKind::Arc);
      }
      break;
    }
    case command::Type: Type(parameter); break;
    // The low byte is read as a signed number, so a step lies between -128 and 127: 5 stays 5,
    // while 200 (0xC8) becomes -56.
    case command::Volume: {
      const auto step =
          static_cast<int8_t>(LowByte(static_cast<uint16_t>(units_.Strings.StrToInt(parameter))));
      // Enter and Leave are tested before use but AdjustVolume is not, so each player must hand
      // one in; calling an empty std::function throws.
      WriteLine("New volume is: " + IntToStr(hooks_.AdjustVolume(step)));
      break;
    }
    case command::Copy:
    case command::Move:
    case command::Ren: TwoNames(n, parameter, parameter_cut); break;
    case command::Help:
      for (size_t i = 0; i < MinishellCommands.size(); ++i) {
        if (static_cast<int>(i) + 1 != command::Empty) WriteLine(MinishellCommands[i]);
      }
      break;
    case command::Empty: break;
    case command::Exit: return false;
    default: WriteLine("Unknown command"); break;
  }
  return true;
}

// Splits at the first blank: "OLD.TXT NEW.TXT" gives the two names, and any later blank stays in
// the destination. As with DEL, the error starts as PathNotFound, so a cut parameter is reported
// and no file is touched.
void Minishell::TwoNames(int n, std::string_view parameter, bool parameter_cut) {
  const size_t blank = parameter.find(' ');
  if (blank == std::string_view::npos) {
    WriteLine("too few parameters");
    return;
  }
  const std::string source(parameter.substr(0, std::min(blank, ParameterCapacity)));
  const std::string destination(parameter.substr(blank + 1, LineBufferCapacity));
  uint8_t error = PathNotFound;
  if (!parameter_cut) {
    if (n == command::Ren) {
      units_.Files.RenameFile(source, destination, error);
    } else {
      // MOVE and COPY are the same call and differ only in the last argument.
      units_.Files.CopyFiles(source, destination, error, n == command::Move ? 1 : 0);
    }
  }
  if (error != 0) WriteLine("Err #" + IntToStr(error));
}

void Minishell::Dir(std::string parameter) {
  Dos& dos = units_.Rt.Dos;
  if (parameter.empty()) parameter = Cut(units_.DosUtil.GetCurrentDir(), ParameterCapacity);
  // A directory or a drive is searched with *.* added, so C:\MUSIC becomes C:\MUSIC\*.*. Anything
  // else, such as *.AMF, is taken as the pattern itself.
  const bool whole_directory = units_.DosUtil.IsDirectory(parameter) || HasDrive(parameter);
  const std::string pattern = whole_directory ? AddBackslash(parameter) + "*.*" : parameter;
  const std::string expanded = ExpandPath(dos, pattern);
  // The expanded path begins with the drive letter even when the user typed none.
  const std::string drive = expanded.substr(0, 1);
  WriteLine();
  WriteLine("Volume in drive " + drive + " is " + VolumeLabel(dos, drive + ":\\"));
  WriteLine("Directory of " + parameter);
  WriteLine();

  // The search gives bare names, so the directory part is put back in front for the size, date and
  // time lookups.
  const std::string directory = ExtractDir(pattern);
  uint32_t total = 0;
  int count = 0;
  SearchRecord record;
  for (DosError error = dos.FindFirst(pattern, attr::Any, record); error == DosError::None;
       error = dos.FindNext(record)) {
    // attr::Any also matches the volume label, which is no file and must be neither listed nor
    // counted.
    if (!IsVolumeAttr(record.Attr)) {
      const std::string path = directory + record.Name;
      WriteLine(PadRight(record.Name, 15) + PadLeft(units_.Files.FileSizeText(path), 10) + "  " +
                units_.Files.FileDateText(path) + "  " + units_.Files.FileTimeText(path));
      ++count;
    }
    total += record.Size;
    if (!record.Next) break;
  }
  WriteLine();
  // Both unsigned: a folder of host files may hold more than 2 GB.
  WriteLine(std::to_string(total) + " bytes in " + IntToStr(count) + " file(s)");
  WriteLine(std::to_string(DriveFree(dos, expanded)) + " bytes free");
  WriteLine();
}

// Line by line, so that a file of any size lists without being held in memory.
void Minishell::Type(const std::string& name) {
  if (name.empty()) return;
  Runtime& rt = units_.Rt;
  TextFile file(rt);
  file.Assign(name);
  // A file that does not open writes nothing; once it is open, a read that fails is a run-time error.
  const bool checking = std::exchange(rt.IoChecking, false);
  file.Reset();
  // The result of Reset has to be fetched while checking is off; with checking on, a missing file
  // would end the program instead of just listing nothing.
  const bool opened = rt.IoResult() == 0;
  // Restored before the early return, so that neither way out leaves checking switched off.
  rt.IoChecking = checking;
  if (!opened) return;
  while (!file.Eof() && !KeyWaiting(rt.Machine)) WriteLine(file.ReadLine(LineBufferCapacity));
  file.Close();
}

void Minishell::ListArchive(std::string_view name, ArchiveListKind kind) {
  FileStream file(units_.Rt.Dos, name, FileMode::OpenRead);
  if (!file.Ok()) return;
  // The list kinds 11, 12 and 13 less 10 give the walk's kinds 1, 2 and 3. The two enums must keep
  // this distance.
  ArchiveWalk walk(file, static_cast<ArchiveKind>(static_cast<uint8_t>(kind) - 10), LineBufferCapacity);
  while (const std::optional<ArchiveMember> member = walk.Next()) {
    // An empty member saves nothing.
    const double ratio =
        member->UnpackedSize == 0 ? 0.0 : 100.0 - member->PackedSize * 100.0 / member->UnpackedSize;
    // The ratio is the share saved: 2500 packed bytes out of 10000 give 75, and a member that grew
    // in packing shows a negative figure.
    WriteLine(PadRight(member->Name, 14) + PadLeft(IntToStr(static_cast<int32_t>(member->PackedSize)), 7) +
              "  " + PadLeft(IntToStr(static_cast<int32_t>(member->UnpackedSize)), 7) + " " +
              PadLeft(RealToStr(ratio, 2, 2), 7) + "%  " + member->Method);
  }
}

}  // namespace sonvexa
