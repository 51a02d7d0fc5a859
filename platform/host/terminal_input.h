// Turns the bytes that a terminal sends into keys and mouse events: UTF-8 characters, control codes,
// the escape sequences of xterm, tmux and the Linux console, Alt as an Esc in front of a key, and the
// mouse reports of xterm's SGR and normal modes.
#pragma once

#include <deque>
#include <string>
#include <string_view>

#include "platform/host/host_terminal.h"

namespace sonvexa {

class TerminalInput {
 public:
  void Feed(std::string_view bytes);

  // The next complete event, if there is one.
  std::optional<TerminalEvent> Next();

  // True while the bytes so far begin an escape sequence that more bytes may complete.
  bool Incomplete() const { return !bytes_.empty(); }
  // Takes the bytes that wait as they stand: a lone Esc is the Esc key.
  void Flush();

 private:
  void Decode(bool at_end);
  // Reads one event from the front of `bytes_`; returns the bytes it used, 0 when more are needed.
  size_t DecodeOne(std::string_view bytes, bool at_end);
  size_t DecodeEscape(std::string_view bytes, bool at_end);
  size_t DecodeCsi(std::string_view bytes);
  size_t DecodeSs3(std::string_view bytes);
  size_t DecodeCharacter(std::string_view bytes, bool at_end, uint8_t modifiers);
  void Mouse(int column, int row, int code, bool release);
  void Push(TerminalKey key, uint8_t extra_modifiers = 0);

  std::string bytes_;
  std::deque<TerminalEvent> events_;
  uint8_t buttons_ = 0;
};

}  // namespace sonvexa
