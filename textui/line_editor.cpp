/*
 * Edits a line of text in place. `EditLine` keeps it in a buffer padded with blanks to its
 * greatest length, and each pass of its loop draws the visible part, takes one key and changes the
 * buffer, the first visible character `s` or the cursor cell `k`. `InputLine` runs it in the
 * window's first row and reads `EditLastKey` afterwards to choose between the edited text and the
 * default. `OverwriteMode` carries over from one edit to the next.
 */
#include "textui/line_editor.h"

#include <algorithm>

#include "toolbox/str_util.h"

namespace sonvexa {
namespace {

bool IsWholeScreen(const ConsoleWindow& window) {
  return window.Left == 0 && window.Top == 0 && window.Right == 79 && window.Bottom == 24;
}

std::string WithoutTrailingBlanks(std::string text) {
  TrimRight(text);
  return text;
}

}  // namespace

LineEditor::LineEditor(VideoOutput& video, Console& console, KeyHandlers& handlers, MouseKeys& mouse_keys)
    : video_(video), console_(console), handlers_(handlers), mouse_keys_(mouse_keys) {}

std::string LineEditor::InputLine(uint8_t max_length, std::string_view default_text) {
  const uint8_t w = video_.WindowWidth();
  if (!IsWholeScreen(console_.Window())) console_.Clear();
  video_.WriteAt(1, 1, Spaces(w));
  // `EditLine` leaves another value here when it ends, so the start has to be set anew for each
  // edit.
  EditColumn = 1;
  // The field begins in column 2, so w - 1 cells reach just to the window's right edge: in a
  // window 40 wide, columns 2 to 40.
  std::string result = EditLine(2, 1, max_length, default_text, std::min<uint8_t>(max_length, w - 1));
  video_.SetCursor(cursor_shape::Hidden);
  return EditLastKey == KeyEsc ? std::string(default_text) : result;
}

std::string LineEditor::EditLine(uint8_t x, uint8_t y, uint8_t max_length, std::string_view initial,
                                 uint8_t width) {
  // A field wider than the text, or a text of no length, would put the cursor past the text's end.
  max_length = std::max<uint8_t>(max_length, 1);
  width = std::clamp<uint8_t>(width, 1, max_length);
  std::string t(initial.substr(0, max_length));
  // From here on the buffer holds exactly `max_length` characters: a deletion adds a blank at the
  // end and an insertion cuts the last character.
  t.resize(max_length, ' ');
  int k = EditColumn != 0 ? EditColumn : static_cast<int>(initial.size()) + 1;
  int s = 1;
  bool overwrite = OverwriteMode;
  KeyCode pending = 0;  // a key that the last one brings about, taken before the next is read
  KeyCode key = 0;
  // Past the text's end, after End on a full field, the field shows blanks.
  const auto draw = [&](int from) {
    const std::string shown = t.substr(static_cast<size_t>(from - 1), width);
    video_.WriteStrAttr(x, y, shown + std::string(width - shown.size(), ' '), console_.TextAttribute);
  };
  for (bool done = false; !done;) {
    handlers_.BarHook(static_cast<uint8_t>(s));
    draw(s);
    video_.SetCursor(overwrite ? cursor_shape::Block : cursor_shape::Underline);
    console_.GotoXY(x + k - 1, y);
    if (pending != 0) {
      key = pending;
      pending = 0;
    } else {
      key = mouse_keys_.ReadKeyCode();
    }
    // The cursor's place in the whole text, from 1: with s = 5 and k = 3 it is 7, index 6 of the
    // buffer. After End on a full field it is `max_length` + 1, hence the checks before Del and
    // typing.
    const int p = s + k - 1;
    switch (key) {
      case KeyEnter: done = true; break;
      case KeyBackspace:
        if (FormFieldMode && p == 1) {
          done = true;
        } else if (p > 1) {
          t.erase(static_cast<size_t>(p - 2), 1);
          t += ' ';
          // Moving by way of the Left key lets the field scroll when the cursor is in its first
          // cell.
          pending = KeyLeft;
        }
        break;
      case KeyDel:
        if (p <= max_length) {
          t.erase(static_cast<size_t>(p - 1), 1);
          t += ' ';
        }
        break;
      case KeyIns: overwrite = !overwrite; break;
      case KeyHome:
        s = 1;
        k = 1;
        break;
      case KeyEnd: {
        const int length = static_cast<int>(WithoutTrailingBlanks(t).size());
        if (length < width) {
          s = 1;
          k = length + 1;
        } else {
          // Puts the cursor just behind the text: width 10 and length 20 give s = 12 and k = 10,
          // position 21.
          s = length - width + 2;
          k = width;
        }
        break;
      }
      case KeyLeft:
        if (k > 1) {
          --k;
        } else if (s > 1) {
          --s;
        }
        break;
      case KeyRight:
        if (k < width) {
          ++k;
        } else if (s + width - 1 < max_length) {
          ++s;
        }
        break;
      case KeyCtrlY:
        if (FormFieldMode) {
          done = true;
        } else {
          t.assign(max_length, ' ');
          pending = KeyHome;
        }
        break;
      case KeyTab:
      case KeyEsc:
      case KeyUp:
      case KeyDown:
      case KeyPgUp:
      case KeyPgDn:
        if (FormFieldMode) {
          done = true;
        } else {
          // Whether or not a handler runs, the edit goes on, even after Esc.
          handlers_.Offer(key, static_cast<uint8_t>(k));
        }
        break;
      default:
        // A full field takes nothing past its end.
        if (key >= 32 && key <= 255 && p <= max_length) {
          const char character = static_cast<char>(key);
          if (overwrite) {
            t[static_cast<size_t>(p - 1)] = character;
          } else {
            // In a text of at most 4, typing x at position 2 of "abcd" gives "axbcd", then "axbc".
            t.insert(static_cast<size_t>(p - 1), 1, character);
            t.resize(max_length);
          }
          pending = KeyRight;
        }
        break;
    }
  }
  OverwriteMode = overwrite;
  EditLastKey = key;
  // A scrolled field shows the text's beginning again once the edit is over.
  draw(1);
  EditColumn = static_cast<uint8_t>(x + k - 2);
  if (!FormFieldMode) video_.SetCursor(cursor_shape::Hidden);
  return WithoutTrailingBlanks(t);
}

}  // namespace sonvexa
