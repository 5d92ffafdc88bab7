// UTF-8 lengths, encoding, validation, composition and the conversion of
// clipboard text into 8-bit game text.
#include "core/utf8.h"

#include <gtest/gtest.h>

#include <string>

#include "support/log_capture.h"

namespace {

TEST(Utf8, EncodeAndCharLength) {
  struct Case {
    uint32_t cp;
    std::string bytes;
  } cases[] = {
      {0x41, "A"},           {0x7F, "\x7F"},         {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},   {0x800, "\xE0\xA0\x80"}, {0x20AC, "\xE2\x82\xAC"},
      {0xFFFF, "\xEF\xBF\xBF"}, {0x10000, "\xF0\x90\x80\x80"}, {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const Case& c : cases) {
    char buf[4] = {};
    int n = utf8_encode(buf, c.cp);
    EXPECT_EQ(std::string(buf, n), c.bytes) << std::hex << c.cp;
    EXPECT_EQ(utf8_char_length(c.cp), static_cast<int>(c.bytes.size()));
    EXPECT_EQ(utf8_length(c.bytes.c_str()), 1);
  }
  char buf[4] = {'x', 'x', 'x', 'x'};
  EXPECT_EQ(utf8_encode(buf, 0x110000), 0);
  EXPECT_EQ(buf[0], 'x');
  EXPECT_EQ(utf8_char_length(0x110000), 0);
}

TEST(Utf8, LengthReportsWhereTextGoesBad) {
  struct Case {
    const char* text;
    int length;
  } cases[] = {
      {"", 0},
      {"abc", 3},
      {"a\xC3\xA9z", 3},
      {"\xC0\x80", -2},                 // overlong zero
      {"ab\xC0\x80", -4},               // two good characters first
      {"\xE0\x80\xAF", -2},             // overlong three-byte form
      {"\xED\xA0\x80", -2},             // encoded surrogate
      {"\xF4\x90\x80\x80", -2},         // above U+10FFFF
      {"\x80", -2},                     // stray continuation byte
      {"ok\xE2", -1},                   // ends inside a character
      {"\xF0\x9F\x98", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(utf8_length(c.text), c.length) << c.text;
  EXPECT_EQ(utf8_length(nullptr), 0);
}

TEST(Utf8, QuickCountAndSkip) {
  const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z";   // a é € 😀 z
  EXPECT_EQ(utf8_count_chars(text.c_str(), static_cast<int>(text.size())), 5);
  EXPECT_EQ(utf8_count_chars(text.c_str(), 2), 2);   // "a" and the start of é
  EXPECT_EQ(utf8_skip_chars(text.c_str(), 0), 0);
  EXPECT_EQ(utf8_skip_chars(text.c_str(), 3), 6);
  EXPECT_EQ(utf8_skip_chars(text.c_str(), 4), 10);
  EXPECT_EQ(utf8_skip_chars(text.c_str(), 99), static_cast<int>(text.size()));
  // A lead byte at the very end is never measured past the terminator.
  EXPECT_EQ(utf8_skip_chars("a\xC3", 5), 2);
}

TEST(Utf8, DecodeToUtf16AndBack) {
  auto units = utf8_decode_utf16("a\xC3\xA9\xF0\x9F\x98\x80");
  ASSERT_TRUE(units.has_value());
  EXPECT_EQ(*units, std::u16string(u"a\u00E9?"));   // U+1F600 is one "?"
  EXPECT_FALSE(utf8_decode_utf16("\xC0\x80").has_value());
  EXPECT_FALSE(utf8_decode_utf16("x\xE2").has_value());
  ASSERT_TRUE(utf8_decode_utf16(nullptr).has_value());
  EXPECT_TRUE(utf8_decode_utf16(nullptr)->empty());

  const char16_t back[] = {u'a', 0x00E9, 0x20AC, 0xD83D};   // a lone surrogate stays alone
  EXPECT_EQ(utf16_to_utf8(back, 4), "a\xC3\xA9\xE2\x82\xAC\xED\xA0\xBD");
  EXPECT_EQ(utf16_to_utf8(back, 0), "");
  EXPECT_EQ(utf16_to_utf8(back, -3), "");
}

TEST(Utf8, Composition) {
  char16_t out[8];
  // e + acute, A + macron, a mark that composes with a mark, and no pair.
  EXPECT_EQ(compose_utf16(u"e\u0301x", out, 8), 2);
  EXPECT_EQ(std::u16string(out), u"\u00E9x");
  EXPECT_EQ(compose_utf16(u"A\u0304", out, 8), 1);
  EXPECT_EQ(out[0], 0x0100);
  EXPECT_EQ(compose_utf16(u"\u0308\u0301", out, 8), 1);
  EXPECT_EQ(out[0], 0x0344);
  EXPECT_EQ(compose_utf16(u"\u04E9\u0308", out, 8), 1);   // the table's last row
  EXPECT_EQ(out[0], 0x04EB);
  // A composed character takes no second mark: the mark stays itself.
  EXPECT_EQ(compose_utf16(u"e\u0301\u0301", out, 8), 2);
  EXPECT_EQ(std::u16string(out), u"\u00E9\u0301");
  // Capacity 1 holds only the terminator; 3 holds two units.
  out[0] = u'z';
  EXPECT_EQ(compose_utf16(u"abc", out, 1), 0);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(compose_utf16(u"abc", out, 3), 2);
  EXPECT_EQ(std::u16string(out), u"ab");

  char bytes[8];
  EXPECT_EQ(compose_to_8bit(u"e\u0301A\u0304\u20AC", bytes, 8), 3);
  EXPECT_EQ(std::string(bytes), "\xE9??");
}

TEST(Utf8, ToGameText) {
  EXPECT_EQ(utf8_to_8bit(""), "");
  EXPECT_EQ(utf8_to_8bit("plain"), "plain");
  EXPECT_EQ(utf8_to_8bit("e\xCC\x81"), "\xE9");           // e + U+0301
  EXPECT_EQ(utf8_to_8bit("A\xCC\x84"), "?");              // U+0100 is beyond 8 bits
  EXPECT_EQ(utf8_to_8bit("caf\xC3\xA9 \xF0\x9F\x98\x80"), "caf\xE9 ?");
  EXPECT_EQ(utf8_to_latin1("\xC3\xBF"), "\xFF");

  LogCapture log;
  EXPECT_EQ(utf8_to_8bit("\xC0\x80"), "\xC0\x80");        // invalid: kept as it is
  EXPECT_TRUE(log.contains("! utf8_length(\xC0\x80) failed"));
}

}  // namespace
