// Text layout and markup: tags, wrapping, measuring, character positions,
// truncation, the markup helpers and screenshot names.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "core/debuglog.h"
#include "core/needs_backends.h"
#include "core/needs_gamedata.h"
#include "core/needs_menus.h"
#include "gfx/font.h"
#include "gfx/text.h"
#include "gfx/support_text.h"
#include "support/core_state_hooks.h"
#include "support/log_capture.h"

namespace {

using namespace text_test;

// ---- Markup ------------------------------------------------------------------------------

TEST_F(TextTest, TagsAreRecognisedOrDrawnLiterally) {
  struct Case {
    const char* text;
    bool is_tag;
  } cases[] = {
      {"${K15}", true},   {"${k15}", true},    {"${K-1}", true},     {"${K-300}", true},
      {"${KI0}", true},   {"${KB255}", true},  {"${KB-1}", true},    {"${F-1}", true},
      {"${F4}", true},    {"${KP2}", true},    {"${LM-5}", true},    {"${RM100}", true},
      {"${K256}", false}, {"${K300}", false},  {"${K05}", false},    {"${K-05}", false},
      {"${K+5}", false},  {"${K 5}", false},   {"${KKKKK5}", false}, {"${KI-1}", false},
      {"${KI256}", false}, {"${F9}", false},   {"${F-2}", false},    {"${KP3}", false},
      {"${ZZ3}", false},  {"${}", false},      {"${K}", false},      {"${K5", false},
      {"${5}", false},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    // Glyphs in font 0 are 8 pixels wide, so a tag that is refused measures 8 pixels for each of
    // its characters: "${K256}" is seven characters and gives 56. An accepted tag takes no room
    // and gives 0.
    int literal = 8 * int(text.size());
    EXPECT_EQ(textwidth(text, 0, true), c.is_tag ? 0 : literal) << text;
    EXPECT_EQ(textwidth(text, 0, false), literal) << text << " without tags";
  }
  // F needs a loaded slot when drawing.
  font_unload(&fonts[3]);
  // K15 and the like depend on the number alone, but F also needs a font in its slot. With slot 3
  // emptied, the five characters of "${F3}" are measured as text, 5 * 8 = 40, although "${F4}"
  // passed in the table above.
  EXPECT_EQ(textwidth("${F3}", 0, true), 40);
}

TEST_F(TextTest, ParseAndFindTags) {
  std::string code;
  int32_t n = 0;
  // The position passed in is the index just after "${", counted from 0, and the result is the
  // index of the closing brace: 5 in "${K15}". A result of 0 means no tag, which is unambiguous
  // because a brace after "${" can't be at index 0.
  EXPECT_EQ(parse_markup_tag("${K15}", 2, code, n), 5);
  EXPECT_EQ(code, "K");
  EXPECT_EQ(n, 15);
  // Lower case codes come back in upper case, and the sign belongs to the number.
  EXPECT_EQ(parse_markup_tag("x${kb-1}", 3, code, n), 7);
  EXPECT_EQ(code, "KB");
  EXPECT_EQ(n, -1);
  EXPECT_EQ(parse_markup_tag("${K}", 2, code, n), 0) << "the brace is looked for from the third";
  // Here a closing brace is found, but no digits stand before it, so the parse still fails.
  EXPECT_EQ(parse_markup_tag("${K}}", 2, code, n), 0);
  EXPECT_EQ(parse_markup_tag("${ABCDE1}", 2, code, n), 0);

  // Unlike parse_markup_tag, this search counts from 1. In "a${X1}b${K2}c" the second "$" is the
  // eighth character, so pos becomes 8, and tagend is 13, the character after the brace.
  int pos = 1, tagend = 0;
  // X1 is well formed but its code is unknown, so the search steps over it and goes on to K2. Only
  // a tag that can't be parsed stops the search early.
  EXPECT_TRUE(next_markup_tag("a${X1}b${K2}c", pos, tagend));
  EXPECT_EQ(pos, 8);
  EXPECT_EQ(tagend, 13);
  // Continuing from tagend is how a caller walks through the tags of a text. Only "c" is left
  // here, so the second call finds nothing.
  pos = tagend;
  EXPECT_FALSE(next_markup_tag("a${X1}b${K2}c", pos, tagend));
  pos = 1;
  EXPECT_FALSE(next_markup_tag("${K ${K2}", pos, tagend)) << "a malformed tag ends the search";

  // X1 has an unknown code, F9 is out of range and the last tag has no closing brace, so those
  // three are dropped along with the plain letters.
  EXPECT_EQ(markup_tags_only("a${K4}b${X1}c${KB2}d${F9}${F3}e${K"), "${K4}${KB2}${F3}");
  font_unload(&fonts[3]);
  EXPECT_EQ(markup_tags_only("${F3}"), "${F3}") << "only the slot number counts here";
}

TEST_F(TextTest, ExaminingTagsIsNotAnError) {
  // The inputs hold an out of range colour and an unclosed tag. Both helpers have to step over
  // them without writing an error to the log, since looking at a text isn't the same as drawing
  // it.
  LogCapture log;
  markup_tags_only("${K4}a${K300}b${K");
  text_truncate_width("${K4}abcdefghijkl", 40, 0, true, true);
  EXPECT_FALSE(debug_log_has_errors());
}

TEST_F(TextTest, DecodeRelativePositions) {
  struct Case {
    int32_t value, offset, anchor, align, clamp;
  } cases[] = {
      {5, 5, 0, 0, 1},           {-50000, -50000, 0, 0, 1}, {60000, 60000, 0, 0, 1},
      {rel_centre, 0, 1, 1, 1},  {rel_end, 0, 2, 0, 1},     {rel_centre_start - 7, -7, 1, 0, 1},
      {90900000 + 7, 7, 0, 0, 2}, {181800000 + 2 + 10100000 * 2, 2, 0, 2, 3},
  };
  // A plain number decodes to itself with clamp 1. Adding 90900000 gives clamp 2, and 181800000,
  // which is twice that, gives clamp 3. Two steps of 10100000 give align 2. The offset is what
  // remains after these parts are taken off, and it may be negative.
  for (const Case& c : cases) {
    int32_t offset, anchor, align, clamp;
    decode_rel_pos(c.value, offset, anchor, align, clamp);
    EXPECT_EQ(offset, c.offset) << c.value;
    EXPECT_EQ(anchor, c.anchor) << c.value;
    EXPECT_EQ(align, c.align) << c.value;
    EXPECT_EQ(clamp, c.clamp) << c.value;
  }
}

// ---- Wrapping and measuring ---------------------------------------------------------------

TEST_F(TextTest, Wrapping) {
  struct Case {
    const char* text;
    int wide;
    const char* lines;
  } cases[] = {
      {"aaaaaaaaaa", 40, "aaaaa|aaaaa"},      // no space: break where it would overflow
      {"a bb cc", 40, "a bb |cc"},            // the space is consumed
      {"aa bbbb", 42, "aa |bbbb"},            // 24 after the space < 3/5 of 42
      {"aa bbbb", 40, "aa bb|bb"},            // 24 is not narrower than 3/5 of 40
      {"a bbbbbb", 48, "a bbbb|bb"},          // a long word stays after a short one
      {"aaa", 4, "a|a|a"},                    // a line takes at least one character
      {"ab\ncd", 999999, "ab\n|cd"},
      {"\n\nx", 999999, "\n|\n|x"},
      {"${K4}aaaaa${K-1}aaa", 40, "${K4}aaaaa${K-1}|aaa"},
      {"${LM16}aaaaaaaaaa", 40, "${LM16}aaaaa|aaa|aa"},   // wrapped lines start at 16
      {"${RM16}aaaaaa", 40, "${RM16}aaa|aaa"},
      {"a ${K4}bb ${K5}cc", 40, "a ${K4}bb |${K5}cc"},
      // Margins at the ends of the number range (a game's text) overflow
      // nothing: they are held within 999999 pixels either way.
      {"${LM-2147483648}${RM3}aaaaaa", 40, "${LM-2147483648}${RM3}aaaa|aa"},
      {"${LM2147483647}${RM-2147483648}aaaaaa", 40, "${LM2147483647}${RM-2147483648}aaaaaa"},
  };
  // The expected strings join the wrapped lines with "|". The two "aa bbbb" rows fix the
  // comparison as strict: 3/5 of 42 is 25.2, so 24 is below it and the word moves down whole,
  // while 3/5 of 40 is exactly 24 and the word is split. In the LM16 row the first line still
  // holds five characters, and the next has 40 - 16 = 24 pixels, room for three.
  for (const Case& c : cases) EXPECT_EQ(wrap(c.text, c.wide), c.lines) << c.text;
  // With the last argument false a newline is an ordinary character and breaks nothing.
  EXPECT_EQ(wrap("ab\ncd", 999999, false), "ab\ncd");
}

TEST_F(TextTest, Measuring) {
  struct Case {
    const char* text;
    int wide, fontnum;
    XYPair size;
  } cases[] = {
      {"", 999999, 0, {0, 10}},
      {"abc", 999999, 0, {24, 10}},
      {"ab\nc", 999999, 0, {16, 20}},
      {"aaaaaaaaaa", 40, 0, {40, 20}},
      {"a\bhidden}b\b{hidden}c", 999999, 0, {8 * 11, 10}},   // "\b{" opens a hidden run
      {"a\x0F\x10\x11\x12z", 999999, 0, {16, 10}},              // command bytes are dropped
      {"abc", 999999, 1, {25, 11}},                            // the edged font's offset
      {"abc", 999999, 7, {24, 10}},                            // a bad number: font 0
  };
  // An empty text still has the height of one line, 10. In the hidden run row, the "\b" that isn't
  // followed by "{" counts as a drawn character, which makes ten characters before the hidden run
  // and one after it, 11 * 8 pixels.
  for (const Case& c : cases)
    EXPECT_EQ(textsize(c.text, c.wide, c.fontnum, true, -2), c.size) << c.text;
  // The width of a text with several lines is that of its widest line. With newlines turned off in
  // the next call, all five characters stand on one line: 5 * 8 = 40.
  EXPECT_EQ(textwidth("ab\ncd"), 16);
  EXPECT_EQ(textwidth("ab\ncd", 0, true, false), 40);

  add_font(5, 16);
  TextSize size;
  // The F5 tag is still in force after the newline, so both lines are 16 high and finalfont is 5.
  // lastw is the width of the last line alone, the single "c".
  text_layout_measure(size, "a${F5}b\nc", 999999, 999999, 999999, fonts[0], true, true);
  EXPECT_EQ(size.lines, 2);
  EXPECT_EQ(size.h, 16 + 16) << "a taller font raises its line and the ones after";
  EXPECT_EQ(size.finalfont, 5);
  EXPECT_EQ(size.lastw, 8);
  // The limit of 2 here is on lines. Layout stops before "c", and endchar is 4 because "a", "b"
  // and their two newlines have been used up.
  text_layout_measure(size, "a\nb\nc", 999999, 2, 999999, fonts[0], true, true);
  EXPECT_EQ(size.lines, 2);
  EXPECT_EQ(size.endchar, 4);
}

TEST_F(TextTest, CharacterPositions) {
  // "ab cd" in 24 pixels: "ab" and "cd", the space consumed by the wrap.
  struct Case {
    int charnum, x, y, w;
  } cases[] = {
      {0, 0, 0, 8}, {1, 8, 0, 8}, {2, 16, 0, 8}, {3, 0, 10, 8}, {4, 8, 10, 8}, {5, 16, 10, 8},
  };
  for (const Case& c : cases) {
    TextCharPos pos;
    // Character 2 is the space: it keeps a cell at x = 16 on the first line even though the wrap
    // consumed it. Character 5 is the position after the last letter, and it counts as an exact
    // hit as well.
    find_text_char_position(pos, "ab cd", c.charnum, 24, 0, true, -2);
    EXPECT_EQ(pos.charnum, c.charnum);
    EXPECT_EQ(pos.x, c.x) << c.charnum;
    EXPECT_EQ(pos.y, c.y) << c.charnum;
    EXPECT_EQ(pos.w, c.w) << c.charnum;
    EXPECT_EQ(pos.h, 8);
    EXPECT_EQ(pos.lineh, 10);
    EXPECT_TRUE(pos.exacthit);
  }
  TextCharPos pos;
  // Character numbers count the bytes of the tags. In "a${K4}b" the "b" is number 6, though it is
  // drawn as the second glyph.
  find_text_char_position(pos, "a${K4}b", 6, 999999, 0, true, -2);
  EXPECT_EQ(pos.x, 8) << "tags take no room";
  find_text_char_position(pos, "ab\n", 3, 999999, 0, true, -2);
  EXPECT_EQ(pos.x, 0) << "the end after a final newline is on a new line";
  EXPECT_EQ(pos.y, 10);
  find_text_char_position(pos, "ab", 1, 999999, 1, true, -2);
  EXPECT_EQ(pos.x, 9) << "the edged font's offset";
}

TEST_F(TextTest, CharacterAtPoint) {
  struct Case {
    const char* text;
    int wide;
    XYPair point;
    int charnum;
    bool exact;
    int x;
  } cases[] = {
      {"ab cd", 24, {9, 3}, 1, true, 8},
      {"ab cd", 24, {0, 0}, 0, true, 0},
      {"ab cd", 24, {20, 3}, 2, true, 16},     // right of a line ended by a space
      {"ab cd", 24, {100, 15}, 5, false, 16},  // right of the last line: the end
      {"ab cd", 24, {0, 50}, 5, false, 16},    // below the text
      {"ab cd", 24, {3, 12}, 3, true, 0},
      {"abcdef", 24, {30, 3}, 3, false, 0},    // right of a line that ran on
      {"ab\ncd", 999999, {40, 3}, 2, true, 16},  // right of a newline
      {"a${K4}bc", 999999, {12, 3}, 6, true, 8},
  };
  for (const Case& c : cases) {
    TextCharPos pos;
    // For a point to the right of a line that was cut inside a word, the answer is the first
    // character of the next line, so "abcdef" in 24 pixels gives number 3 at x = 0 and no exact
    // hit. A line that ends in a space or newline gives that character instead.
    find_text_char_at_point(pos, c.point, c.text, c.wide, XYPair{0, 0}, 0, true, true);
    EXPECT_EQ(pos.charnum, c.charnum) << c.text << " at " << c.point.x << "," << c.point.y;
    EXPECT_EQ(bool(pos.exacthit), c.exact) << c.text << " at " << c.point.x << "," << c.point.y;
    EXPECT_EQ(pos.x, c.x) << c.text << " at " << c.point.x << "," << c.point.y;
  }
  TextCharPos pos;
  // The point is taken relative to the origin: 105 - 100 = 5 and 53 - 50 = 3, which is inside the
  // cell of "a".
  find_text_char_at_point(pos, XYPair{105, 53}, "abc", 999999, XYPair{100, 50}, 0, true, true);
  EXPECT_EQ(pos.charnum, 0) << "the origin moves the text";
}

TEST_F(TextTest, Truncation) {
  EXPECT_EQ(text_truncate("abcdefgh", 64, 0, false, true), "abcdefgh");
  EXPECT_EQ(text_truncate("abcdefgh", 40, 0, false, false), "abcde");
  // The dots are three characters, 24 of the 40 pixels, which leaves room for two letters.
  EXPECT_EQ(text_truncate("abcdefgh", 40, 0, false, true), "ab...");
  // The cut text ends with tags that put colour, background and font back, so whatever is appended
  // later doesn't inherit them. With dots, these tags come before the dots.
  EXPECT_EQ(text_truncate("${K4}abcdefgh", 40, 0, true, false), "${K4}abcde${K-1}${KB-1}${F-1}");
  EXPECT_EQ(text_truncate("${K4}abcdefgh", 40, 0, true, true), "${K4}ab${K-1}${KB-1}${F-1}...");

  EXPECT_EQ(text_truncate_width("abcdefgh", 64, 0, false, true), "abcdefgh");
  // text_truncate_width drops characters from the front and keeps the end of the text.
  EXPECT_EQ(text_truncate_width("abcdefgh", 40, 0, false, false), "defgh");
  EXPECT_EQ(text_truncate_width("abcdefgh", 40, 0, false, true), "...gh");
  // The tags from the part cut away are kept, so the remaining letters have the same colours as in
  // the full text.
  EXPECT_EQ(text_truncate_width("${K4}abc${KB1}defgh", 40, 0, true, false), "${K4}${KB1}defgh");
}

TEST_F(TextTest, KeyAndHighlightMarkup) {
  EXPECT_EQ(ticks_to_key_markup("press `Z` now", 7), "press ${K7}Z${K-1} now");
  EXPECT_EQ(ticks_to_key_markup("`a` and `b`", 3), "${K3}a${K-1} and ${K3}b${K-1}");
  EXPECT_EQ(hilite("x", 12), "${K12}x${K-1}");
  uilook[3] = 33;
  uilook[4] = 44;
  // Without a colour, hilite picks between uilook[3] and uilook[4]. The test can't tell which one
  // is current, so it accepts both.
  std::string flashing = hilite("x");
  EXPECT_TRUE(flashing == "${K33}x${K-1}" || flashing == "${K44}x${K-1}") << flashing;

  uilook[5] = 55;
  uilook[8] = 88;
  int32_t p = 0;
  // The match position counts from 1. A p of 0 means no position yet, and the call sets it to 1,
  // the "A". Letters are compared without regard to case, but the text keeps its own.
  EXPECT_EQ(highlight_typed_match("Apple", "ap", p), "${KB55}Ap${KB-1}ple");
  EXPECT_EQ(p, 1);
  p = 2;
  EXPECT_EQ(highlight_typed_match("Apple", "PPx", p), "A${KB55}pp${KB-1}le")
      << "compared up to the first difference";
  p = 1;
  // One character is marked even when nothing matches. In the next case a tag stands at that
  // position, so the marked run is empty and the tag is left whole.
  EXPECT_EQ(highlight_typed_match("Apple", "z", p), "${KB55}A${KB-1}pple");
  EXPECT_EQ(highlight_typed_match("${K4}x", "z", p), "${KB55}${KB-1}${K4}x");
  EXPECT_EQ(highlight_typed_match("Apple", "", p), "Apple");
  p = 1;
  // The extra argument places the match at the fifth character, moves p there and switches the
  // colour from uilook[5] to uilook[8].
  EXPECT_EQ(highlight_typed_match("pineapple", "app", p, 5), "pine${KB88}app${KB-1}le");
  EXPECT_EQ(p, 5);

  // The result is an index from 0: empty lines at the end are skipped, and the one in the middle
  // doesn't matter. A list with nothing but empty lines gives -1.
  EXPECT_EQ(last_nonempty_line({"a", "", "b", "", ""}), 2);
  EXPECT_EQ(last_nonempty_line({"", ""}), -1);
  EXPECT_EQ(last_nonempty_line({}), -1);
}

// ---- Screenshot names ----------------------------------------------------------------------

TEST_F(TextTest, ScreenshotNamesAreNeverTaken) {
  namespace fs = std::filesystem;
  std::random_device rd;
  // The random number keeps test runs that share a temporary directory from seeing each other's
  // files.
  fs::path dir = fs::temp_directory_path() / ("qnd_shots_" + std::to_string(rd()));
  fs::create_directories(dir);
  std::string saved_dir = screenshot_dir;
  screenshot_dir = dir.string();
  // The stream is a temporary, so the file is closed and on disk before the next statement looks
  // for it.
  auto touch = [&](const std::string& name) { std::ofstream(dir / name).put('x'); };

  std::string base = (dir / "quendaro").string();
  EXPECT_EQ(next_screenshot_filename(), base + "0000");
  EXPECT_EQ(next_screenshot_filename(), base + "0000") << "nothing was written yet";
  touch("quendaro0000.gif");
  touch("quendaro0001.jpeg");
  // The extension doesn't matter: a .gif holds 0000 and a .jpeg holds 0001, so the first free
  // number is 2.
  EXPECT_EQ(next_screenshot_filename(), base + "0002");
  fs::remove(dir / "quendaro0000.gif");
  touch("quendaro0002.bmp");
  EXPECT_EQ(next_screenshot_filename(), base + "0003") << "the counter goes on from the last";

  // Past 9999 the name grows a digit rather than reusing "0000".
  for (int i = 3; i <= 9999; i++) {
    char name[32];
    std::snprintf(name, sizeof name, "quendaro%04d.png", i);
    touch(name);
  }
  // 0000 was removed above. It has to exist again so that all ten thousand four-digit names are
  // taken.
  touch("quendaro0000.png");
  EXPECT_EQ(next_screenshot_filename(), base + "10000");

  // screenshot_dir is a global, so it must stop pointing at the directory before that is deleted.
  screenshot_dir = saved_dir;
  fs::remove_all(dir);
}


}  // namespace
