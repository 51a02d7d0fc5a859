// Playing a module out of an archive: the member list, the choice, and the archiver that unpacks the
// chosen member into the temporary directory under its plain name.
#include <filesystem>
#include <utility>

#include "launcher/launcher.h"
#include "platform/archivers/member_name.h"
#include "platform/runtime/file_stream.h"
#include "toolbox/str_util.h"

namespace sonvexa {
namespace {

constexpr uint8_t MemberEntryWidth = 40;

std::string MemberEntry(const ArchiveMember& member) {
  return PadRight(member.Name.substr(0, 13), 13) + " \xB3 " +
         PadLeft(IntToStr(static_cast<int32_t>(member.UnpackedSize)), 7);
}

}  // namespace

std::string Launcher::FindProgram(std::string_view name, std::string_view fallback_dir) {
  std::vector<std::string> dirs = {""};
  const std::string search = rt_.GetEnv("PATH");
  for (std::string_view rest = search; !rest.empty();) {
    const std::string_view dir = rest.substr(0, rest.find(';'));
    rest.remove_prefix(std::min(rest.size(), dir.size() + 1));
    if (!dir.empty()) dirs.push_back(AddBackslash(dir));
  }
  if (!fallback_dir.empty()) dirs.emplace_back(fallback_dir);
  for (const std::string& dir : dirs) {
    std::string candidate = dir + std::string(name);
    if (!units_.Files.FileExists(candidate)) continue;
    // A DOS program of that name lying among the music is no program here.
    const DosResult<std::string> host_path = rt_.Dos.ToHostPath(candidate);
    std::error_code error;
    const auto perms = host_path.Ok() ? std::filesystem::status(host_path.Value, error).permissions()
                                      : std::filesystem::perms::none;
    if ((perms & (std::filesystem::perms::owner_exec | std::filesystem::perms::group_exec |
                  std::filesystem::perms::others_exec)) != std::filesystem::perms::none) {
      return candidate;
    }
  }
  return {};
}

void Launcher::RunArchiver(const std::string& program, const std::string& tail,
                           const std::string& member_name, uint8_t window_row) {
  TextUi& ui = units_.Ui;
  ui.Frames.OpenColoredWindow(24, window_row, 52, window_row + 2, "", DoubleFrame, 2, 3, 0x5F, 0x5F, 0x5F, 7,
                              true);
  ui.Video.WriteAt(2, 1, "Unpacking " + ExtractNameExt(member_name) + "...");
  const uint16_t saved_out = units_.Files.DosDupHandle(Dos::StdOut);
  const uint16_t saved_err = units_.Files.DosDupHandle(Dos::StdErr);
  if (const DosResult<uint16_t> nul = rt_.Dos.Open("NUL", OpenAccess::Write); nul.Ok()) {
    units_.Files.DosForceDupHandle(nul.Value, Dos::StdOut);
    units_.Files.DosForceDupHandle(nul.Value, Dos::StdErr);
    rt_.Dos.Close(nul.Value);
  }
  // The archiver writes nothing to see: the launcher's screen stays up while it runs.
  const auto before = std::exchange(rt_.Dos.BeforeChild, nullptr);
  const auto after = std::exchange(rt_.Dos.AfterChild, nullptr);
  rt_.SwapVectors();
  if (!program.empty()) rt_.Dos.Execute(program, tail);
  rt_.SwapVectors();
  rt_.Dos.BeforeChild = before;
  rt_.Dos.AfterChild = after;
  units_.Files.DosForceDupHandle(saved_out, Dos::StdOut);
  units_.Files.DosForceDupHandle(saved_err, Dos::StdErr);
  units_.Files.DosCloseHandle(saved_out);
  units_.Files.DosCloseHandle(saved_err);
  ui.Frames.CloseWindow();
}

std::string Launcher::ExtractArchiveMember(const std::string& archive, ArchiveKind kind) {
  std::vector<ArchiveMember> members;
  {
    FileStream file(rt_.Dos, archive, FileMode::OpenRead);
    if (!file.Ok()) return {};
    ArchiveWalk walk(file, kind);
    while (std::optional<ArchiveMember> member = walk.Next()) members.push_back(std::move(*member));
  }
  TextUi& ui = units_.Ui;
  // Alt-S is off while the list is up, and comes back only if it was on: inside a menu it stays off,
  // so that no menu opens from within another.
  const bool setup_key = ui.Keys.Enabled(KeyAltS);
  ui.Keys.DisableKeyHandler(KeyAltS);
  OwnedArray entries(units_.Arrays, static_cast<uint16_t>(members.size() + 1), MemberEntryWidth);
  for (size_t n = 0; n < members.size(); ++n)
    units_.Arrays.ArrayPutStr(entries.Array(), static_cast<uint16_t>(n + 1), 1, MemberEntry(members[n]));
  ui.Frames.SetWindowColors(0x30, 0x30, 0x30, 7);
  ui.Frames.SetMenuColors(0x0F, 0x30, 0);
  KeyCode last_key = 0;
  const std::string chosen =
      ui.Dialog.ListBox(entries.Array(), 45, 6, 25, 12, static_cast<uint16_t>(members.size()),
                        " " + ExtractNameExt(archive) + " ", DoubleFrame, true, last_key);
  if (setup_key) ui.Keys.EnableKeyHandler(KeyAltS);
  if (last_key == KeyEsc || members.empty()) return {};
  const auto picked = std::ranges::find_if(
      members, [&](const ArchiveMember& member) { return MemberEntry(member) == chosen; });
  if (picked == members.end()) return {};

  // The member lands under a plain name of its own, never over a file that is there: with TMP unset
  // that would be a file of the user's music folder.
  const std::string plain = PlainMemberName(picked->Name);
  std::string target = TempDir + plain;
  if (units_.Files.FileExists(target)) return {};
  switch (kind) {
    case ArchiveKind::Zip:
      RunArchiver(FindProgram("PKUNZIP.EXE", ProgramDir), "/o " + archive + " " + TempDir + " " + plain,
                  plain, 14);
      break;
    case ArchiveKind::Lzh:
      RunArchiver(FindProgram("LHA.EXE", ProgramDir), "e " + archive + " " + TempDir + " " + plain, plain,
                  14);
      break;
    case ArchiveKind::Arc:
      RunArchiver(FindProgram("PAK.EXE", ProgramDir), "e /WA " + archive + " " + TempDir + plain, plain, 14);
      break;
  }
  return target;
}

}  // namespace sonvexa
