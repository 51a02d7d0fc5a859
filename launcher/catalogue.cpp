// The module catalogue LZMODARC: a list of modules kept in LZH archives on diskettes. The browser finds
// the diskette, unpacks the chosen module and plays it.
#include "launcher/launcher.h"
#include "platform/archivers/member_name.h"
#include "platform/runtime/file_stream.h"
#include "toolbox/str_util.h"

namespace sonvexa {
namespace {

// Finds the catalogue file, reads it whole into a vector, lets the user browse it, then fetches
// the chosen module from its archive. Control runs straight down `ModuleCatalogue`: search, read,
// key loop, diskette prompt, archiver, player, clean-up, with an early return at the points where
// the user gives up or something is absent. `ReadEntry` and `Field` turn raw bytes into entries,
// and `PlainName` guards the archive name before it reaches a file lookup. The record size is the
// sum of the four field sizes in `ReadEntry`, 26 + 13 + 11 + 13, so they must change together.
constexpr uint32_t RecordSize = 63;

// 63 bytes: four texts, each a length byte and its characters.
struct CatalogueEntry {
  std::string RawTitle;  // as stored, up to 25 characters
  std::string FileName;
  std::string SizeText;
  std::string ArchiveName;

  // Drops trailing zero bytes and blanks, so a title made of padding alone comes out empty and the
  // list shows the file name instead.
  std::string Title() const {
    std::string title = RawTitle;
    while (!title.empty() && (title.back() == '\0' || title.back() == ' ')) title.pop_back();
    return title;
  }
};

// `size` counts the length byte too, so the text is held to `size - 1` characters: a length byte
// of 200 in a 13-byte field gives 12, and the read stays inside the field. The record must hold
// `offset + size` bytes.
std::string Field(std::span<const uint8_t> record, size_t offset, size_t size) {
  const size_t length = std::min<size_t>(record[offset], size - 1);
  return {reinterpret_cast<const char*>(record.data() + offset + 1), length};
}

// The fields lie end to end: each offset is the one before plus that field's size, and 50 + 13
// ends the record at 63.
CatalogueEntry ReadEntry(std::span<const uint8_t> record) {
  return {Field(record, 0, 26), Field(record, 26, 13), Field(record, 39, 11), Field(record, 50, 13)};
}

// A name from the catalogue is used only when it is a plain 8.3 name: no drive, directory, pattern,
// blank, option or control character.
bool PlainName(std::string_view name) {
  // Upper-casing first keeps a lower-case name from being refused for its case alone; any other
  // change that `PlainMemberName` makes to the name refuses it.
  std::string upper(name);
  for (char& c : upper) c = UpperChar(c);
  return !name.empty() && PlainMemberName(upper) == upper;
}

}  // namespace

void Launcher::ModuleCatalogue() {
  TextUi& ui = units_.Ui;
  // The catalogue is a data file: the first LZMODARC in the current directory, then along PATH.
  std::string found;
  // The leading semicolon yields an empty first entry, which stands for the current directory.
  // With PATH unset the text is just ";" and the loop still makes that one pass.
  const std::string search = ";" + rt_.GetEnv("PATH");
  for (std::string_view rest = search; found.empty() && !rest.empty();) {
    const std::string_view dir = rest.substr(0, rest.find(';'));
    // Removes the entry with its semicolon; the minimum covers the last entry, which has none
    // after it.
    rest.remove_prefix(std::min(rest.size(), dir.size() + 1));
    const std::string candidate = (dir.empty() ? "" : AddBackslash(dir)) + "LZMODARC";
    if (units_.Files.FileExists(candidate)) found = Cut(candidate, 79);
  }
  if (found.empty()) {
    ui.Frames.SetWindowColors(0x6F, 0x6F, 0x6F, 7);
    ui.Frames.SetButtonColors(0x1F, 0x10);
    units_.DosUtil.ForceEnglish = true;
    ui.Dialog.MessageBox(15, " Fatal Error ", units_.DosUtil.ErrorText(2) + ". Press <ESC>.", KeyEsc,
                         DoubleFrame, true);
    return;
  }

  std::vector<CatalogueEntry> entries;
  {
    FileStream file(rt_.Dos, found, FileMode::OpenRead);
    if (!file.Ok()) IoError(file.ErrorInfo() != 0 ? file.ErrorInfo() : io_result::DiskReadError);
    // Whole division leaves out a partial record at the end: 130 bytes give 2 records, and the
    // last 4 bytes are not read.
    const uint32_t count = file.Size() / RecordSize;
    std::vector<uint8_t> record(RecordSize);
    for (uint32_t n = 0; n < count; ++n) {
      file.Read(record);
      if (!file.Ok()) IoError(io_result::DiskReadError);
      entries.push_back(ReadEntry(record));
    }
  }
  // Signed, so that `top - 1` and `records - 17` can go below zero in the comparisons below
  // instead of wrapping.
  const auto records = static_cast<int32_t>(entries.size());
  // List lines start at screen row 3 and must stay inside the frame: 25 screen rows give 20 lines,
  // rows 3 to 22, with the frame's bottom on row 23.
  const auto rows = static_cast<uint8_t>(Layout.Rows - 5);

  ui.Frames.OpenColoredWindow(1, 2, 80, Layout.Rows - 2, "", DoubleFrame, 2, 3, 0x1E, 0x1E, 0x1E, 7, false);
  // Both the first record shown and the current one: the keys move the list under a fixed
  // highlight, and F10 and Enter act on `entries[top]`.
  int32_t top = 0;
  KeyCode key = 0;
  for (;;) {
    // Straight to video memory: a write into the window's last cell would scroll it.
    const uint8_t text = units_.Console.TextAttribute;
    for (uint8_t i = 1; i <= rows; ++i) {
      const auto row = static_cast<uint8_t>(i + 2);
      // Blanking the row first removes the rest of a longer old text and leaves rows past the last
      // record empty.
      ui.Video.FastWriteAttr(3, row, std::string(77, ' '), text);
      const int32_t n = top + i - 1;
      if (n >= records) continue;
      const CatalogueEntry& entry = entries[n];
      const std::string title = entry.Title();
      // Five blanks put a file name where a title's sixth character stands, the one that the
      // letter search compares.
      ui.Video.FastWriteAttr(3, row, IntToStrZ(n + 1, 5) + (title.empty() ? "     " + entry.FileName : title),
                             text);
      ui.Video.FastWriteAttr(36, row, entry.SizeText, text);
    }
    // 0x1E is split into 6, which is 14 without its intensity bit, and 1.
    ui.Video.SetAttrRun(11, 1, text & 0x0F & 7, text >> 4, 25, true);
    key = units_.Keys.ReadKeyCode();
    const uint8_t low = static_cast<uint8_t>(key & 0xFF);
    if (key == KeyEnter || key == KeyEsc || low == KeyEnter || low == KeyEsc) break;
    // An empty catalogue has no record to move to, to show or to search.
    if (records == 0) continue;
    switch (key) {
      case KeyUp: top = std::max(top - 1, 0); break;
      case KeyDown: top = std::min(top + 1, records - 1); break;
      case KeyPgUp: top = top > 16 ? top - 16 : 0; break;
      // Stops at the last record: with 40 records, 23 moves to 39, and 24 also ends at 39 rather
      // than 40.
      case KeyPgDn: top = top <= records - 17 ? top + 16 : records - 1; break;
      case KeyHome: top = 0; break;
      case KeyEnd: top = records - 1; break;
      case KeyF10: {
        const CatalogueEntry& entry = entries[top];
        ui.Frames.SaveColors();
        ui.Frames.SetWindowColors(0x70, 0x70, 0x70, 7);
        ui.Frames.SetButtonColors(0x3F, 0x10);
        OwnedArray lines(units_.Arrays, 5, 60);
        DynArrays& arrays = units_.Arrays;
        arrays.ArrayPutStr(lines.Array(), 2, 1, "Module File Name: " + entry.FileName);
        arrays.ArrayPutStr(lines.Array(), 3, 1, "File Size       : " + PadLeft(entry.SizeText, 12));
        arrays.ArrayPutStr(lines.Array(), 4, 1, "Archive Name    : " + entry.ArchiveName);
        // Only zero bytes go here, unlike in `Title`, so trailing blanks stay in the window
        // heading.
        std::string title = entry.RawTitle;
        while (!title.empty() && title.back() == '\0') title.pop_back();
        // The size check matters because `substr(4)` throws on a text shorter than 4 characters.
        ui.Frames.OpenKindWindow(20, 10, 40, 5, (title.size() > 4 ? title.substr(4) : "") + " ",
                                 DoubleHorizFrame, 2, 4, true);
        ui.Dialog.ShowTextWindow(lines.Array(), 5, KeyEnter);
        ui.Frames.CloseWindow();
        ui.Frames.RestoreColors();
        break;
      }
      default:
        if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z') || (key >= 'a' && key <= 'z')) {
          const char wanted = UpperChar(static_cast<char>(key));
          // Starts after the current record and wraps round, so pressing the same letter again
          // goes on to the next match. With 5 records and `top` at 3 the order is 4, 0, 1, 2.
          for (int32_t step = 1; step < records; ++step) {
            const int32_t n = (top + step) % records;
            const std::string& title = entries[n].RawTitle;
            if (title.size() >= 6 && UpperChar(title[5]) == wanted) {
              top = n;
              break;
            }
          }
        }
        break;
    }
  }
  ui.Frames.CloseWindow();
  // The test for no records must come before `entries[top]`, since Enter also leaves the loop on
  // an empty catalogue.
  if ((key & 0xFF) == KeyEsc || records == 0) return;

  const CatalogueEntry entry = entries[top];
  ui.Frames.SetWindowColors(0x71, 0x71, 0x7E, 7);
  ui.Frames.SetMenuColors(0, 0x4E, 0);
  ui.Frames.SetButtonColors(0x4F, 0x10);
  std::string prefix;
  // Looks in the current directory, then A:, then B:, and looks again after each OK. A name that
  // `PlainName` refuses is not looked up at all, so for it the prompt returns until the user
  // cancels.
  for (;;) {
    const bool usable = PlainName(entry.ArchiveName);
    if (usable && units_.Files.FileExists(entry.ArchiveName)) {
      prefix = "";
      break;
    }
    if (usable && units_.Files.FileExists("A:\\" + entry.ArchiveName)) {
      prefix = "A:\\";
      break;
    }
    if (usable && units_.Files.FileExists("B:\\" + entry.ArchiveName)) {
      prefix = "B:\\";
      break;
    }
    if (ui.Dialog.AskBox(13, "", "Insert a disk containing: " + entry.ArchiveName + " in any drive",
                         "  [OK]  ", " [Cancel] ", KeyEnter, KeyEsc, DoubleFrame, true) != 1) {
      return;
    }
  }
  // The archive goes to the archiver by its full name, so that no word of it reads as an option.
  const DosResult<std::string> archive = rt_.Dos.CanonicalName(prefix + entry.ArchiveName);
  const std::string plain = PlainMemberName(entry.FileName);
  const std::string target = TempDir + plain;
  // Leaving when the target exists protects a file already there twice over: from the archiver,
  // and from the erase below, which would otherwise remove a file not unpacked here.
  if (!archive.Ok() || units_.Files.FileExists(target)) return;
  RunArchiver(FindProgram("LHA.EXE", ProgramDir), "e " + archive.Value + " " + TempDir + " " + plain, plain,
              12);
  LaunchPlayer(target);
  // The unpacked copy is temporary and goes once `LaunchPlayer` has returned, as the player reads
  // the module from this path.
  rt_.Dos.Erase(target);
  ui.Video.SetCursor(cursor_shape::Hidden);
  DrawMenuBar();
}

}  // namespace sonvexa
