// A machine with a scripted terminal, drive D: on a temporary directory, the run time and the toolkit's
// layers on them, and reads of the screen's cells.
#pragma once

#include <gmock/gmock.h>

#include <string>

#include "fileutil/file_util.h"
#include "platform/pc/bios_data.h"
#include "platform/pc/keyboard_bios.h"
#include "platform/pc/mouse_driver.h"
#include "platform/pc/screen_output.h"
#include "platform/pc/video_bios.h"
#include "platform/runtime/console.h"
#include "platform/runtime/runtime.h"
#include "tests/support/dos_on_temp_dir.h"
#include "tests/support/fake_host.h"
#include "textui/dialogs.h"
#include "textui/key_handlers.h"
#include "textui/line_editor.h"
#include "textui/menus.h"
#include "textui/video_output.h"
#include "textui/windows.h"
#include "toolbox/dos_util.h"
#include "toolbox/dyn_array.h"
#include "toolbox/memory_unit.h"
#include "toolbox/mouse_keys.h"

namespace sonvexa::test {

class ScreenFixture : public testing::Test {
 protected:
  explicit ScreenFixture(bool mouse = false) : mouse_present_(terminal_.Mouse = mouse) {}

  // Characters of the absolute screen from column x, row y (from 1).
  std::string Text(int x, int y, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += static_cast<char>(machine_.Memory.Byte(Cell(x + i, y)));
    return text;
  }
  uint8_t AttrAt(int x, int y) { return machine_.Memory.Byte(Cell(x, y) + 1); }
  FarPtr Cell(int x, int y) { return FarPtr{0xB800, 0} + ((y - 1) * 80 + x - 1) * 2; }
  std::vector<uint8_t> Screen() {
    const std::span<const uint8_t> cells = std::as_const(machine_.Memory).Bytes({0xB800, 0}, 4000);
    return {cells.begin(), cells.end()};
  }
  // Fills the screen with a pattern of characters and attributes that no window draws.
  void Pattern() {
    for (int i = 0; i < 2000; ++i) {
      machine_.Memory.SetByte(FarPtr{0xB800, 0} + i * 2, static_cast<uint8_t>('a' + i % 26));
      machine_.Memory.SetByte(FarPtr{0xB800, 0} + i * 2 + 1, static_cast<uint8_t>(i % 251));
    }
  }

  // Keeps the screen as it is when the last queued event is about to be taken.
  void KeepScreenBeforeLastEvent() {
    const auto buffer_empty = [this] {
      return machine_.Memory.Word(bios_data::KeyBufferHead) == machine_.Memory.Word(bios_data::KeyBufferTail);
    };
    terminal_.Ready = buffer_empty;
    terminal_.OnPoll = [this, buffer_empty] {
      if (terminal_.Input.size() == 1 && buffer_empty()) {
        kept_ = Screen();
        kept_cursor_ = video_.CursorColumn() + 1;
      }
    };
  }
  std::string KeptText(int x, int y, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += static_cast<char>(kept_[((y - 1) * 80 + x - 1 + i) * 2]);
    return text;
  }
  uint8_t KeptAttr(int x, int y) { return kept_[((y - 1) * 80 + x - 1) * 2 + 1]; }

  // A one-column array of texts of this element size, with these rows from row 1 on.
  DynArray Texts(uint16_t rows, uint16_t elem_size, std::initializer_list<std::string_view> texts = {}) {
    DynArray a;
    arrays_.ArrayCreate(a, rows, 1, elem_size);
    EXPECT_FALSE(arrays_.ArrayError);
    uint16_t row = 0;
    for (const std::string_view text : texts) arrays_.ArrayPutStr(a, ++row, 1, text);
    return a;
  }
  std::string Row(DynArray a, uint16_t row) { return arrays_.ArrayGetStr(a, row, 1); }

  std::vector<uint8_t> kept_;
  int kept_cursor_ = 0;  // the cursor's column then, from 1

  FakeHost host_;
  FakeTerminal& terminal_ = host_.Terminal;
  bool mouse_present_;  // set on the terminal before the mouse driver asks it
  Machine machine_{host_.Clock};
  TempDir dir_;
  Dos dos_{machine_, DrivesWithD(dir_)};
  sonvexa::Host interfaces_ = host_.Interfaces();
  Runtime run_{interfaces_, machine_, dos_, {.ProgramPath = "C:\\SUITE\\LAUNCHER.EXE"}};
  VideoBios& video_ = run_.Devices.Video;
  ScreenOutput& screen_ = run_.Devices.Screen;
  MouseDriver& mouse_ = run_.Devices.Mouse;
  KeyboardBios& keyboard_ = run_.Devices.Keyboard;
  Console& console_ = run_.Devices.Text;
  MemoryUnit memory_{run_};
  DosUtil dos_util_{run_};
  MouseKeys keys_{machine_, console_, keyboard_};
  FileUtil files_{run_, dos_util_};
  DynArrays arrays_{memory_};
  VideoOutput output_{machine_, video_, console_};
  Windows windows_{output_, console_, keys_};
  KeyHandlers handlers_{windows_};
  Menus menus_{output_, console_, windows_, handlers_, keys_, arrays_};
  Dialogs dialogs_{output_, console_, windows_, handlers_, keys_, arrays_};
  LineEditor editor_{output_, console_, handlers_, keys_};
};

}  // namespace sonvexa::test
