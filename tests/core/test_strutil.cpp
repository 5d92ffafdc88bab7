// String utilities: field fitting, splitting, wrapping, replacing, filters,
// escapes, parsing and packing into word arrays.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_gamedata.h"
#include "core/os.h"
#include "core/strutil.h"
#include "support/temp_log.h"

namespace fs = std::filesystem;

namespace {

using Pieces = std::vector<std::string>;

// Gives the bug reports a log of their own and puts the font back to ASCII.
class StrUtil : public TempLogTest {
 protected:
  StrUtil() : TempLogTest("strutil", kTempLogResetErrors | kTempLogToFile) {}
  // The base class sets up the log first; the font is then reset so that a test starts from ASCII
  // whatever ran before it.
  void SetUp() override {
    TempLogTest::SetUp();
    set_font_type(0);
  }
  void TearDown() override {
    set_font_type(0);
    TempLogTest::TearDown();
  }
  // Replaces the whole global font with 1024 zero words and puts the type in the first: 0 for
  // ASCII, 1 for Latin-1. The result stays in force for later tests, which is why TearDown calls
  // this too.
  static void set_font_type(int type) {
    game_font_bits.assign(1024, 0);
    game_font_bits[0] = type;
  }
};

// The mode chooses which end survives a cut, whichever side is padded: mode 1 keeps the right part
// and mode 2 the left, so rpad_string with mode 1 also turns "abcdef" into "cdef". A negative
// width in mode 0 leaves the text as it is.
TEST(StrUtilPad, FitsToField) {
  struct Case {
    bool left;
    std::string text, pad;
    int width, mode;
    std::string expected;
  } cases[] = {
      {true, "abc", "0", 5, 0, "00abc"},
      {true, "abcdef", "0", 4, 0, "abcdef"},   // mode 0 never cuts
      {true, "abcdef", "0", 4, 1, "cdef"},     // keeps the right part
      {true, "abcdef", "0", 4, 2, "abcd"},     // keeps the left part
      {true, "ab", "xyz", 4, 1, "xxab"},       // only the first pad character
      {true, "ab", "", 4, 1, "ab"},            // no pad text: no padding
      {true, "abc", " ", 3, 0, "abc"},
      {true, "abc", " ", 0, 1, ""},
      {true, "abc", " ", -1, 0, "abc"},
      {false, "ab", ".", 4, 0, "ab.."},
      {false, "abcdef", ".", 4, 0, "abcdef"},
      {false, "abcdef", ".", 4, 2, "abcd"},
      {false, "abcdef", ".", 4, 1, "cdef"},
      {false, "", "-", 3, 1, "---"},
  };
  for (const Case& c : cases) {
    std::string got = c.left ? lpad_string(c.text, c.pad, c.width, c.mode)
                             : rpad_string(c.text, c.pad, c.width, c.mode);
    EXPECT_EQ(got, c.expected) << (c.left ? "lpad " : "rpad ") << c.text << " w" << c.width
                               << " m" << c.mode;
  }
}

// The number of pieces is one more than the number of separators, so empty text still gives one
// empty piece. An empty separator splits nothing.
TEST(StrUtilSplit, PiecesBetweenSeparators) {
  struct Case {
    std::string text, sep;
    Pieces expected;
  } cases[] = {
      {"a,,b,", ",", {"a", "", "b", ""}},
      {"abc", ",", {"abc"}},
      {"", ",", {""}},
      {",", ",", {"", ""}},
      {"a b c", " ", {"a", "b", "c"}},
      {"a::b", "::", {"a", "b"}},
      {"a,b", "", {"a,b"}},
  };
  for (const Case& c : cases) {
    // The old content shows that split replaces the output vector and does not append to it.
    Pieces got = {"stale"};
    split(c.text, got, c.sep);
    EXPECT_EQ(got, c.expected) << "split of " << c.text;
  }
}

TEST(StrUtilSplit, FieldAndFirstSpace) {
  EXPECT_EQ(split_field("a,b,c", 0, ",", "d"), "a");
  EXPECT_EQ(split_field("a,b,c", 2, ",", "d"), "c");
  // Negative numbers count from the end: of three fields, -1 is the last and -3 the first, so -4
  // is outside and gives the default.
  EXPECT_EQ(split_field("a,b,c", -1, ",", "d"), "c");
  EXPECT_EQ(split_field("a,b,c", -3, ",", "d"), "a");
  EXPECT_EQ(split_field("a,b,c", 3, ",", "d"), "d");
  EXPECT_EQ(split_field("a,b,c", -4, ",", "d"), "d");
  // The text after the last comma is a field that exists but is empty, so the default is not used.
  EXPECT_EQ(split_field("a,b,", -1, ",", "d"), "");

  std::string before, after;
  split_at_first("take the key", before, after);
  EXPECT_EQ(before, "take");
  EXPECT_EQ(after, "the key");
  // Without a space everything goes to the first part, and the second is cleared rather than left
  // at "the key".
  split_at_first("alone", before, after);
  EXPECT_EQ(before, "alone");
  EXPECT_EQ(after, "");
  // The input may be one of the outputs.
  std::string text = "left right";
  split_at_first(text, text, after);
  EXPECT_EQ(text, "left");
  EXPECT_EQ(after, "right");
}

// A line longer than the width breaks at the last space among its first width + 1 characters, and
// that space is dropped. "the cat sat on" at 7 has one in eighth place, so "the cat" fits whole.
// If the space comes before width / 2, counted from 1, the line is cut at the width instead: at 6,
// a space in place 2 is too early and one in place 3 is enough.
TEST(StrUtilWrap, WrapPoints) {
  struct Case {
    std::string text;
    int width;
    std::string expected;
  } cases[] = {
      {"abcd efgh", 4, "abcd|efgh"},
      {"abcdefghij", 4, "abcd|efgh|ij"},           // hard breaks inside a word
      {"abc", 4, "abc"},                           // short text unchanged
      {"ab|cdefgh", 4, "ab|cdef|gh"},              // an existing break is kept
      {"the cat sat on", 7, "the cat|sat on"},
      {"a bcdefgh", 6, "a bcde|fgh"},              // space too early: hard break
      {"ab cdefgh", 6, "ab|cdefgh"},               // a space at width / 2 counts
      {"abcd", 4, "abcd"},
      {"abcd ", 4, "abcd|"},
      {"", 4, ""},
      {"abc", 0, "a|b|c"},                         // a width below 1 still ends
  };
  for (const Case& c : cases) EXPECT_EQ(wordwrap(c.text, c.width, "|"), c.expected) << c.text;
}

// Wrapping drops spaces and line ends, so a line's start cannot be found by adding up lengths.
// "the cat sat on the mat" at width 4 gives six words starting at 0, 4, 8, 12, 15 and 19, while
// the hard breaks in "abcdefghij" drop nothing and give 0, 4 and 8.
TEST_F(StrUtil, LinePositionsFollowTheWrap) {
  for (std::string text : {"the cat sat on the mat", "abcdefghij", "ab\ncd ef\n", "a  b", ""}) {
    Pieces lines;
    split(wordwrap(text, 4, "\n"), lines, "\n");
    std::vector<int> positions;
    split_line_positions(text, lines, positions, "\n");
    ASSERT_EQ(positions.size(), lines.size());
    for (size_t i = 0; i < lines.size(); i++)
      EXPECT_EQ(text.substr(size_t(positions[i]), lines[i].size()), lines[i]) << text << " line " << i;
  }
  EXPECT_EQ(log().find("split_line_positions buggy"), std::string::npos);

  std::vector<int> positions;
  // The two lines hold four characters of a six-character text, and the mismatch is reported in
  // the log.
  split_line_positions("abcdef", {"abc", "x"}, positions, "\n");   // lines too short
  EXPECT_NE(log().find("split_line_positions buggy or called with bad args"), std::string::npos);
}

// The search goes on after the inserted text, so "a" to "aa" ends after three hits and six
// letters. A maximum of -1 means no limit and 0 means no replacement; an empty search text matches
// nothing.
TEST(StrUtilReplace, CountsAndNeverRescans) {
  struct Case {
    std::string text, find, replacement;
    int max;
    bool ci;
    std::string expected;
    int count;
  } cases[] = {
      {"aaa", "a", "aa", -1, false, "aaaaaa", 3},
      {"aaa", "a", "b", 2, false, "bba", 2},
      {"aaa", "a", "b", 0, false, "aaa", 0},
      {"aaa", "", "b", -1, false, "aaa", 0},
      {"Hello hello", "HELLO", "bye", -1, true, "bye bye", 2},
      {"Hello hello", "HELLO", "bye", -1, false, "Hello hello", 0},
      {"abab", "ab", "", -1, false, "", 2},
      {"xyz", "xyzw", "q", -1, false, "xyz", 0},
  };
  for (const Case& c : cases) {
    // The text is edited in place, so a copy is used and the case table stays intact.
    std::string text = c.text;
    EXPECT_EQ(replace_substring(text, c.find, c.replacement, c.max, c.ci), c.count) << c.text;
    EXPECT_EQ(text, c.expected) << c.text;
  }
}

TEST(StrUtilReplace, CallbackSeesTheMatchAsWritten) {
  std::string text = "One one ONE";
  int calls = 0;
  // The callback counts its calls through the user pointer. It gets each match in its own spelling
  // although case is ignored, and since "[One]" contains a match again, exactly three calls prove
  // that results are not searched.
  auto wrap = [](const std::string& match, void* user) -> std::string {
    ++*static_cast<int*>(user);
    return "[" + match + "]";
  };
  EXPECT_EQ(replace_substring_callback(text, "one", wrap, &calls, -1, true), 3);
  EXPECT_EQ(text, "[One] [one] [ONE]");
  EXPECT_EQ(calls, 3);
}

TEST(StrUtilSearch, PrefixesAndIniLines) {
  EXPECT_TRUE(starts_with("abc", ""));
  EXPECT_TRUE(starts_with("abc", "ab"));
  EXPECT_FALSE(starts_with("abc", "Ab"));
  EXPECT_FALSE(starts_with("ab", "abc"));

  EXPECT_EQ(common_prefix_length("abcd", "abxd"), 2);
  EXPECT_EQ(common_prefix_length("abc", "abc"), 3);
  EXPECT_EQ(common_prefix_length("", "abc"), 0);
  // A null text has no characters in common with anything, so the answer is 0.
  EXPECT_EQ(common_prefix_length(nullptr, "abc"), 0);

  // The key is compared without regard to case and must be followed by "=", with spaces allowed
  // around it. Outer spaces of the value go, inner ones stay, as in "sdl fb".
  struct Case {
    std::string line, key;
    bool matches;
    std::string value;
  } cases[] = {
      {"gfx.backend=sdl", "gfx.backend", true, "sdl"},
      {"GFX.Backend   =  sdl fb  ", "gfx.backend", true, "sdl fb"},
      {"gfx.backend=", "gfx.backend", true, ""},
      {"gfx.backends=sdl", "gfx.backend", false, ""},   // a longer key
      {"gfx.backend sdl", "gfx.backend", false, ""},
      {"gfx", "gfx.backend", false, ""},
  };
  for (const Case& c : cases) {
    std::string value = "unchanged";
    EXPECT_EQ(ini_line_value(c.line, c.key, value), c.matches) << c.line;
    // The value is compared for a matching line only; what a miss leaves in it is not part of this
    // check.
    if (c.matches) {
      EXPECT_EQ(value, c.value) << c.line;
    }
  }
}

TEST_F(StrUtil, FiltersAndIdentifiers) {
  EXPECT_EQ(exclude_chars("a-b_c d", "-_ "), "abcd");
  EXPECT_EQ(only_chars("a1b2c3", "0123456789"), "123");

  // Spaces go unless the second argument allows them. A leading digit empties the whole result
  // unless the third argument allows it.
  EXPECT_EQ(sanitize_identifier("my var!(x)"), "myvarx");
  EXPECT_EQ(sanitize_identifier("my var", true), "my var");
  EXPECT_EQ(sanitize_identifier("`!@#$%^&*()-+=[]{}\\|<>,.;/\"ok:?'"), "ok:?'");
  EXPECT_EQ(sanitize_identifier("2nd"), "");
  EXPECT_EQ(sanitize_identifier("2nd", false, true), "2nd");
  EXPECT_EQ(sanitize_identifier("-2nd"), "");   // begins with a digit after filtering
  // Characters the font cannot draw go too: 233 only in an ASCII font.
  EXPECT_EQ(sanitize_identifier("caf\xE9\x01"), "caf");
  // Byte 160 is dropped even in a Latin-1 font, while 233 now stays.
  set_font_type(1);
  EXPECT_EQ(sanitize_identifier("caf\xE9\xA0"), "caf\xE9");
}

TEST_F(StrUtil, EscapesDependOnTheFont) {
  EXPECT_EQ(escape_string("a\\b\nc\rd\te"), "a\\\\b\\nc\\rd\\te");
  // Codes without a letter of their own are written as three decimal digits, so 0x1F is 031, not
  // octal 037. The zero byte is added by count because a plain literal would end there.
  EXPECT_EQ(escape_string(std::string("\x01\x1F", 2) + std::string(1, '\0')), "\\001\\031\\000");
  // An ASCII font escapes everything from 127 up; Latin-1 still escapes 127 and 160 but keeps 161
  // and 255.
  EXPECT_EQ(escape_string("~\x7F\xA0\xA1\xFF"), "~\\127\\160\\161\\255");
  set_font_type(1);
  EXPECT_EQ(escape_string("~\x7F\xA0\xA1\xFF"), "~\\127\\160\xA1\xFF");

  EXPECT_EQ(rotate_ascii("abc", 1), "bcd");
  // The sum wraps at 256: 255 + 2 gives 1.
  EXPECT_EQ(rotate_ascii("\xFF", 2), "\x01");
  EXPECT_EQ(rotate_ascii("b", -1), "a");
}

// Leading white space and leading zeros pass only when strict is off. A plus sign, trailing
// characters and a lone minus fail either way. Large values keep their low 32 bits, so 4294967297,
// which is 2^32 + 1, becomes 1.
TEST(StrUtilParse, Integers) {
  struct Case {
    const char* text;
    bool strict;
    bool ok;
    int32_t value;
  } cases[] = {
      {" -12", false, true, -12},
      {" -12", true, false, 0},
      {"007", false, true, 7},
      {"007", true, false, 0},
      {"0", true, true, 0},
      {"-0", true, true, 0},
      {"-07", true, false, 0},
      {"12 ", false, false, 0},
      {"12x", false, false, 0},
      {"-", false, false, 0},
      {"", false, false, 0},
      {"+5", false, false, 0},
      {"\t\n42", false, true, 42},
      {"2147483647", true, true, INT32_MAX},
      {"-2147483648", true, true, INT32_MIN},
      {"2147483648", false, true, INT32_MIN},   // wraps as 32-bit arithmetic does
      {"4294967297", false, true, 1},
      {"99999999999999999999", false, true, int32_t(uint32_t(1661992959u))},
      {nullptr, false, false, 0},
  };
  for (const Case& c : cases) {
    // 555 must survive a failed parse, which shows that the output is written on success only.
    // str2int has no such signal and returns the given default, here -99.
    int32_t value = 555;
    bool ok = parse_int(c.text, &value, c.strict);
    EXPECT_EQ(ok, c.ok) << (c.text ? c.text : "(null)") << " strict " << c.strict;
    EXPECT_EQ(value, c.ok ? c.value : 555) << (c.text ? c.text : "(null)");
    EXPECT_EQ(str2int(c.text, -99, c.strict), c.ok ? c.value : -99);
  }
  EXPECT_TRUE(parse_int("17", nullptr));   // the answer alone
}

TEST(StrUtilParse, BooleansFlagsAndTagCodes) {
  // True is -1 and false is 0. Any number other than 0 counts as true, and text that is neither a
  // known word nor a number gives the default 7.
  struct Case {
    std::string text;
    int expected;
  } cases[] = {
      {"  Yes ", -1}, {"TRUE", -1}, {"on", -1}, {"2", -1}, {"-3", -1},
      {"no", 0},      {"False", 0}, {"OFF", 0}, {"0", 0},  {" 0 ", 0},
      {"maybe", 7},   {"", 7},      {"1x", 7},
  };
  for (const Case& c : cases) EXPECT_EQ(str2bool(c.text, 7), c.expected) << "'" << c.text << "'";

  // One flag mark is removed in place, either one or two characters long, so "---x" keeps its
  // third dash. Text without a mark comes back unchanged.
  struct Flag {
    std::string arg;
    bool is_flag;
    std::string after;
  } flags[] = {
      {"-x", true, "x"}, {"--x", true, "x"}, {"/x", true, "x"}, {"/-x", true, "x"},
      {"-", true, ""},   {"x", false, "x"},  {"", false, ""},   {"---x", true, "-x"},
  };
  for (const Flag& f : flags) {
    std::string arg = f.arg;
    EXPECT_EQ(commandline_flag(arg), f.is_flag) << f.arg;
    EXPECT_EQ(arg, f.after) << f.arg;
  }

  // At most four letters are taken and the rest must be a strict number, so "abcde1" fails at the
  // "e" and "K05" at its leading zero. The letters are filled in even on failure.
  struct Tag {
    const char* text;
    bool ok;
    std::string letters;
    int32_t number;
  } tags[] = {
      {"K5", true, "K", 5},     {"KB-1", true, "KB", -1}, {"abcd12", true, "abcd", 12},
      {"abcde1", false, "abcd", 0}, {"K05", false, "K", 0}, {"5", false, "", 0},
      {"K", false, "K", 0},     {"K 5", false, "K", 0},
  };
  for (const Tag& t : tags) {
    std::string letters;
    int32_t number = 0;
    EXPECT_EQ(split_tag_code(t.text, letters, number), t.ok) << t.text;
    EXPECT_EQ(letters, t.letters) << t.text;
    // The number has a meaning only after success.
    if (t.ok) {
      EXPECT_EQ(number, t.number) << t.text;
    }
  }
}

TEST_F(StrUtil, PacksIntoWords) {
  // Two bytes go into each word, low byte first. The third word keeps its 0x7777 because the text
  // stops before it.
  std::vector<int32_t> words(3, 0x7777);
  str2array("abc", words, 0);
  EXPECT_EQ(words[0], 'a' + 256 * 'b');
  // The high byte of a half-filled last word is cleared, not kept.
  EXPECT_EQ(words[1], 'c');   // the text ended on a low byte
  EXPECT_EQ(words[2], 0x7777);

  words.assign(3, 0x1234);
  // The offset counts bytes, so 1 is the high byte of word 0: 0x34 stays below the "x", and "y"
  // starts the next word.
  str2array("xy", words, 1);   // odd offset keeps the first low byte
  EXPECT_EQ(words[0], 0x34 + 256 * 'x');
  EXPECT_EQ(words[1], 'y');

  words.assign(1, 0);
  str2array(std::string("\x01\xFF", 2), words, 0);
  // Bytes 01 and FF form 0xFF01, which is stored as -255.
  EXPECT_EQ(words[0], int32_t(int16_t(0xFF01)));   // sign-extended from 16 bits
  EXPECT_EQ(log().find("str2array"), std::string::npos);

  words.assign(2, 0);
  // Two words hold four bytes; "e" and "f" are dropped and the shortage is logged.
  str2array("abcdef", words, 0);   // two bytes too many
  EXPECT_EQ(words[0], 'a' + 256 * 'b');
  EXPECT_EQ(words[1], 'c' + 256 * 'd');
  EXPECT_NE(log().find("str2array: input array too small: 1"), std::string::npos);

  words.assign(2, 0);
  // The "a" would land at byte -1 and is skipped, so "b" and "c" fill word 0.
  str2array("abc", words, -1);     // the start lies below the array
  EXPECT_EQ(words[0], 'b' + 256 * 'c');
}

// Only CR LF and a bare LF count as line ends. With an empty replacement they vanish, yet the CR
// between "c" and "d" stays.
TEST(StrUtilNewlines, Normalised) {
  const std::string mixed = "a\r\nb\nc\rd\r\n";
  EXPECT_EQ(normalize_newlines(mixed, "\n"), "a\nb\nc\rd\n");
  EXPECT_EQ(normalize_newlines(mixed, "\r\n"), "a\r\nb\r\nc\rd\r\n");
  EXPECT_EQ(normalize_newlines(mixed, ""), "abc\rd");
  EXPECT_EQ(normalize_newlines("a\r\r\n", "\r\n"), "a\r\r\n");   // a lone CR is kept
}

TEST_F(StrUtil, TextFilesThroughTheFileLayer) {
  const std::string path = (dir / "notes.txt").string();
  // Line ends are written as CR LF without doubling the one that already has its CR, and reading
  // turns them back into LF.
  string_to_textfile("one\ntwo\r\nthree", path);
  // Binary mode keeps the platform from translating line ends, so the bytes are compared as
  // stored.
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "one\r\ntwo\r\nthree");
  EXPECT_EQ(string_from_textfile(path), "one\ntwo\nthree");
  // A missing file reads as empty text.
  EXPECT_EQ(string_from_textfile((dir / "missing.txt").string()), "");
}

TEST(StrUtilSmall, Conversions) {
  // The sign decides: 0 and above are "ON", negative values "OFF".
  EXPECT_EQ(onoff_caption(0), "ON");
  EXPECT_EQ(onoff_caption(5), "ON");
  EXPECT_EQ(onoff_caption(-1), "OFF");
  // 0 stands for no value and gives the default; a negative number is still printed.
  EXPECT_EQ(int_str_or_default(0, "none"), "none");
  EXPECT_EQ(int_str_or_default(-4, "none"), "-4");
  EXPECT_STREQ(cstring(std::string()), "");
  const char bytes[] = {'a', '\0', 'b'};
  // The length counts, not the zero byte in the middle, and a null pointer gives empty text
  // whatever the length.
  EXPECT_EQ(blob_to_string(bytes, 3), std::string(bytes, 3));
  EXPECT_EQ(blob_to_string(nullptr, 3), "");
  EXPECT_EQ(strhash("tag"), strhash(std::string("tag")));
  EXPECT_NE(strhash("tag"), strhash("tah"));
}

}  // namespace
