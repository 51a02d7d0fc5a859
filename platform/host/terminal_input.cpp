/*
 * Turns the raw bytes a terminal sends into key and mouse events. Feed appends bytes to a buffer,
 * and Decode peels one key or sequence at a time off its front, queuing events that Next hands out
 * in arrival order. A decoder returns how many bytes it used, and 0 means that the rest has not
 * arrived, so the bytes stay for the next Feed. Flush settles what is still waiting, such as a
 * lone Esc, which could also be the start of a longer sequence.
 */
#include "platform/host/terminal_input.h"

#include <charconv>
#include <vector>

#include "platform/host/cp437.h"

namespace sonvexa {
namespace {

constexpr char Esc = '\x1B';
// A report that runs longer than this without its final byte is noise, not a sequence.
constexpr size_t LongestSequence = 32;

TerminalKey Named(Key name) { return {.Name = name}; }
TerminalKey Function(int number) { return {.Name = Key::Function, .Function = static_cast<uint8_t>(number)}; }

// xterm sends modifiers as 1 + Shift 1 + Alt 2 + Ctrl 4, which are the bits of `key_modifier`.
uint8_t ModifiersOf(int parameter) { return parameter >= 2 ? static_cast<uint8_t>((parameter - 1) & 7) : 0; }

// Yields at least one value, so callers may read the first without a check: empty text gives {0},
// and "1;5" gives {1, 5}. A field that is empty, not numeric or too large for int stays 0.
std::vector<int> Parameters(std::string_view text) {
  std::vector<int> values;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = std::min(text.find(';', start), text.size());
    int value = 0;
    std::from_chars(text.data() + start, text.data() + end, value);
    values.push_back(value);
    start = end + 1;
  }
  return values;
}

// The codes skip 16 and 22, so each run of function keys has its own offset: 15 is F5, 17 is F6,
// 21 is F10 and 23 is F11.
std::optional<TerminalKey> TildeKey(int code) {
  switch (code) {
    case 1:
    case 7: return Named(Key::Home);
    case 2: return Named(Key::Insert);
    case 3: return Named(Key::Delete);
    case 4:
    case 8: return Named(Key::End);
    case 5: return Named(Key::PageUp);
    case 6: return Named(Key::PageDown);
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: return Function(code - 10);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: return Function(code - 11);
    case 23:
    case 24: return Function(code - 12);
    default: return std::nullopt;
  }
}

// The final byte of a cursor key, after CSI or SS3.
std::optional<TerminalKey> FinalKey(char final) {
  switch (final) {
    case 'A': return Named(Key::Up);
    case 'B': return Named(Key::Down);
    case 'C': return Named(Key::Right);
    case 'D': return Named(Key::Left);
    case 'H': return Named(Key::Home);
    case 'F': return Named(Key::End);
    case 'P':
    case 'Q':
    case 'R':
    case 'S': return Function(final - 'P' + 1);
    case 'Z': return TerminalKey{.Name = Key::Tab, .Modifiers = key_modifier::Shift};
    default: return std::nullopt;
  }
}

// Keys of the numeric keypad in application mode, after SS3.
std::optional<TerminalKey> KeypadKey(char final) {
  if (final == 'M') return Named(Key::Enter);
  if (final >= 'p' && final <= 'y') return TerminalKey{.Char = static_cast<uint8_t>('0' + final - 'p')};
  constexpr std::string_view Finals = "jklmnoX", Characters = "*+,-./=";
  if (const size_t at = Finals.find(final); at != std::string_view::npos) {
    return TerminalKey{.Char = static_cast<uint8_t>(Characters[at])};
  }
  return FinalKey(final);
}

// Returns 0 for a byte that cannot start a multi-byte character: a continuation byte, C0 and C1
// (overlong forms), or anything above F4.
size_t Utf8Length(uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

}  // namespace

void TerminalInput::Feed(std::string_view bytes) {
  bytes_ += bytes;
  Decode(false);
}

void TerminalInput::Flush() { Decode(true); }

std::optional<TerminalEvent> TerminalInput::Next() {
  if (events_.empty()) return std::nullopt;
  TerminalEvent event = events_.front();
  events_.pop_front();
  return event;
}

// With `at_end` the decoders must settle on something and never return 0, or the leftover bytes
// would stay in the buffer after a Flush.
void TerminalInput::Decode(bool at_end) {
  while (!bytes_.empty()) {
    const size_t used = DecodeOne(bytes_, at_end);
    if (used == 0) return;
    bytes_.erase(0, used);
  }
}

size_t TerminalInput::DecodeOne(std::string_view bytes, bool at_end) {
  return bytes[0] == Esc ? DecodeEscape(bytes, at_end) : DecodeCharacter(bytes, at_end, 0);
}

size_t TerminalInput::DecodeEscape(std::string_view bytes, bool at_end) {
  if (bytes.size() == 1) {
    if (!at_end) return 0;
    Push(Named(Key::Escape));
    return 1;
  }
  if (bytes[1] == '[' || bytes[1] == 'O') {
    const size_t used = bytes[1] == '[' ? DecodeCsi(bytes) : DecodeSs3(bytes);
    if (used != 0 || !at_end) return used;
    if (bytes.size() > 2) {  // a sequence cut short: the Esc is a key of its own
      Push(Named(Key::Escape));
      return 1;
    }
    // Esc and '[' or 'O' alone: Alt with that key, which falls through.
  }
  // Only the first Esc is used, so the second can open a sequence: Esc Esc [ A gives Escape, then
  // Up.
  if (bytes[1] == Esc) {
    Push(Named(Key::Escape));
    return 1;
  }
  // Esc before an ordinary character means Alt; the added 1 counts the Esc itself.
  const size_t used = DecodeCharacter(bytes.substr(1), at_end, key_modifier::Alt);
  return used == 0 ? 0 : used + 1;
}

size_t TerminalInput::DecodeCsi(std::string_view bytes) {
  if (bytes.size() < 3) return 0;
  if (bytes[2] == '[') {  // the Linux console's F1 to F5
    if (bytes.size() < 4) return 0;
    if (bytes[3] >= 'A' && bytes[3] <= 'E') Push(Function(bytes[3] - 'A' + 1));
    return 4;
  }
  if (bytes[2] == 'M') {  // a mouse report in xterm's normal mode: three bytes, each offset by 32
    if (bytes.size() < 6) return 0;
    const int code = static_cast<uint8_t>(bytes[3]) - 32;
    // Positions start at 1 on top of the offset of 32, hence 33: the byte '!' is column 0. The
    // casts keep bytes above 0x7F from turning negative. Low bits of 3 mean a release that doesn't
    // say which button.
    Mouse(static_cast<uint8_t>(bytes[4]) - 33, static_cast<uint8_t>(bytes[5]) - 33, code, (code & 3) == 3);
    return 6;
  }
  size_t end = 2;
  while (end < bytes.size() && bytes[end] >= 0x20 && bytes[end] < 0x40) ++end;
  // Dropping an overlong run whole keeps endless noise from blocking the keys behind it.
  if (end == bytes.size()) return bytes.size() > LongestSequence ? bytes.size() : 0;
  const char final = bytes[end];
  // The interrupting byte is not counted as used, so an Esc or Enter there is still decoded next.
  if (final < 0x40 || final > 0x7E) return end;  // broken off by a control code: dropped
  const std::string_view body = bytes.substr(2, end - 2);
  if (!body.empty() && body[0] == '<') {  // a mouse report in SGR mode: button;column;row, M or m
    if (final == 'M' || final == 'm') {
      const std::vector<int> values = Parameters(body.substr(1));
      if (values.size() == 3) Mouse(values[1] - 1, values[2] - 1, values[0], final == 'm');
    }
    return end + 1;
  }
  const std::vector<int> values = Parameters(body);
  const uint8_t modifiers = ModifiersOf(values.size() > 1 ? values[1] : 0);
  const std::optional<TerminalKey> key = final == '~' ? TildeKey(values[0]) : FinalKey(final);
  // An unknown sequence yields no event but is still consumed, so its bytes don't show up as typed
  // text. Esc [ 1 ; 5 A gives Up with modifier 5 - 1 = 4, Ctrl.
  if (key) Push(*key, modifiers);
  return end + 1;
}

size_t TerminalInput::DecodeSs3(std::string_view bytes) {
  if (bytes.size() < 3) return 0;
  size_t at = 2;
  uint8_t modifiers = 0;
  if (bytes[at] >= '1' && bytes[at] <= '9') {  // older xterms put the modifier here
    if (bytes.size() < 4) return 0;
    modifiers = ModifiersOf(bytes[at] - '0');
    ++at;
  }
  if (const std::optional<TerminalKey> key = KeypadKey(bytes[at])) Push(*key, modifiers);
  return at + 1;
}

size_t TerminalInput::DecodeCharacter(std::string_view bytes, bool at_end, uint8_t modifiers) {
  const auto lead = static_cast<uint8_t>(bytes[0]);
  switch (lead) {
    case '\r':
    case '\n': Push(Named(Key::Enter), modifiers); return 1;
    case '\t': Push(Named(Key::Tab), modifiers); return 1;
    case 0x08:
    case 0x7F: Push(Named(Key::Backspace), modifiers); return 1;
    default: break;
  }
  if (lead < 0x80) {
    Push({.Char = lead}, modifiers);
    return 1;
  }
  const size_t length = Utf8Length(lead);
  // An incomplete character waits for more bytes; at a Flush it falls to the single-byte case
  // below.
  if (length != 0 && bytes.size() < length && !at_end) return 0;
  // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. C3 A9
  // becomes 3 << 6 | 0x29 = 0xE9.
  char32_t glyph = lead & (0x7F >> length);
  bool valid = length != 0 && bytes.size() >= length;
  for (size_t i = 1; valid && i < length; ++i) {
    const auto next = static_cast<uint8_t>(bytes[i]);
    valid = (next & 0xC0) == 0x80;
    glyph = glyph << 6 | (next & 0x3F);
  }
  if (!valid) {  // not UTF-8: a byte of code page 437, as a file or an old terminal sends it
    Push({.Char = lead}, modifiers);
    // Just the lead byte is used; those after it are decoded afresh.
    return 1;
  }
  // A glyph without a code page 437 byte is consumed without an event.
  if (const std::optional<uint8_t> byte = cp437::FromGlyph(glyph)) Push({.Char = *byte}, modifiers);
  return length;
}

void TerminalInput::Mouse(int column, int row, int code, bool release) {
  constexpr int Motion = 32, Wheel = 64;
  if ((code & Wheel) != 0) return;
  constexpr uint8_t ButtonBits[] = {mouse_button::Left, mouse_button::Middle, mouse_button::Right, 0};
  const uint8_t button = ButtonBits[code & 3];
  if (release) {
    // A release that names no button clears them all, since any of them may have been the one let
    // go.
    buttons_ = button == 0 ? 0 : buttons_ & ~button;
  } else if ((code & Motion) == 0) {
    // Motion reports leave the held buttons unchanged, so a drag keeps reporting the button
    // pressed at its start.
    buttons_ |= button;
  }
  events_.emplace_back(
      TerminalMouse{.Column = std::max(column, 0), .Row = std::max(row, 0), .Buttons = buttons_});
}

void TerminalInput::Push(TerminalKey key, uint8_t extra_modifiers) {
  // Merged, not assigned, so the Shift that FinalKey sets for 'Z' survives.
  key.Modifiers |= extra_modifiers;
  events_.emplace_back(key);
}

}  // namespace sonvexa
