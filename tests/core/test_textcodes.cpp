/*
 * Checks the text helpers that expand codes, decode escapes, compare names and fill in help
 * templates. The text code tests replace the game's lookups with functions over a small fixed
 * party, so the expected names do not depend on a loaded game. The escape tests switch the global
 * font type and read warnings through LogCapture, while the template tests point desktop_dir at a
 * temporary folder. Each of these changes is undone before the next test, because it reaches
 * beyond the test that made it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/needs_gamedata.h"
#include "core/needs_script.h"
#include "core/textcodes.h"
#include "storage/folders.h"
#include "support/core_state_hooks.h"
#include "support/log_capture.h"

namespace {

// A party of our own: slot 0 hero 5, slot 2 hero 1, slot 7 hero 9 (in the
// reserve, not the active party).
struct FakeHero {
  int slot;
  int id;
  const char* name;
};
const FakeHero fake_party[] = {{0, 5, "Alma"}, {2, 1, "Bert"}, {7, 9, "Cato"}};

// Gives the slot of a hero, or -1 when the party does not have them, which sends ${H3} to
// fake_def_name.
int fake_find_hero(int id) {
  for (const FakeHero& h : fake_party)
    if (h.id == id) return h.slot;
  return -1;
}
int fake_slot_id(int slot) {
  for (const FakeHero& h : fake_party)
    if (h.slot == slot) return h.id;
  return -1;
}
// An empty slot has an empty name, so ${P3} expands to nothing.
std::string fake_slot_name(int slot) {
  for (const FakeHero& h : fake_party)
    if (h.slot == slot) return h.name;
  return "";
}
std::string fake_def_name(int id) { return "Def" + std::to_string(id); }
std::string fake_button(int code) { return "Button" + std::to_string(code); }

class TextCodes : public ::testing::Test {
 protected:
  void SetUp() override {
    // The order matters: the two functions returning int share one signature and the three
    // returning text another, so a swapped pair would still compile.
    set_text_code_sources({fake_find_hero, fake_slot_id, fake_slot_name, fake_def_name, fake_button});
    global_variables[7] = -42;
    global_variables[50000] = 3;
    // The string contains a code itself, which shows that inserted text is not expanded again.
    plotstrings[2].text = "str ${V7}";
  }
  // The sources and the game state are global, so both are put back for the tests that follow.
  void TearDown() override {
    reset_text_code_sources();
    global_variables[7] = 0;
    global_variables[50000] = 0;
    plotstrings[2].text.clear();
  }
};

// H looks up a hero id, P a slot, and C counts the filled slots of the active party: ${C1} skips
// the empty slot 1 and finds Bert in slot 2, while ${C2} is empty because Cato in slot 7 is not
// counted. Codes with a bad number stay as written, but an unknown letter gets its number
// rewritten, so ${X007} becomes ${X7}.
TEST_F(TextCodes, CodesExpandForTheRunningGame) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"${H1}", "Bert"},          {"${h1}", "Bert"},         {"${H01}", "Bert"},
      {"${H3}", "Def3"},          {"${H-1}", "${H-1}"},      {"${Hx}", "${Hx}"},
      {"${H 1x}", "${H 1x}"},     {"${P3}", ""},             {"${P7}", "Cato"},
      {"${P41}", "${P41}"},       {"${C0}", "Alma"},         {"${C1}", "Bert"},
      {"${C2}", ""},              {"${V7}", "-42"},          {"${V50000}", "3"},
      {"${V50001}", ""},          {"${V000}", "0"},          {"${S2}", "str ${V7}"},
      {"${S999}", ""},            {"${X007}", "${X7}"},      {"${B3}", "Button3"},
      {"${b0}", "Button0"},       {"a ${P0}, ${P2}!", "a Alma, Bert!"},
      // The closing brace is looked for from the fourth character on, so a
      // one-character code swallows the next code and both stay as written.
      {"a${H} ${V7}b", "a${H} ${V7}b"},
      {"${V7", "${V7"},           {"no codes", "no codes"},  {"$${V7}}", "$-42}"},
  };
  for (const Case& c : cases) EXPECT_EQ(embed_text_codes(c.text), c.expected) << c.text;
}

TEST_F(TextCodes, CallbackSeesValidCodesOnlyAndMayChangeThem) {
  std::vector<std::string> seen;
  // The callback gets the code without its braces and the text about to be inserted. Clearing that
  // text removes the code from the result; ${Hq} has no valid number, so it never gets here and
  // stays.
  auto empty_all = [](const std::string& code, std::string& replacement, void* a, void*, void*) {
    static_cast<std::vector<std::string>*>(a)->push_back(code + "=" + replacement);
    replacement.clear();
  };
  EXPECT_EQ(embed_text_codes("x${V7}y${Hq}z${P0}", -1, empty_all, &seen), "xy${Hq}z");
  EXPECT_EQ(seen, (std::vector<std::string>{"V7=-42", "P0=Alma"}));
}

TEST_F(TextCodes, SaveSlotCodesComeFromTheSlotButButtonsStayLive) {
  // No save slot can be read without save games: the code stays, the
  // button name is still looked up.
  EXPECT_EQ(embed_text_codes("${V7} ${B2}", 3), "${V7} Button2");
}

TEST_F(TextCodes, EmbedtextCutsToTheMaximumLength) {
  std::string text = "${P0}${P2}";
  // The limit applies after expansion: "AlmaBert" is cut to six characters.
  embedtext(text, 6);
  EXPECT_EQ(text, "AlmaBe");
  text = "${P0}";
  // A limit of 0 means no cut at all.
  embedtext(text, 0);
  EXPECT_EQ(text, "Alma");
}

TEST(TextCodesColour, ColourMarkup) {
  EXPECT_EQ(fgcol_text("hi", 12), "${K12}hi${K-1}");
  EXPECT_EQ(fgcol_text_or_code(5, "hi"), "${K5}hi${K-1}");
  // Empty text gives the opening code alone, so the colour is not switched back.
  EXPECT_EQ(fgcol_text_or_code(5, ""), "${K5}");
}

// ---- Backslash escapes ----------------------------------------------------------

TEST(BackslashCodes, DecodesAndDropsBadEscapes) {
  game_font_bits[0] = 1;
  // Escapes are three decimal digits: 065 is "A". A bad one is dropped as far as it was read, so
  // "a\1xb" loses the "x" too, while "\300" and "\q" do not start an escape and stay. Tabs fill up
  // to the next multiple of four columns: one space after "abc", four after "abcd".
  struct Case {
    std::string text;
    std::string expected;
    const char* message;   // expected in the log, or null for none
  } cases[] = {
      {"\\065", "A", nullptr},
      {"x\\256y", "xy", "ctx Bogus backslash ascii escape code (larger than 255) in string \"x\\256y\""},
      {"a\\1xb", "ab", "ctx Bogus backslash ascii escape code in string \"a\\1xb\""},
      {"\\300", "\\300", nullptr},
      {"\\q", "\\q", nullptr},
      {"ab\\", "ab", "ctx Bogus backslash code (mode=1) at end of string \"ab\\\""},
      {"ab\\06", "ab", "ctx Bogus backslash code (mode=2) at end of string \"ab\\06\""},
      {"\\n\\r\\t\\\\", "\n\r\t\\", nullptr},
      {"\tx", "    x", nullptr},
      {"abc\tx", "abc x", nullptr},
      {"abcd\tx", "abcd    x", nullptr},
  };
  for (const Case& c : cases) {
    // A fresh capture per case keeps an earlier message from satisfying a later check.
    LogCapture log;
    bool warn = true;
    EXPECT_EQ(decode_backslash_codes(c.text, "ctx", warn), c.expected) << c.text;
    if (c.message)
      EXPECT_TRUE(log.contains(c.message)) << c.text << "\n" << log.text();
    else
      EXPECT_FALSE(log.contains("Bogus")) << c.text;
  }
  game_font_bits[0] = 0;
}

TEST(BackslashCodes, CharactersTheFontLacksAreReportedOnce) {
  const std::string text = "caf\xe9\x01";
  {
    game_font_bits[0] = 0;   // 7-bit ASCII
    LogCapture log;
    bool warn = true;
    // Characters the font lacks are logged one by one but stay in the result.
    EXPECT_EQ(decode_backslash_codes(text, "f.txt", warn), text);
    EXPECT_TRUE(log.contains("decode_backslash_codes: found nonprintable char 233"));
    EXPECT_TRUE(log.contains("decode_backslash_codes: found nonprintable char 1"));
    EXPECT_EQ(log.count("apparently aren't in your font"), 2);   // the log line and the box
    EXPECT_TRUE(log.contains("f.txt This string contains characters which apparently aren't in "
                             "your font. Maybe your text editor saved the file using the wrong "
                             "encoding? Expected 7-bit ASCII. (Press ESC to skip warnings)"));
  }
  {
    game_font_bits[0] = 1;   // Latin-1 has 233 but not 1
    LogCapture log;
    bool warn = true;
    decode_backslash_codes("caf\xe9", "f.txt", warn);
    EXPECT_FALSE(log.contains("nonprintable"));
    // 0x90 is 144, which Latin-1 cannot show either, so the advice now names that encoding.
    decode_backslash_codes("\x90", "f.txt", warn);
    EXPECT_TRUE(log.contains("Expected Latin-1."));
  }
  {
    LogCapture log;
    // With warn off the character is still logged, but the advice about the encoding is not given.
    bool warn = false;
    decode_backslash_codes("\x90", "f.txt", warn);
    EXPECT_TRUE(log.contains("nonprintable char 144"));
    EXPECT_FALSE(log.contains("apparently"));
  }
  game_font_bits[0] = 0;
}

// ---- Natural order --------------------------------------------------------------------

TEST(NaturalCompare, Order) {
  // Runs of digits compare as numbers, so 9 comes before 10. A run starting with 0 does not: in
  // "file010" against "file9" the "0" is below the "9". Nor does one beyond 64 bits, where the
  // 20-digit number ranks above the 21-digit one because "9" is above "1".
  struct Case {
    const char* a;
    const char* b;
    bool ignore_case;
    int expected;
  } cases[] = {
      {"file9", "file10", false, -1},
      {"file10", "file9", false, 1},
      {"file010", "file9", false, -1},   // a run starting with 0 goes by characters
      {"file10", "file10", false, 0},
      {"file10a", "file10", false, 1},
      {"a2b10", "a2b9", false, 1},
      {"File", "file", false, -1},
      {"File", "file", true, 0},
      {"abc", "ABD", true, -1},
      {"", "", false, 0},
      {"", "a", false, -1},
      {"\xe9", "z", false, 1},   // unsigned bytes
      // Too long for 64 bits: compared character by character.
      {"99999999999999999999", "100000000000000000000", false, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(natural_compare(c.a, c.b, c.ignore_case), c.expected) << c.a << " vs " << c.b;
}

// ---- Help templates -----------------------------------------------------------------

class HelpTemplates : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test name in the path gives each test its own folder.
    dir_ = std::filesystem::temp_directory_path() /
           ("qnd_help_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // The folder has to exist before write is called, since an ofstream does not create
    // directories.
    std::filesystem::create_directories(dir_ / "qndhelp");
    saved_docs_ = desktop_dir;
    desktop_dir = dir_.string();
    // The two line ends at the end are dropped on insertion, so "hello" fits into a running line.
    write("template_greet", "hello\n\n");
    write("template_outer", "[{{greet}}]\n");
    write("template_loop", "x{{loop}}");
    write("template_a b-c.d", "odd");
  }
  void TearDown() override {
    desktop_dir = saved_docs_;
    std::filesystem::remove_all(dir_);
  }
  void write(const std::string& key, const std::string& text) {
    // The stream is a temporary, so the file is closed and complete when the statement ends.
    std::ofstream(dir_ / "qndhelp" / (key + ".txt"), std::ios::binary) << text;
  }
  std::filesystem::path dir_;
  std::string saved_docs_;
};

TEST_F(HelpTemplates, ReplacesNestedTemplatesAndKeepsMissingOnes) {
  std::string text = "A {{greet}} B {{outer}} {{nope}} {{a/b}} {{a b-c.d}} {{greet";
  expand_help_templates(text, "myhelp");
  // The text of "outer" brings in {{greet}}, which is expanded in turn. A name without a template
  // file and a "{{" that is never closed both stay as written.
  EXPECT_EQ(text, "A hello B [hello] {{nope}} {{a/b}} odd {{greet");
}

TEST_F(HelpTemplates, SelfIncludingTemplateStopsAfterFiftyReplacements) {
  LogCapture log;
  std::string text = "{{loop}}";
  expand_help_templates(text, "myhelp");
  // Each replacement turns {{loop}} into x{{loop}}, so the limit of fifty leaves fifty "x" and one
  // open template, and the stop is logged.
  EXPECT_EQ(text, std::string(50, 'x') + "{{loop}}");
  EXPECT_TRUE(log.contains("Excessive replacements or length expanding help file myhelp"));
}

}  // namespace
