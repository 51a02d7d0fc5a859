#include "textui/key_handlers.h"

#include <utility>

namespace sonvexa {

void KeyHandlers::SetKeyHandler(KeyCode key, Procedure proc) {
  if (key < 1 || key > HighestHandlerKey) return;
  entries_[key] = {.Proc = std::move(proc), .Enabled = true};
}

void KeyHandlers::DisableKeyHandler(KeyCode key) {
  if (key >= 1 && key <= HighestHandlerKey) entries_[key].Enabled = false;
}

void KeyHandlers::EnableKeyHandler(KeyCode key) {
  if (key >= 1 && key <= HighestHandlerKey) entries_[key].Enabled = true;
}

void KeyHandlers::DisableAll() {
  for (Entry& entry : entries_) entry.Enabled = false;
}

bool KeyHandlers::Enabled(KeyCode key) const {
  return key >= 1 && key <= HighestHandlerKey && entries_[key].Enabled && entries_[key].Proc;
}

void KeyHandlers::CallKeyHandler(KeyCode key, uint8_t item) {
  if (key < 1 || key > HighestHandlerKey || !entries_[key].Proc) return;
  windows_.SaveColors();
  HandlerItem = item;
  DisableKeyHandler(key);
  // A copy, so that a handler may set its own key anew while it runs.
  const Procedure proc = entries_[key].Proc;
  proc();
  EnableKeyHandler(key);
  windows_.RestoreColors();
}

bool KeyHandlers::Offer(KeyCode key, uint8_t item) {
  if (!Enabled(key)) return false;
  CallKeyHandler(key, item);
  return true;
}

}  // namespace sonvexa
