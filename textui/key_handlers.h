// The table of hot-key handlers through which programs bind their global keys once. Every control of the
// toolkit that waits for keys offers it the keys that it does not use itself.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "textui/windows.h"
#include "toolbox/mouse_keys.h"

namespace sonvexa {

constexpr KeyCode HighestHandlerKey = 530;

class KeyHandlers {
 public:
  using Procedure = std::function<void()>;

  explicit KeyHandlers(Windows& windows) : windows_(windows) {}

  void SetKeyHandler(KeyCode key, Procedure proc);
  void DisableKeyHandler(KeyCode key);
  void EnableKeyHandler(KeyCode key);
  // Disables every entry; the procedures stay stored.
  void DisableAll();
  // True when the key has an enabled entry.
  bool Enabled(KeyCode key) const;
  // Runs the key's handler as a control does: with its own key disabled, `HandlerItem` set, and the colour
  // scheme and text attribute as they were afterwards, whatever it set.
  void CallKeyHandler(KeyCode key, uint8_t item);
  // Offers a key to the table: runs its handler when it has an enabled one. True when it ran.
  bool Offer(KeyCode key, uint8_t item);

  // The item under the bar, or the cursor cell of the line editor, while a handler runs.
  uint8_t HandlerItem = 0;
  // Called at every step of menus, lists, the file selector and the line editor with the bar's position.
  std::function<void(uint8_t)> BarHook = [](uint8_t) {};

 private:
  struct Entry {
    Procedure Proc;
    bool Enabled = false;
  };

  Windows& windows_;
  std::array<Entry, HighestHandlerKey + 1> entries_{};
};

}  // namespace sonvexa
