// A machine with a scripted terminal and the toolkit's layers on it, and reads of the screen's cells.
#pragma once

#include <gmock/gmock.h>

#include <string>

#include "platform/pc/bios_data.h"
#include "platform/pc/keyboard_bios.h"
#include "platform/pc/mouse_driver.h"
#include "platform/pc/screen_output.h"
#include "platform/pc/video_bios.h"
#include "platform/runtime/console.h"
#include "tests/support/fake_host.h"
#include "textui/dialogs.h"
#include "textui/key_handlers.h"
#include "textui/line_editor.h"
#include "textui/menus.h"
#include "textui/video_output.h"
#include "textui/windows.h"
#include "toolbox/mouse_keys.h"

namespace sonvexa::test {

class ScreenFixture : public testing::Test {
 protected:
  explicit ScreenFixture(bool mouse = false) : mouse_(machine_, mouse) { terminal_.Mouse = mouse; }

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

  std::vector<uint8_t> kept_;
  int kept_cursor_ = 0;  // the cursor's column then, from 1

  FakeHost host_;
  FakeTerminal& terminal_ = host_.Terminal;
  Machine machine_{host_.Clock};
  VideoBios video_{machine_};
  ScreenOutput screen_{machine_, video_, terminal_};
  MouseDriver mouse_;
  KeyboardBios keyboard_{machine_, terminal_, mouse_};
  Console console_{machine_, video_, screen_, keyboard_, terminal_};
  MouseKeys keys_{machine_, console_, keyboard_};
  VideoOutput output_{machine_, video_, console_};
  Windows windows_{output_, console_, keys_};
  KeyHandlers handlers_{windows_};
  Menus menus_{output_, console_, windows_, handlers_, keys_};
  Dialogs dialogs_{output_, console_, windows_, handlers_, keys_};
  LineEditor editor_{output_, console_, handlers_, keys_};
};

}  // namespace sonvexa::test
