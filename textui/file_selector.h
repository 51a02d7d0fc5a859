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

#include "fileutil/file_util.h"
#include "platform/dos/dos.h"
#include "textui/dialogs.h"
#include "textui/key_handlers.h"
#include "textui/list_scroll.h"
#include "textui/video_output.h"
#include "textui/windows.h"
#include "toolbox/dos_util.h"
#include "toolbox/dyn_array.h"
#include "toolbox/mouse_keys.h"

namespace sonvexa {

// Option bits of the selector's columns.
namespace selector_column {
constexpr uint8_t Size = 1;
constexpr uint8_t Date = 2;
constexpr uint8_t Time = 4;
}  // namespace selector_column

// The list of entries: 700 rows of 12-character names (8.3 names, or a drive letter and a colon), and
// beside it 700 one-byte tags.
constexpr uint16_t DirListRows = 700;
constexpr uint8_t DirNameWidth = 12;

class FileSelector {
 public:
  // Fills the names of the current directory's entries into a one-column array of texts and returns how
  // many rows it filled.
  using Filler = std::function<void(std::string_view extensions, DynArray& names, uint16_t& count)>;

  FileSelector(Dos& dos, DosUtil& dos_util, FileUtil& files, DynArrays& arrays, VideoOutput& video,
               Console& console, Windows& windows, KeyHandlers& handlers, MouseKeys& mouse_keys,
               Dialogs& dialogs);

  // Rows 1 to count of `paths`, a one-column array of texts, get the tagged files' paths, cut to its
  // element size and as many as it has rows; `last_key` is Esc or F10. Without room for its lists the
  // selector returns at once, as if left with Esc.
  void SelectFiles(DynArray& paths, uint16_t& count, std::string_view extensions, uint8_t x, uint8_t y,
                   const FrameChars& frame, bool shadow, uint8_t columns, KeyCode& last_key);
  // Directories (".." among them), the files whose extension occurs in `extensions`, then the drives.
  void FillDirList(std::string_view extensions, DynArray& names, uint16_t& count);

  Filler DirListFiller;
  uint8_t SelectorRows = 8;
  // When false, the selector goes back to the directory it started in.
  bool KeepSelectorDir = false;

 private:
  struct Run;

  void DrawSelectorPage(Run& run);
  void SelectorMouse(Run& run, KeyCode& last_key);
  std::string EntryLine(const Run& run, const std::string& name, bool tagged);
  void ClearTags(Run& run);

  Dos& dos_;
  DosUtil& dos_util_;
  FileUtil& files_;
  DynArrays& arrays_;
  VideoOutput& video_;
  Console& console_;
  Windows& windows_;
  KeyHandlers& handlers_;
  MouseKeys& mouse_keys_;
  Dialogs& dialogs_;
};

}  // namespace sonvexa
