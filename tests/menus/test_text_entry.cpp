// strgrabber and stredit: word deletion, word and line movement, wrapped
// lines, Enter, paste replacing the whole text, and the length limit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "core/needs_menus.h"
#include "menus/support_input.h"
#include "menus/text_entry.h"

namespace {

constexpr int kBackspace = 14, kCtrl = 29, kDelete = 83, kHome = 71, kEnd = 79;
constexpr int kLeft = 75, kRight = 77, kDown = 80, kPageDown = 81, kEnter = 120;   // either Enter key

// Input state is global, so it is reset on both sides of each test to keep keys from leaking into
// the next.
class TextEntry : public ::testing::Test {
 protected:
  void SetUp() override { input_reset(); }
  void TearDown() override { input_reset(); }
};

TEST_F(TextEntry, StrgrabberFullFieldStillDeletes) {
  std::string text = "abcd";
  input_tick({}, "x");
  // The field is full at 4 characters, so the typed x is refused and no change is reported.
  // Backspace must still work there; afterwards only the first of "xyz" fits.
  EXPECT_FALSE(strgrabber(text, 4));
  input_tick({kBackspace}, "");
  EXPECT_TRUE(strgrabber(text, 4));
  EXPECT_EQ(text, "abc");
  input_tick({}, "xyz");
  strgrabber(text, 4);
  EXPECT_EQ(text, "abcx");
}

TEST_F(TextEntry, WordDeletion) {
  // The two strings are the text on either side of the cursor. Ctrl+Backspace takes the trailing
  // space together with "two"; Ctrl+Delete takes the leading space together with "word" and leaves
  // the space after it.
  std::string before = "one two ", after;
  input_tick({kBackspace, kCtrl});
  text_delete_keys(before, after);
  EXPECT_EQ(before, "one ");
  before.clear();
  after = " word second";
  input_tick({kDelete, kCtrl});
  text_delete_keys(before, after);
  EXPECT_EQ(after, " second");
}

TEST_F(TextEntry, CursorMovementTable) {
  // A cursor of -1 means the end of the text, hence 5 for "hello". Movement must leave the text
  // itself unchanged.
  struct Case { std::string text; int cursor; std::initializer_list<int> keys; int want; };
  const Case cases[] = {
      {"hello world", 8, {kLeft, kCtrl}, 6},    // middle of a word: its start
      {"hello world", 0, {kRight, kCtrl}, 6},   // start of a word: the next word
      {"hello world", 5, {kHome}, 5},           // single line: Home needs Ctrl
      {"hello world", 5, {kHome, kCtrl}, 0},
      {"hello world", 5, {kEnd, kCtrl}, 11},
      {"hello", 2, {kLeft}, 1},
      {"hello", -1, {}, 5},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    int cursor = c.cursor;
    input_tick(c.keys);
    EXPECT_EQ(stredit(text, cursor, 100), 0);
    EXPECT_EQ(cursor, c.want) << c.text << " from " << c.cursor;
    EXPECT_EQ(text, c.text);
  }
}

TEST_F(TextEntry, MultiLineMovement) {
  // Wrapped at 10 characters: "aaaa bbbb" / "cccc dddd" / ... six lines.
  std::string text = "aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk llll";
  int cursor = 0;
  input_tick({kPageDown});
  EXPECT_EQ(stredit(text, cursor, 100, 5, 10), 3);
  EXPECT_EQ(cursor, 30);
  // Two short of the end is already on the last line, where Down has no line to go to and moves to
  // the end of the text instead.
  cursor = static_cast<int>(text.size()) - 2;
  input_tick({kDown});
  stredit(text, cursor, 100, 5, 10);
  EXPECT_EQ(cursor, static_cast<int>(text.size()));
}

TEST_F(TextEntry, DownOntoAShortLineUsesItsEnd) {
  std::string text = "aaaaaaaaaaaaaaaaaaaaaaaa\nbbbbb\ncccccccccccccccccccccc";
  // The first line has 24 letters and a newline, so the second starts at 25 and the third at 31.
  // Column 20 does not exist on the second line, so the cursor stops at its end, column 5.
  int cursor = 20;
  input_tick({kDown});
  EXPECT_EQ(stredit(text, cursor, 200, 5, 40), 1);
  EXPECT_EQ(cursor, 25 + 5);
  input_tick({kDown});
  stredit(text, cursor, 200, 5, 40);
  EXPECT_EQ(cursor, 31 + 5);   // column 5 worked out afresh
}

TEST_F(TextEntry, HomeAfterANewlineGoesToThePreviousHardLine) {
  std::string text = "abc\ndef";
  // Offset 4 is just after the newline, already the start of "def"; Home goes on to the line
  // before instead of staying put.
  int cursor = 4;
  input_tick({kHome});
  stredit(text, cursor, 100, 5, 40);
  EXPECT_EQ(cursor, 0);
}

TEST_F(TextEntry, EnterOnlyInMultiLineFields) {
  std::string text = "ab";
  int cursor = 1;
  input_tick({kEnter});
  // With one line the Enter key is swallowed; with three it splits the text at the cursor and
  // steps past the newline.
  stredit(text, cursor, 100, 1, 1);
  EXPECT_EQ(text, "ab");
  input_tick({kEnter});
  stredit(text, cursor, 100, 3, 40);
  EXPECT_EQ(text, "a\nb");
  EXPECT_EQ(cursor, 2);
}

// Each call hands the caller a fresh malloc'd copy, with one extra byte for the terminator.
char* clipboard_text() {
  const char* text = "pasted\r\ntext that is long";
  char* copy = static_cast<char*>(std::malloc(std::strlen(text) + 1));
  std::strcpy(copy, text);
  return copy;
}

TEST_F(TextEntry, PasteReplacesTheWholeTextCutToTheLimit) {
  auto* saved = io_get_clipboard_text;
  io_get_clipboard_text = clipboard_text;
  std::string text = "old text";
  int cursor = 3;
  input_tick({kCtrl, 47});
  stredit(text, cursor, 12, 3, 40);
  // Restored before the checks, so the fake clipboard does not outlive this test.
  io_get_clipboard_text = saved;
  // The cursor at 3 does not matter, since all the old text goes. The limit is applied after
  // "\r\n" becomes "\n": 6 letters, the newline and "text " make exactly 12.
  EXPECT_EQ(text, "pasted\ntext ");
  EXPECT_LE(cursor, 12);
}

}  // namespace
