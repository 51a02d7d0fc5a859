/*
 * Runs the line editor on scripted key events and checks the text it returns, the cells it drew
 * and the state it leaves. Keys are queued before Edit, which comes back only when a key such as
 * Enter ends the edit. How the field looked while editing is read from the kept screen, taken
 * while the last event still waits, because the field is redrawn on the way out. EditColumn and
 * OverwriteMode outlive a call.
 */
#include "textui/line_editor.h"

#include "screen_fixture.h"

namespace sonvexa {
namespace {

using namespace key_modifier;

class LineEditorTest : public test::ScreenFixture {
 protected:
  LineEditorTest() { windows_.OpenWindow(10, 5, 40, 8, "", SingleFrame, 0x1E, 0x1F, 1, false); }
  // The field at window-relative (3, 1): screen column 13 of row 6.
  std::string Edit(uint8_t max_length, std::string_view initial, uint8_t width) {
    return editor_.EditLine(3, 1, max_length, initial, width);
  }
};

TEST_F(LineEditorTest, ANarrowFieldScrollsWithTheCursor) {
  KeepScreenBeforeLastEvent();
  terminal_.Press(Key::End);
  terminal_.Type("defgh\r");
  EXPECT_EQ(Edit(10, "abc", 5), "abcdefgh");
  // With eight characters the cursor stands at position 9, so the five cells show positions 5 to
  // 9, the last one blank, and the cursor sits at 13 + 4 = 17.
  EXPECT_EQ(KeptText(13, 6, 5), "efgh ") << "s = 5";
  EXPECT_EQ(kept_cursor_, 17) << "k = 5";
  EXPECT_EQ(Text(13, 6, 5), "abcde") << "drawn again from the start";
  EXPECT_EQ(editor_.EditColumn, 3 + 5 - 2);
  EXPECT_EQ(editor_.EditLastKey, KeyEnter);
  EXPECT_EQ(video_.CursorShape(), cursor_shape::Hidden);
}

TEST_F(LineEditorTest, TypingPastTheEndReplacesTheLastCharacter) {
  KeepScreenBeforeLastEvent();
  terminal_.Type("123456789ABC\r");
  // A lands on position 10, then B and C each replace it. The cursor stays on that character, so
  // no blank cell shows at the right.
  EXPECT_EQ(Edit(10, "", 5), "123456789C");
  EXPECT_EQ(KeptText(13, 6, 5), "6789C");
}

TEST_F(LineEditorTest, AFullFieldTakesNothingPastItsEnd) {
  KeepScreenBeforeLastEvent();
  terminal_.Press(Key::End);  // the cursor past the last character
  terminal_.Press(Key::Delete);
  terminal_.Press(Key::Insert);
  // End has put the cursor at position 6 in a field of 5, so even in overwrite mode X has no
  // character to replace.
  terminal_.Type("X\r");
  EXPECT_EQ(Edit(5, "abcde", 5), "abcde");
  EXPECT_EQ(KeptText(13, 6, 5), "bcde ");
}

TEST_F(LineEditorTest, EditingKeys) {
  struct EditCase {
    std::string_view Initial;
    std::vector<TerminalKey> Keys;
    std::string Result;
  };
  const auto key = [](Key name) { return TerminalKey{.Name = name}; };
  const auto ch = [](char c) { return TerminalKey{.Char = static_cast<uint8_t>(c)}; };
  // Character 25 empties the field. In the fourth case j and e overwrite h and e, the second
  // Insert turns inserting back on, and the hyphen goes in before llo.
  const EditCase cases[] = {
      {"hello", {key(Key::End), key(Key::Backspace), key(Key::Backspace)}, "hel"},
      {"hello", {key(Key::Delete), key(Key::Right), key(Key::Delete)}, "elo"},
      {"hello", {key(Key::Backspace), ch('x')}, "xhello"},
      {"hello", {key(Key::Insert), ch('j'), ch('e'), key(Key::Insert), ch('-')}, "je-llo"},
      {"hello", {ch(25), ch('n'), ch('e'), ch('w')}, "new"},
      {"hello", {key(Key::End), key(Key::Left), ch('!')}, "hell!o"},
      {"hello", {key(Key::End), key(Key::Home), ch('>')}, ">hello"},
  };
  for (const EditCase& c : cases) {
    for (const TerminalKey& k : c.Keys) terminal_.Input.emplace_back(k);
    terminal_.Press(Key::Enter);
    editor_.EditColumn = 1;
    editor_.OverwriteMode = false;
    EXPECT_EQ(Edit(20, c.Initial, 20), c.Result) << c.Result;
  }
}

TEST_F(LineEditorTest, OverwriteShowsABlockCursorAndIsKeptForTheNextEdit) {
  KeepScreenBeforeLastEvent();
  terminal_.Press(Key::Insert);
  terminal_.Press(Key::Enter);
  Edit(10, "abc", 10);
  EXPECT_TRUE(editor_.OverwriteMode);
  // Overwrite is still on from the first edit: X replaces a, where inserting would give Xabc.
  terminal_.Type("X\r");
  editor_.EditColumn = 1;
  EXPECT_EQ(Edit(10, "abc", 10), "Xbc");
}

TEST_F(LineEditorTest, OnlyTheSixKeysReachTheHandlerTable) {
  std::vector<KeyCode> handled;
  // Alt+S and F10 get handlers too, so their absence from the list shows that the editor doesn't
  // pass them on.
  for (const KeyCode key : {KeyAltS, KeyTab, KeyEsc, KeyUp, KeyDown, KeyPgUp, KeyPgDn, KeyF10}) {
    handlers_.SetKeyHandler(key, [&handled, key] { handled.push_back(key); });
  }
  terminal_.Input.emplace_back(TerminalKey{.Char = 's', .Modifiers = Alt});
  for (const Key key : {Key::Tab, Key::Escape, Key::Up, Key::Down, Key::PageUp, Key::PageDown})
    terminal_.Press(key);
  terminal_.PressFunction(10);
  terminal_.Press(Key::Enter);
  Edit(10, "abc", 10);
  EXPECT_THAT(handled, testing::ElementsAre(KeyTab, KeyEsc, KeyUp, KeyDown, KeyPgUp, KeyPgDn));
}

TEST_F(LineEditorTest, InputLineGivesTheDefaultBackOnlyWhenEscEndsAFormField) {
  terminal_.Type("new");
  terminal_.Press(Key::Escape);
  terminal_.Press(Key::Enter);
  EXPECT_EQ(editor_.InputLine(20, "old"), "newold") << "Esc went to the handler table";
  editor_.FormFieldMode = true;
  terminal_.Type("new");
  terminal_.Press(Key::Escape);
  EXPECT_EQ(editor_.InputLine(20, "old"), "old");
  EXPECT_EQ(video_.CursorShape(), cursor_shape::Hidden);
  terminal_.Press(Key::Backspace);
  EXPECT_EQ(editor_.InputLine(20, "old"), "old") << "Backspace at the start ends a form field";
  EXPECT_EQ(editor_.EditLastKey, KeyBackspace);
}

}  // namespace
}  // namespace sonvexa
