#include "textui/file_selector.h"

#include <algorithm>
#include <vector>

#include "platform/pc/bios_data.h"
#include "textui/menus.h"
#include "toolbox/str_util.h"

namespace sonvexa {
namespace {

constexpr uint8_t TagMark = 0xF9;
constexpr uint8_t ColumnLine = 0xB3;
constexpr uint8_t RowLine = 0xC4;
constexpr std::string_view HelpLine = "Space: Tag/Untag - Enter: Change Directory - F10: Continue";
constexpr size_t PathCapacity = 79;
constexpr std::array<std::string_view, 4> Buttons = {" Select ", " Cancel ", " Ch.Dir ", "Continue"};
constexpr std::array<KeyCode, 4> ButtonKeys = {' ', KeyEsc, KeyEnter, KeyF10};

// The window's extra width for the columns asked: set by the highest bit.
int ExtraWidth(uint8_t columns) {
  if ((columns & selector_column::Time) != 0) return 34;
  if ((columns & selector_column::Date) != 0) return 23;
  if ((columns & selector_column::Size) != 0) return 10;
  return 0;
}

bool HasDrive(std::string_view name) { return name.size() >= 2 && name[1] == ':'; }

std::string AddBackslash(std::string_view path) {
  std::string result(path);
  if (!result.empty() && result.back() != '\\') result += '\\';
  return result.substr(0, PathCapacity);
}

std::string Digits(int value, int width) { return IntToStrZ(value, static_cast<uint8_t>(width)); }

}  // namespace

struct FileSelector::Run {
  TextTable Names{DirListRows, DirNameWidth};
  std::vector<uint8_t> Tags = std::vector<uint8_t>(DirListRows + 1, 0);
  uint16_t Count = 0;
  ListScroll Scroll;
  int Extra = 0;
  uint8_t Columns = 0;
  std::string Extensions;

  std::string Current() const { return Names.Get(static_cast<uint16_t>(Scroll.Current())); }
  void ClearTags() { std::fill(Tags.begin(), Tags.end(), 0); }
};

FileSelector::FileSelector(Dos& dos, VideoOutput& video, Console& console, Windows& windows,
                           KeyHandlers& handlers, MouseKeys& mouse_keys, Dialogs& dialogs)
    : DirListFiller([this](std::string_view extensions, TextTable& names, uint16_t& count) {
        FillDirList(extensions, names, count);
      }),
      dos_(dos),
      video_(video),
      console_(console),
      windows_(windows),
      handlers_(handlers),
      mouse_keys_(mouse_keys),
      dialogs_(dialogs) {}

bool FileSelector::IsDirectory(std::string_view name) {
  const DosResult<uint8_t> attributes = dos_.Attributes(name);
  return attributes.Ok() && (attributes.Value & attr::Directory) != 0;
}

std::string FileSelector::CurrentDir() {
  const DosResult<std::string> directory = dos_.CurrentDirectory(dos_.CurrentDrive());
  const std::string drive = std::string(1, static_cast<char>('A' + dos_.CurrentDrive())) + ":";
  return Cut(drive + (directory.Ok() ? directory.Value : "\\"), PathCapacity);
}

void FileSelector::ChangeDir(std::string_view path) {
  path = path.substr(0, PathCapacity);
  // As the run time's change of directory: a drive letter changes the drive too; failures are dropped.
  if (HasDrive(path)) {
    const int drive = UpperChar(path[0]) - 'A';
    const int before = dos_.CurrentDrive();
    if (dos_.SetCurrentDrive(drive) != DosError::None) return;
    if (path.size() > 2 && dos_.ChangeDirectory(path) != DosError::None) dos_.SetCurrentDrive(before);
    return;
  }
  dos_.ChangeDirectory(path);
}

int FileSelector::FloppyCount() const {
  return Bits(dos_.OwnMachine().Memory.Word(bios_data::Equipment), 6, 2) + 1;
}

void FileSelector::FillDirList(std::string_view extensions, TextTable& names, uint16_t& count) {
  names.Clear();
  const std::string wanted = UpperCase(extensions);
  const bool every_file = wanted.find("*.*") != std::string::npos;

  // The drives come last but always find room: a long directory gives up its last names for them.
  constexpr int DriveLetters = 26;
  std::vector<std::string> drives;
  drives.reserve(DriveLetters);
  for (int drive = 0; drive < FloppyCount(); ++drive) {
    drives.push_back(std::string(1, static_cast<char>('A' + drive)) + ":");
  }
  for (char letter = 'C'; letter <= 'Z'; ++letter) {
    SearchRecord label;
    if (dos_.FindFirst(std::string(1, letter) + ":\\*.*", attr::VolumeLabel, label) !=
        DosError::PathNotFound) {
      drives.push_back(std::string(1, letter) + ":");
    }
  }
  const auto room = static_cast<uint16_t>(names.Rows() - std::min<size_t>(drives.size(), names.Rows()));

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
    names.Put(++count, record.Name);
  }
  for (const std::string& drive : drives) {
    if (count < names.Rows()) names.Put(++count, drive);
  }
}

std::string FileSelector::EntryLine(const Run& run, const std::string& name, bool tagged) {
  std::string line(1, tagged ? static_cast<char>(TagMark) : ' ');
  line += PadRight(name, 13);
  const bool drive = HasDrive(name), parent = name == "..";
  const bool directory = parent || IsDirectory(name);
  SearchRecord record;
  const bool found = !drive && dos_.FindFirst(name, attr::Any, record) == DosError::None;
  if ((run.Columns & selector_column::Size) != 0) {
    SearchRecord file;
    const bool is_file = !drive && !directory && dos_.FindFirst(name, attr::Archive, file) == DosError::None;
    line += drive || directory ? std::string(9, ' ')
                               : PadLeft(is_file ? IntToStr(static_cast<int32_t>(file.Size)) : "0", 9);
  }
  if ((run.Columns & selector_column::Date) != 0) {
    line += drive || parent
                ? std::string(13, ' ')
                : "   " + (found ? Digits(record.Time.Day(), 2) + "/" + Digits(record.Time.Month(), 2) + "/" +
                                       IntToStr(record.Time.Year())
                                 : std::string(10, ' '));
  }
  if ((run.Columns & selector_column::Time) != 0) {
    line += drive || parent
                ? std::string(11, ' ')
                : "   " + (found ? Digits(record.Time.Hour(), 2) + ":" + Digits(record.Time.Minute(), 2) +
                                       ":" + Digits(record.Time.Second(), 2)
                                 : std::string(8, ' '));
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
                          : EntryLine(run, run.Names.Get(static_cast<uint16_t>(entry)), run.Tags[entry] == 1);
    video_.WriteStrAttr(1, static_cast<uint8_t>(r), line, attr);
    video_.WriteCharRun(static_cast<uint8_t>(e + 16), static_cast<uint8_t>(r), 1, ColumnLine, attr);
  }
  const auto rows = static_cast<uint8_t>(run.Scroll.Height);
  if (rows >= 10)
    video_.WriteStrAttr(static_cast<uint8_t>(e + 18), 10, Digits(run.Count, 3) + " file(s)", attr);
  video_.WriteCharRun(1, static_cast<uint8_t>(rows + 1), static_cast<uint8_t>(e + 29), RowLine, attr);
  video_.WriteStrAttr(2, static_cast<uint8_t>(rows + 2),
                      PadRight(Cut(CurrentDir(), e + 28), static_cast<uint8_t>(e + 28)), attr);
  video_.WriteStrAttr(2, static_cast<uint8_t>(rows + 3), HelpLine, attr);
}

void FileSelector::SelectorMouse(Run& run, KeyCode& last_key) {
  if (console_.KeyPressed()) {
    last_key = mouse_keys_.ReadKeyCode();
    return;
  }
  if (mouse_keys_.MouseReleased(KeyRight)) {
    last_key = KeyEsc;
    return;
  }
  if (!mouse_keys_.MouseReleased(KeyLeft)) return;
  const int column = mouse_keys_.MouseX() / 8 + 1, row = mouse_keys_.MouseY() / 8 + 1;
  const ConsoleWindow& window = console_.Window();
  const int x = column - window.Left, y = row - window.Top;  // window-relative, from 1
  const int frame_right = window.Width() + 1, height = window.Height();
  if (x == frame_right && y == 1) last_key = KeyUp;
  if (x == frame_right && y == height) last_key = KeyDown;
  if (x == 0 && y == 0) last_key = KeyEsc;
  for (size_t i = 0; i < Buttons.size(); ++i) {
    if (y == static_cast<int>(1 + 2 * i) && WithinBounds(x, run.Extra + 18, run.Extra + 27))
      last_key = ButtonKeys[i];
  }
}

void FileSelector::SelectFiles(TextTable& paths, uint16_t& count, std::string_view extensions, uint8_t x,
                               uint8_t y, const FrameChars& frame, bool shadow, uint8_t columns,
                               KeyCode& last_key) {
  Run run;
  run.Scroll.Height = SelectorRows;
  run.Extra = ExtraWidth(columns);
  run.Columns = columns;
  run.Extensions = extensions == "*" ? "*.*" : std::string(extensions);
  const std::string start = CurrentDir();
  windows_.OpenKindWindow(x, y, static_cast<uint8_t>(x + 30 + run.Extra),
                          static_cast<uint8_t>(y + SelectorRows + 4), "", frame, 2, 5, shadow);
  console_.Clear();
  const auto refill = [&] {
    run.ClearTags();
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
    const std::string name = run.Current();
    const bool enterable =
        scroll.Current() <= run.Count && (name == ".." || HasDrive(name) || IsDirectory(name));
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
          ChangeDir(name);
          refill();
          console_.Clear();
          DrawSelectorPage(run);
        }
        break;
      case ' ':
        if (scroll.Current() > run.Count) break;
        if (!enterable) run.Tags[scroll.Current()] ^= 1;
        paint_bar(console_.TextAttribute);
        DrawSelectorPage(run);
        if (!enterable && scroll.Down()) DrawSelectorPage(run);
        break;
      default: handlers_.Offer(key, static_cast<uint8_t>(scroll.Current())); break;
    }
  }
  windows_.CloseWindow();
  const std::string directory = AddBackslash(CurrentDir());
  count = 0;
  for (uint16_t i = 1; i <= DirListRows; ++i) {
    if (run.Tags[i] != 1) continue;
    // Tagged files beyond the caller's rows are not returned.
    if (count < paths.Rows()) paths.Put(++count, directory + run.Names.Get(i));
  }
  if (!KeepSelectorDir) ChangeDir(start);
  windows_.MouseOff();
}

}  // namespace sonvexa
