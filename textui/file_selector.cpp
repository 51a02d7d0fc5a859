#include "textui/file_selector.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "textui/menus.h"
#include "toolbox/str_util.h"

namespace sonvexa {
namespace {

constexpr uint8_t TagMark = 0xF9;
constexpr uint8_t ColumnLine = 0xB3;
constexpr uint8_t RowLine = 0xC4;
constexpr std::string_view HelpLine = "Space: Tag/Untag - Enter: Change Directory - F10: Continue";
constexpr std::array<std::string_view, 4> Buttons = {" Select ", " Cancel ", " Ch.Dir ", "Continue"};
constexpr std::array<KeyCode, 4> ButtonKeys = {' ', KeyEsc, KeyEnter, KeyF10};
constexpr uint8_t Tagged = 1;

// The window's extra width for the columns asked: set by the highest bit.
int ExtraWidth(uint8_t columns) {
  if ((columns & selector_column::Time) != 0) return 34;
  if ((columns & selector_column::Date) != 0) return 23;
  if ((columns & selector_column::Size) != 0) return 10;
  return 0;
}

std::string Digits(int value, int width) { return IntToStrZ(value, static_cast<uint8_t>(width)); }

}  // namespace

struct FileSelector::Run {
  DynArray Names;
  DynArray Tags;
  uint16_t Count = 0;
  ListScroll Scroll;
  int Extra = 0;
  uint8_t Columns = 0;
  std::string Extensions;
};

FileSelector::FileSelector(Dos& dos, DosUtil& dos_util, FileUtil& files, DynArrays& arrays,
                           VideoOutput& video, Console& console, Windows& windows, KeyHandlers& handlers,
                           MouseKeys& mouse_keys, Dialogs& dialogs)
    : DirListFiller([this](std::string_view extensions, DynArray& names, uint16_t& count) {
        FillDirList(extensions, names, count);
      }),
      dos_(dos),
      dos_util_(dos_util),
      files_(files),
      arrays_(arrays),
      video_(video),
      console_(console),
      windows_(windows),
      handlers_(handlers),
      mouse_keys_(mouse_keys),
      dialogs_(dialogs) {}

void FileSelector::FillDirList(std::string_view extensions, DynArray& names, uint16_t& count) {
  const uint16_t rows = arrays_.ArrayRows(names);
  for (uint16_t row = 1; row <= rows; ++row) arrays_.ArrayPutStr(names, row, 1, "");
  const std::string wanted = UpperCase(extensions);
  const bool every_file = wanted.find("*.*") != std::string::npos;

  // The drives come last but always find room: a long directory gives up its last names for them.
  constexpr int DriveLetters = 26;
  std::vector<std::string> drives;
  drives.reserve(DriveLetters);
  for (int drive = 0; drive < dos_util_.FloppyCount(); ++drive) {
    drives.push_back(std::string(1, static_cast<char>('A' + drive)) + ":");
  }
  for (char letter = 'C'; letter <= 'Z'; ++letter) {
    SearchRecord label;
    if (dos_.FindFirst(std::string(1, letter) + ":\\*.*", attr::VolumeLabel, label) !=
        DosError::PathNotFound) {
      drives.push_back(std::string(1, letter) + ":");
    }
  }
  const auto room = static_cast<uint16_t>(rows - std::min<size_t>(drives.size(), rows));

  count = 0;
  SearchRecord record;
  for (DosError error = dos_.FindFirst("*.*", attr::Any, record); error == DosError::None && count < room;
       error = dos_.FindNext(record)) {
    if (record.Name == "." || (record.Attr & attr::VolumeLabel) != 0) continue;
    if ((record.Attr & attr::Directory) == 0) {
      const size_t dot = record.Name.find('.');
      const std::string extension = dot == std::string::npos ? "" : record.Name.substr(dot + 1);
      if (!every_file && wanted.find(extension) == std::string::npos) continue;
    }
    arrays_.ArrayPutStr(names, ++count, 1, record.Name);
  }
  for (const std::string& drive : drives) {
    if (count < rows) arrays_.ArrayPutStr(names, ++count, 1, drive);
  }
}

void FileSelector::ClearTags(Run& run) {
  for (uint16_t row = 1; row <= DirListRows; ++row) arrays_.ArrayPut(run.Tags, row, 1, 0);
}

std::string FileSelector::EntryLine(const Run& run, const std::string& name, bool tagged) {
  std::string line(1, tagged ? static_cast<char>(TagMark) : ' ');
  line += PadRight(name, 13);
  const bool drive = HasDrive(name), parent = name == "..";
  if ((run.Columns & selector_column::Size) != 0) {
    // ".." counts as a directory here as it does for Enter, whatever its attributes read.
    line += drive || parent || dos_util_.IsDirectory(name)
                ? std::string(9, ' ')
                : PadLeft(std::to_string(files_.FileSizeOf(name)), 9);
  }
  // A name that is gone since the list was read keeps its columns blank.
  if ((run.Columns & selector_column::Date) != 0) {
    line += drive || parent ? std::string(13, ' ') : "   " + PadRight(files_.FileDateText(name), 10);
  }
  if ((run.Columns & selector_column::Time) != 0) {
    line += drive || parent ? std::string(11, ' ') : "   " + PadRight(files_.FileTimeText(name), 8);
  }
  return line;
}

void FileSelector::DrawSelectorPage(Run& run) {
  const int e = run.Extra;
  const uint8_t attr = console_.TextAttribute;
  for (size_t i = 0; i < Buttons.size(); ++i) {
    dialogs_.DrawButton(static_cast<uint8_t>(e + 18), static_cast<uint8_t>(1 + 2 * i), Buttons[i]);
  }
  for (int r = 1; r <= run.Scroll.Height; ++r) {
    const int entry = run.Scroll.Top + r - 1;
    const std::string line =
        entry > run.Count ? std::string(e + 15, ' ')
                          : EntryLine(run, arrays_.ArrayGetStr(run.Names, static_cast<uint16_t>(entry), 1),
                                      arrays_.ArrayGet(run.Tags, static_cast<uint16_t>(entry), 1) == Tagged);
    video_.WriteStrAttr(1, static_cast<uint8_t>(r), line, attr);
    video_.WriteCharRun(static_cast<uint8_t>(e + 16), static_cast<uint8_t>(r), 1, ColumnLine, attr);
  }
  const auto rows = static_cast<uint8_t>(run.Scroll.Height);
  if (rows >= 10)
    video_.WriteStrAttr(static_cast<uint8_t>(e + 18), 10, Digits(run.Count, 3) + " file(s)", attr);
  video_.WriteCharRun(1, static_cast<uint8_t>(rows + 1), static_cast<uint8_t>(e + 29), RowLine, attr);
  video_.WriteStrAttr(2, static_cast<uint8_t>(rows + 2),
                      PadRight(Cut(dos_util_.GetCurrentDir(), e + 28), static_cast<uint8_t>(e + 28)), attr);
  video_.WriteStrAttr(2, static_cast<uint8_t>(rows + 3), HelpLine, attr);
}

void FileSelector::SelectorMouse(Run& run, KeyCode& last_key) {
  const std::optional<ScreenCell> click = PollListInput(console_, mouse_keys_, last_key);
  if (!click) return;
  const ConsoleWindow& window = console_.Window();
  const int x = click->Column - window.Left, y = click->Row - window.Top;  // window-relative, from 1
  const int frame_right = window.Width() + 1, height = window.Height();
  if (x == frame_right && y == 1) last_key = KeyUp;
  if (x == frame_right && y == height) last_key = KeyDown;
  if (x == 0 && y == 0) last_key = KeyEsc;
  for (size_t i = 0; i < Buttons.size(); ++i) {
    if (y == static_cast<int>(1 + 2 * i) && WithinBounds(x, run.Extra + 18, run.Extra + 27))
      last_key = ButtonKeys[i];
  }
}

void FileSelector::SelectFiles(DynArray& paths, uint16_t& count, std::string_view extensions, uint8_t x,
                               uint8_t y, const FrameChars& frame, bool shadow, uint8_t columns,
                               KeyCode& last_key) {
  Run run;
  run.Scroll.Height = SelectorRows;
  run.Extra = ExtraWidth(columns);
  run.Columns = columns;
  run.Extensions = extensions == "*" ? "*.*" : std::string(extensions);
  const std::string start = dos_util_.GetCurrentDir();
  windows_.OpenKindWindow(x, y, static_cast<uint8_t>(x + 30 + run.Extra),
                          static_cast<uint8_t>(y + SelectorRows + 4), "", frame, 2, 5, shadow);
  console_.Clear();
  count = 0;
  last_key = KeyEsc;
  arrays_.ArrayCreate(run.Names, DirListRows, 1, DirNameWidth);
  if (arrays_.ArrayError) {
    windows_.CloseWindow();
    return;
  }
  arrays_.ArrayCreate(run.Tags, DirListRows, 1, 1);
  if (arrays_.ArrayError) {
    arrays_.ArrayFree(run.Names);
    windows_.CloseWindow();
    return;
  }
  const auto refill = [&] {
    ClearTags(run);
    DirListFiller(run.Extensions, run.Names, run.Count);
    run.Scroll.Count = run.Count;
    run.Scroll.Top = 1;
    run.Scroll.Bar = 1;
  };
  refill();
  DrawSelectorPage(run);
  windows_.MouseOn();
  ListScroll& scroll = run.Scroll;
  const auto paint_bar = [&](uint8_t attr) {
    video_.SetAttrRun(1, static_cast<uint8_t>(scroll.Bar), HighNibble(attr), LowNibble(attr),
                      static_cast<uint8_t>(run.Extra + 14), true);
  };
  for (;;) {
    last_key = 0;
    handlers_.BarHook(static_cast<uint8_t>(scroll.Bar));
    paint_bar(windows_.Colors.MenuBar);
    if (mouse_keys_.MousePresent()) {
      SelectorMouse(run, last_key);
    } else {
      last_key = mouse_keys_.ReadKeyCode();
    }
    const KeyCode key = last_key;
    if (key == KeyEsc || key == KeyF10) break;
    const auto current = static_cast<uint16_t>(scroll.Current());
    const bool listed = current <= run.Count;
    const std::string name = listed ? arrays_.ArrayGetStr(run.Names, current, 1) : "";
    const bool enterable = listed && (name == ".." || HasDrive(name) || dos_util_.IsDirectory(name));
    switch (key) {
      case KeyUp:
      case KeyDown:
      case KeyPgUp:
      case KeyPgDn:
      case KeyHome:
      case KeyEnd:
      case KeyCtrlHome:
      case KeyCtrlEnd: {
        paint_bar(console_.TextAttribute);
        bool redraw = false;
        if (key == KeyUp) redraw = scroll.Up();
        if (key == KeyDown) redraw = scroll.Down();
        if (key == KeyPgUp) redraw = scroll.PageUp();
        if (key == KeyPgDn) redraw = scroll.PageDown();
        if (key == KeyHome) redraw = scroll.Home();
        if (key == KeyEnd) redraw = scroll.End();
        if (key == KeyCtrlHome) scroll.PageStart();
        if (key == KeyCtrlEnd) scroll.PageEnd();
        if (redraw) DrawSelectorPage(run);
        break;
      }
      case KeyEnter:
        if (enterable) {
          dos_util_.ChangeDir(name);
          refill();
          console_.Clear();
          DrawSelectorPage(run);
        }
        break;
      case ' ':
        if (!listed) break;
        if (!enterable)
          arrays_.ArrayPut(run.Tags, current, 1, arrays_.ArrayGet(run.Tags, current, 1) ^ Tagged);
        paint_bar(console_.TextAttribute);
        DrawSelectorPage(run);
        if (!enterable && scroll.Down()) DrawSelectorPage(run);
        break;
      default: handlers_.Offer(key, static_cast<uint8_t>(current)); break;
    }
  }
  windows_.CloseWindow();
  const std::string directory = AddBackslash(dos_util_.GetCurrentDir());
  const uint16_t room = arrays_.ArrayRows(paths);
  for (uint16_t i = 1; i <= DirListRows; ++i) {
    if (arrays_.ArrayGet(run.Tags, i, 1) != Tagged) continue;
    // Tagged files beyond the caller's rows are not returned.
    if (count < room)
      arrays_.ArrayPutStr(paths, ++count, 1, directory + arrays_.ArrayGetStr(run.Names, i, 1));
  }
  arrays_.ArrayFree(run.Tags);
  arrays_.ArrayFree(run.Names);
  if (!KeepSelectorDir) dos_util_.ChangeDir(start);
  windows_.MouseOff();
}

}  // namespace sonvexa
