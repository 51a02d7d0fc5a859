// The multi-select file selector: a framed list of the current directory's subdirectories, of its files
// whose extension is among the caller's, and of the drives, with optional size, date and time columns,
// four buttons, the count of entries, the current directory and a help line. Space tags and untags files,
// Enter enters a directory or a drive, Esc cancels and F10 continues; the caller gets the full paths of
// the tagged files.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/dos/dos.h"
#include "textui/dialogs.h"
#include "textui/key_handlers.h"
#include "textui/list_scroll.h"
#include "textui/text_table.h"
#include "textui/video_output.h"
#include "textui/windows.h"
#include "toolbox/mouse_keys.h"

namespace sonvexa {

// Option bits of the selector's columns.
namespace selector_column {
constexpr uint8_t Size = 1;
constexpr uint8_t Date = 2;
constexpr uint8_t Time = 4;
}  // namespace selector_column

constexpr uint16_t DirListRows = 700;
constexpr uint8_t DirNameWidth = 12;

class FileSelector {
 public:
  // Fills the names of the current directory's entries and returns how many rows it filled.
  using Filler = std::function<void(std::string_view extensions, TextTable& names, uint16_t& count)>;

  FileSelector(Dos& dos, VideoOutput& video, Console& console, Windows& windows, KeyHandlers& handlers,
               MouseKeys& mouse_keys, Dialogs& dialogs);

  // Rows 1 to count of `paths` get the tagged files' paths, as many as it has rows; `last_key` is Esc or F10.
  void SelectFiles(TextTable& paths, uint16_t& count, std::string_view extensions, uint8_t x, uint8_t y,
                   const FrameChars& frame, bool shadow, uint8_t columns, KeyCode& last_key);
  // Directories (".." among them), the files whose extension occurs in `extensions`, then the drives.
  void FillDirList(std::string_view extensions, TextTable& names, uint16_t& count);

  Filler DirListFiller;
  uint8_t SelectorRows = 8;
  // When false, the selector goes back to the directory it started in.
  bool KeepSelectorDir = false;

 private:
  struct Run;

  void DrawSelectorPage(Run& run);
  void SelectorMouse(Run& run, KeyCode& last_key);
  std::string EntryLine(const Run& run, const std::string& name, bool tagged);

  // The few DOS utilities the selector needs.
  bool IsDirectory(std::string_view name);
  std::string CurrentDir();
  void ChangeDir(std::string_view path);
  int FloppyCount() const;

  Dos& dos_;
  VideoOutput& video_;
  Console& console_;
  Windows& windows_;
  KeyHandlers& handlers_;
  MouseKeys& mouse_keys_;
  Dialogs& dialogs_;
};

}  // namespace sonvexa
