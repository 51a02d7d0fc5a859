/*
 * Drives message boxes, ask boxes, text windows and list boxes on a scripted terminal and checks
 * both their answers and the cells they draw. A box or list reads its keys inside the call, so a
 * test queues them first, ending with one that closes it. KeptText and KeptAttr then look at the
 * dialog as it stood before that last key, while Screen and Text look at what is there after the
 * call. The test in tmux runs a demo program instead, to send it real mouse reports.
 */
#include "textui/dialogs.h"

#include "screen_fixture.h"
#include "tests/support/tmux.h"
#include "toolbox/str_util.h"

namespace sonvexa {
namespace {

using namespace key_modifier;

class DialogsTest : public test::ScreenFixture {
 protected:
  explicit DialogsTest(bool mouse = false) : ScreenFixture(mouse) {
    // The attributes all differ, so a checked one tells which part was drawn: 0x2F a button, 0x10
    // its shadow, 0x08 the window's shadow, 0x70 the bar of a list.
    windows_.SetWindowColors(0x1E, 0x1F, 0x17, 0x08);
    windows_.SetMenuColors(0x70, 0x1C, 0x18);
    windows_.SetButtonColors(0x2F, 0x10);
  }

  // Rows count from 1 and each entry carries its own number, so the text a list returns tells
  // where its bar stood.
  DynArray Numbered(int count) {
    const DynArray table = Texts(static_cast<uint16_t>(count), 30);
    for (int i = 1; i <= count; ++i) {
      arrays_.ArrayPutStr(table, static_cast<uint16_t>(i), 1, "entry " + std::to_string(i));
    }
    return table;
  }
  // The frame's corner is at column 10, row 3, so the first visible entry stands on row 4, from
  // column 11.
  std::string List(DynArray items, uint16_t count, uint8_t height, KeyCode& last_key) {
    return dialogs_.ListBox(items, 10, 3, 30, height, count, " List ", SingleFrame, false, last_key);
  }
};

TEST_F(DialogsTest, AMessageBoxStandsCentredWithItsButtonAndWaitsForItsKey) {
  const std::string text(36, 'm');
  KeepScreenBeforeLastEvent();
  terminal_.Press(Key::Enter);
  terminal_.Press(Key::Escape);
  const std::vector<uint8_t> before = Screen();
  const Clocks start = machine_.Now();
  // 36 characters with a blank and a frame on either side make 40 columns; (80 - 40) / 2 = 20 stay
  // free at the left, so the frame runs from column 21 to 60 and the text starts at 23.
  dialogs_.MessageBox(10, " Fatal Error ", text, KeyEsc, SingleFrame, true);
  EXPECT_GE(machine_.Now() - start, ToClocks(std::chrono::milliseconds(100))) << "Enter beeped";
  EXPECT_EQ(KeptText(21, 10, 1), "\xDA");
  EXPECT_EQ(KeptText(60, 16, 1), "\xD9");
  EXPECT_EQ(KeptText(34, 10, 13), " Fatal Error ");
  EXPECT_EQ(KeptText(23, 12, 36), text);
  EXPECT_EQ(KeptText(50, 14, 8), "  [OK]  ");
  EXPECT_EQ(KeptAttr(50, 14), 0x2F);
  EXPECT_EQ(KeptText(58, 14, 1), "\xDC");
  EXPECT_EQ(KeptText(51, 15, 8), std::string(8, '\xDF'));
  EXPECT_EQ(KeptAttr(51, 15), 0x10);
  EXPECT_EQ(KeptAttr(61, 11), 0x08) << "shadow";
  EXPECT_EQ(Screen(), before);
}

TEST_F(DialogsTest, AMessageTooLongForOneRowStaysOnTheScreen) {
  // 97 characters, the last words on the second row.
  const std::string words =
      "Cannot open D:\\MUSIC\\COLLECTIONS\\AMIGA\\TRACKERS\\SONG.MOD for reading: access denied. Press "
      "<ESC>.";
  struct LongCase {
    std::string Text, First, Second;
  };
  // The last space at or before index 76 is the one after "access", so the first row gets 76
  // characters and the second the remaining 20. A text without spaces is cut at 76.
  const LongCase cases[] = {
      {words, words.substr(0, words.rfind(' ', 76)), words.substr(words.rfind(' ', 76) + 1)},
      {std::string(200, 'x'), std::string(76, 'x'), std::string(76, 'x')},
  };
  for (const LongCase& c : cases) {
    KeepScreenBeforeLastEvent();
    terminal_.Press(Key::Escape);
    dialogs_.MessageBox(10, " Fatal Error ", c.Text, KeyEsc, SingleFrame, true);
    EXPECT_EQ(KeptText(1, 10, 1), "\xDA");
    EXPECT_EQ(KeptText(80, 16, 1), "\xD9");
    EXPECT_EQ(KeptText(3, 12, 77), PadRight(c.First, 77));
    EXPECT_EQ(KeptText(3, 13, 77), PadRight(c.Second, 77));
    EXPECT_EQ(KeptText(70, 14, 8), "  [OK]  ") << "the button keeps its place at the right";
  }
}

TEST_F(DialogsTest, AnAskBoxAnswersWithItsButtonsEscAndTheDefault) {
  const std::string question = "Do you really want to leave the program?";
  struct AskCase {
    KeyCode Key1, Key2;
    TerminalKey Pressed;
    uint8_t Answer;
  };
  // Answers 1 and 2 are the buttons, and 3 is Esc when it is neither button's key. Enter, when it
  // is neither button's key, takes the default: the first button until AskDefault says otherwise.
  const AskCase cases[] = {
      {KeyEnter, KeyEsc, {.Name = Key::Enter}, 1},
      {KeyEnter, KeyEsc, {.Name = Key::Escape}, 2},
      {'y', 'n', {.Name = Key::Escape}, 3},
      {'y', 'n', {.Name = Key::Enter}, 1},
      {'y', 'n', {.Char = 'n'}, 2},
  };
  for (const AskCase& c : cases) {
    terminal_.Input.emplace_back(c.Pressed);
    EXPECT_EQ(dialogs_.AskBox(10, " Quit ", question, "~Yes", "~No", c.Key1, c.Key2, SingleFrame, true),
              c.Answer);
  }
  dialogs_.AskDefault = 2;
  terminal_.Press(Key::Enter);
  EXPECT_EQ(dialogs_.AskBox(10, " Quit ", question, "~Yes", "~No", 'y', 'n', SingleFrame, true), 2);
}

TEST_F(DialogsTest, ShortQuestionsStillKeepTheButtonsApart) {
  KeepScreenBeforeLastEvent();
  terminal_.Press(Key::Escape);
  dialogs_.AskBox(10, "", "Sure?", "~Continue", "~Cancel", 'c', 'a', SingleFrame, false);
  const std::string row = KeptText(1, 14, 80);
  const size_t first = row.find(" Continue "), second = row.find(" Cancel ");
  ASSERT_NE(first, std::string::npos);
  ASSERT_NE(second, std::string::npos);
  // The first button covers first to first + 9 and its shadow first + 10, so with a blank at first
  // + 11 the second can start at first + 12 at the earliest.
  EXPECT_GT(second, first + 11) << "a blank between the first button's shadow and the second";
  EXPECT_LT(row.find('\xB3', second), std::string::npos) << "inside the frame";
}

TEST_F(DialogsTest, ATextWindowCentresMarkedRows) {
  windows_.OpenWindow(1, 1, 42, 10, "", SingleFrame, 0x1E, 0x1F, 1, false);
  // The literal is split after \xAB because A to E are hex digits and would be read as part of the
  // escape.
  const DynArray lines = Texts(2, 40,
                               {"\xAB"
                                "ABCDE",
                                "plain"});
  dialogs_.ShowTextWindow(lines, 2, 0);
  // The window has 40 columns inside its frame: (40 - 5) / 2 = 17 stay blank, so the text starts
  // at window column 18, which is screen column 19.
  EXPECT_EQ(Text(19, 2, 5), "ABCDE") << "window column 18";
  EXPECT_EQ(Text(3, 3, 5), "plain");
}

TEST_F(DialogsTest, AShortListEndsAtItsLastEntry) {
  const DynArray items = Numbered(5);
  KeyCode last_key = 0;
  terminal_.Press(Key::End);
  terminal_.Press(Key::Down);
  terminal_.Press(Key::Enter);
  EXPECT_EQ(List(items, 5, 12, last_key), "entry 5");
  EXPECT_EQ(last_key, KeyEnter);
}

TEST_F(DialogsTest, ALetterBringsTheNextEntryWithItToTheTop) {
  const DynArray items = Texts(5, 30, {"alpha", "beta", "gamma", "Bravo", "delta"});
  KeepScreenBeforeLastEvent();
  KeyCode last_key = 0;
  // From alpha, b goes to beta and B on to Bravo, which becomes the top row although all five
  // entries would fit.
  terminal_.Type("bB");
  terminal_.Press(Key::Escape);
  EXPECT_EQ(List(items, 5, 12, last_key), "Bravo");
  EXPECT_EQ(last_key, KeyEsc);
  EXPECT_EQ(KeptText(11, 4, 6), " Bravo");
  EXPECT_EQ(KeptAttr(12, 4), 0x70);
  EXPECT_EQ(KeptText(11, 5, 6), " delta");
}

TEST_F(DialogsTest, PagesOfALongList) {
  const DynArray items = Numbered(30);
  KeyCode last_key = 0;
  struct PageCase {
    std::vector<TerminalKey> Keys;
    std::string Chosen;
  };
  const auto key = [](Key name, uint8_t modifiers = 0) {
    return TerminalKey{.Name = name, .Modifiers = modifiers};
  };
  // With 12 rows in view a page moves the bar by 12: 3, 15, 27. After End the rows show entries 19
  // to 30, so Ctrl+Home stops at 19, the first in view, and not at entry 1.
  const PageCase cases[] = {
      {{key(Key::End)}, "entry 30"},
      {{key(Key::End), key(Key::Home, Ctrl)}, "entry 19"},
      {{key(Key::Down), key(Key::Down), key(Key::PageDown)}, "entry 15"},
      {{key(Key::Down), key(Key::Down), key(Key::PageDown), key(Key::PageDown)}, "entry 27"},
      {{key(Key::Down), key(Key::Down), key(Key::Down), key(Key::Down), key(Key::Down), key(Key::PageDown),
        key(Key::PageDown), key(Key::PageDown)},
       "entry 30"},  // the last page ends above the bar: it rests on the last entry
      {{key(Key::PageDown), key(Key::PageUp)}, "entry 1"},
      {{key(Key::End, Ctrl)}, "entry 12"},
      {{key(Key::End), key(Key::End, Ctrl)}, "entry 30"},
      {{key(Key::Up)}, "entry 1"},
  };
  for (const PageCase& c : cases) {
    for (const TerminalKey& k : c.Keys) terminal_.Input.emplace_back(k);
    terminal_.Press(Key::Enter);
    EXPECT_EQ(List(items, 30, 12, last_key), c.Chosen);
  }
}

TEST_F(DialogsTest, PgUpNearTheTopStays) {
  const DynArray items = Numbered(30);
  KeyCode last_key = 0;
  for (int i = 0; i < 15; ++i) terminal_.Press(Key::Down);  // top 5, bar on row 12
  // A page of 12 up from top 5 would begin before the first entry, so the bar stays on 5 + 11 =
  // 16.
  terminal_.Press(Key::PageUp);
  terminal_.Press(Key::Enter);
  EXPECT_EQ(List(items, 30, 12, last_key), "entry 16");
}

TEST_F(DialogsTest, HotKeysRunInsideTheListAndItRedraws) {
  const DynArray items = Numbered(3);
  int runs = 0;
  // The handler sees the number of the entry under the bar, and the list goes on after it: Enter
  // still chooses entry 2.
  handlers_.SetKeyHandler(KeyAltS, [&] {
    ++runs;
    EXPECT_EQ(handlers_.HandlerItem, 2);
  });
  KeyCode last_key = 0;
  terminal_.Press(Key::Down);
  terminal_.Input.emplace_back(TerminalKey{.Char = 's', .Modifiers = Alt});
  terminal_.Press(Key::Enter);
  EXPECT_EQ(List(items, 3, 12, last_key), "entry 2");
  EXPECT_EQ(runs, 1);
}

using namespace std::chrono_literals;

TEST(DialogsInTmux, AClickOnTheButtonClosesTheMessageBox) {
  const test::Tmux tmux(80, 25, "TERM=xterm-256color");
  tmux.Type(std::string(TEXTUI_DEMO) + " message");
  tmux.Keys("Enter");
  ASSERT_TRUE(tmux.WaitFor("Fatal Error"));
  // Mouse reports in SGR form give button, column and row, counted from 1, with M for the press
  // and m for the release.
  tmux.Type("\x1B[<0;30;15M\x1B[<0;30;15m");  // beside the button: a miss, which beeps for 100 ms
  std::this_thread::sleep_for(300ms);
  tmux.Type("\x1B[<0;53;15M\x1B[<0;53;15m");  // on " [OK] ", columns 52 to 59 of row 15
  EXPECT_TRUE(tmux.WaitFor("message closed"));
}

}  // namespace
}  // namespace sonvexa
