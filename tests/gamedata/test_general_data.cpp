// The general data's option bits and the general settings document
// "general.reld": its defaults, limits, lazy loading and the version record
// of the editor that last saved the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <string>

#include "core/bitarray.h"
#include "core/needs_gamedata.h"
#include "fixtures/documents.h"
#include "fixtures/lumps.h"
#include "gamedata/general_settings.h"
#include "gamedata/version_info.h"
#include "storage/folders.h"
#include "storage/reload.h"
#include "storage/settings.h"
#include "support/log_capture.h"

namespace {

// The settings live in one tree that the first lookup loads and later lookups share. Tests
// therefore write the file before the first lookup, or close the tree to have it read again. The
// captured log shows when a default or a limit was used.
class GeneralSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    // Closing comes first: a tree left by another test would be used instead of this folder's
    // file.
    close_general_reld();
    workingdir = dir.path() + "/";
  }
  void TearDown() override {
    close_general_reld();
    workingdir.clear();
  }

  // Writes "general.reld" with the nodes that fill adds below its root.
  template <typename Fill>
  void write_settings(Fill fill) const {
    // Builds a tree of its own and frees it after saving, so a settings tree that is already
    // loaded does not see the change.
    Reload::Doc* doc = fixtures::new_document("general_data");
    fill(Reload::DocumentRoot(doc));
    ASSERT_TRUE(fixtures::write_document(dir.at("general.reld"), doc));
    Reload::FreeDocument(doc);
  }
  static Reload::Node* at(Reload::Node* root, const char* path) {
    // The final true creates the nodes missing along the path, so values can be set in any order
    // and a parent such as "move_hero" can have both a value and children.
    return Reload::Ext::NodeByPath(root, path, true);
  }

  fixtures::TempDir dir{"qnd_general_reld"};
  LogCapture log;
};

TEST_F(GeneralSettings, AGameWithoutTheDocumentReadsTheDefaults) {
  // This first lookup creates the tree, in memory only.
  EXPECT_TRUE(get_general_reld_bool("/mouse/move_hero/cancel_on_menu"));
  EXPECT_TRUE(log.contains("general.reld not present, creating"));
  EXPECT_EQ(Reload::NodeName(get_general_reld()), "general_data");
  struct Case {
    const char* path;
    bool value;
  };
  const Case defaults[] = {
      {"/mouse/move_hero", false},
      {"/mouse/move_hero/display_dest", false},
      {"/mouse/move_hero/cancel_on_battle", true},
      {"/mouse/move_hero/cancel_on_textbox", true},
      {"/mouse/menu_right_click", false},
      {"/mouse/mouse_menus", false},
      {"/mouse/mouse_battles", false},
      {"/mouse/click_textboxes", false},
      {"/mouse/click_keys", false},
      {"/mouse/show_cursor", false},
      {"/mobile_options/touch_textboxes/enabled", true},
  };
  for (const Case& c : defaults) EXPECT_EQ(get_general_reld_bool(c.path), c.value) << c.path;
  EXPECT_EQ(get_general_reld_int("/mouse/move_hero/max_path_length"), 0);
  EXPECT_EQ(get_title_text(), "");
  // So the defaults above are built in, and none of them is the fallback used for an unknown path.
  EXPECT_FALSE(log.contains("no default for nodepath"));
  // Nothing is written: the document's writer alone saves it.
  EXPECT_FALSE(std::filesystem::exists(dir.at("general.reld")));
}

TEST_F(GeneralSettings, StoredValuesWin) {
  write_settings([](Reload::Node* root) {
    Reload::SetContentInteger(at(root, "/mouse/move_hero/cancel_on_menu"), 0);
    Reload::SetContentInteger(at(root, "/mouse/move_hero"), 1);
    // A stored value other than 0 counts as true, so 7 does as well.
    Reload::SetContentInteger(at(root, "/mouse/mouse_menus"), 7);
    Reload::SetContentString(at(root, "/title_options/titletext"), "Press Start");
  });
  EXPECT_FALSE(get_general_reld_bool("/mouse/move_hero/cancel_on_menu"));
  EXPECT_TRUE(get_general_reld_bool("/mouse/move_hero"));
  EXPECT_TRUE(get_general_reld_bool("/mouse/mouse_menus"));
  // That "move_hero" exists in the document doesn't make its missing children false; each falls
  // back to its own default.
  EXPECT_TRUE(get_general_reld_bool("/mouse/move_hero/cancel_on_battle")) << "a missing sibling";
  EXPECT_EQ(get_title_text(), "Press Start");
  EXPECT_FALSE(log.contains("general.reld not present"));
}

// Values are limited when they are read. 250000 comes back as 100000 and -5 as 0, each with a log
// line, while 250 passes unchanged.
TEST_F(GeneralSettings, ThePathLengthIsKeptWithinItsLimits) {
  const char* path = "/mouse/move_hero/max_path_length";
  struct Case {
    int64_t stored;
    int32_t read;
    const char* message;
  };
  const Case cases[] = {
      {250, 250, nullptr},
      {250000, 100000,
       "/mouse/move_hero/max_path_length 250000 is greater than 100000 (correcting)"},
      {-5, 0, "/mouse/move_hero/max_path_length -5 is less than 0 (correcting)"},
      // Beyond 32 bits, the value is still read as too large, not wrapped.
      {int64_t(1) << 33, 100000, "is greater than 100000 (correcting)"},
  };
  for (const Case& c : cases) {
    // Without closing, the tree loaded for the previous case would answer instead of the new file.
    close_general_reld();
    write_settings(
        [&](Reload::Node* root) { Reload::SetContentInteger(at(root, path), c.stored); });
    EXPECT_EQ(get_general_reld_int(path), c.read) << c.stored;
    if (c.message) {
      EXPECT_TRUE(log.contains(c.message)) << c.message;
    }
  }
  EXPECT_EQ(gen_int_limits(path, true), std::make_pair(0, 100000));
  EXPECT_FALSE(log.contains("gen_int_limits"));
  // A path without limits gets the whole 32-bit range. The second argument decides whether that is
  // logged.
  EXPECT_EQ(gen_int_limits("/console_options/safe_margin", false),
            std::make_pair(INT32_MIN, INT32_MAX));
  EXPECT_FALSE(log.contains("gen_int_limits"));
  gen_int_limits("/console_options/safe_margin", true);
  EXPECT_TRUE(log.contains("gen_int_limits: no limits for \"/console_options/safe_margin\""));
}

TEST_F(GeneralSettings, AGivenDefaultStandsInForAMissingNode) {
  EXPECT_TRUE(get_general_reld_bool("/mouse/future_option", true));
  // The caller's default goes before the built-in one, which is true for this path.
  EXPECT_FALSE(get_general_reld_bool("/mouse/move_hero/cancel_on_menu", false));
  EXPECT_EQ(get_general_reld_int("/console_options/safe_margin", 8), 8);
  EXPECT_FALSE(log.contains("no default for nodepath"));
  // Without one, a path that has no built-in default is logged.
  EXPECT_FALSE(get_general_reld_bool("/mouse/future_option"));
  EXPECT_TRUE(log.contains(
      "default_gen_bool: no default for nodepath \"/mouse/future_option\" falling back to NO"));
  EXPECT_EQ(get_general_reld_int("/console_options/safe_margin"), 0);
  EXPECT_TRUE(
      log.contains("default_gen_int: no default for nodepath \"/console_options/safe_margin\" "
                   "falling back to 0"));
}

TEST_F(GeneralSettings, TheDocumentStaysLoadedUntilClosed) {
  write_settings(
      [](Reload::Node* root) { Reload::SetContentInteger(at(root, "/mouse/mouse_menus"), 1); });
  EXPECT_TRUE(get_general_reld_bool("/mouse/mouse_menus"));
  EXPECT_NE(gen_reld_doc, nullptr);
  // The file now says 0, but the loaded tree still answers 1 until it is closed.
  write_settings(
      [](Reload::Node* root) { Reload::SetContentInteger(at(root, "/mouse/mouse_menus"), 0); });
  EXPECT_TRUE(get_general_reld_bool("/mouse/mouse_menus"));
  close_general_reld();
  EXPECT_EQ(gen_reld_doc, nullptr);
  EXPECT_FALSE(get_general_reld_bool("/mouse/mouse_menus"));
}

TEST_F(GeneralSettings, ADamagedDocumentIsAnEmptyOne) {
  // The file starts like a settings document but can't be read as one. The reader then goes on
  // with an empty tree, just as when the file is missing, and the defaults apply.
  ASSERT_TRUE(
      fixtures::write_file_bytes(dir.at("general.reld"), "RELD\x01garbage that is no tree"));
  EXPECT_TRUE(get_general_reld_bool("/mouse/move_hero/cancel_on_textbox"));
  EXPECT_EQ(Reload::NodeName(get_general_reld()), "general_data");
  EXPECT_TRUE(log.contains("general.reld not present, creating"));
}

TEST_F(GeneralSettings, NoGameMeansNoFileIsRead) {
  // A "general.reld" in the current folder belongs to no game.
  workingdir.clear();
  EXPECT_TRUE(get_general_reld_bool("/mouse/move_hero/cancel_on_battle"));
  // The lookup returned a default without adding a node for it.
  EXPECT_EQ(Reload::NumChildren(get_general_reld()), 0);
}

TEST_F(GeneralSettings, TheGrabberWritesOnlyAChange) {
  // No key is pressed in a test, so nothing changes and nothing is made.
  EXPECT_FALSE(general_reld_int_grabber("/mouse/move_hero/max_path_length"));
  // Looking up the current value must not create its node, or a settings screen that was merely
  // opened would change the document.
  EXPECT_EQ(Reload::Ext::NodeByPath(get_general_reld(), "/mouse"), nullptr);
}

// ---- The editor's version record --------------------------------------------------------

TEST_F(GeneralSettings, EditorVersion) {
  EXPECT_EQ(get_editor_version().known, 0) << "no record";
  // The lookup above left an empty tree behind; it has to go before the record written next can be
  // read.
  close_general_reld();
  write_settings([](Reload::Node* root) {
    Reload::Node* v = Reload::SetChildString(root, "editor_version", "QUENDARO");
    Reload::SetChildString(v, "long_version", "QUENDARO Vantor wip 20240101");
    Reload::SetChildString(v, "branch_name", "wip");
    Reload::SetChildInteger(v, "revision", 13000);
    Reload::SetChildInteger(v, "branch_revision", 12220);
  });
  const VersionInfo info = get_editor_version();
  // -1 is the true of these flags, so a comparison with 1 would fail.
  EXPECT_EQ(info.known, -1);
  EXPECT_EQ(info.version, "QUENDARO");
  EXPECT_EQ(info.long_version, "QUENDARO Vantor wip 20240101");
  EXPECT_EQ(info.branch_name, "wip");
  EXPECT_EQ(info.revision, 13000);
  EXPECT_EQ(info.branch_revision, 13000) << "12220 stands for an unknown branch revision";

  Reload::Doc* doc = fixtures::new_document("automatic_upgrader_version");
  Reload::SetChildInteger(Reload::DocumentRoot(doc), "branch_revision", 6472);
  // The root's name plays no part; the values below the given node are what count. Missing texts
  // read as empty and missing numbers as 0, and a branch revision other than 12220 is kept as
  // stored.
  const VersionInfo bare = read_version_node(Reload::DocumentRoot(doc));
  EXPECT_EQ(bare.known, -1);
  EXPECT_EQ(bare.long_version, "");
  EXPECT_EQ(bare.revision, 0);
  EXPECT_EQ(bare.branch_revision, 6472);
  Reload::FreeDocument(doc);
}

// ---- Option bits of the general data ---------------------------------------------------

class OptionBits : public ::testing::Test {
 protected:
  // The bits are read straight from the general data, so clearing it turns each option off. The
  // vector keeps its length.
  void SetUp() override { std::fill(gen.begin(), gen.end(), 0); }
  void TearDown() override { std::fill(gen.begin(), gen.end(), 0); }
};

// Options are packed 16 to a word, but the words are not next to each other: bits 0 to 15 are in
// word 101, 16 to 31 in 177, 32 to 47 in 178, 48 to 63 in 222, and 64 starts 223. Bit 57 is thus
// bit 57 - 48 = 9 of word 222.
TEST_F(OptionBits, WhereEachBitLives) {
  struct Case {
    int bit, word, word_bit;
  };
  const Case cases[] = {{0, 101, 0},   {15, 101, 15}, {16, 177, 0}, {32, 178, 0},
                        {47, 178, 15}, {48, 222, 0},  {57, 222, 9}, {64, 223, 0}};
  for (const Case& c : cases) {
    std::fill(gen.begin(), gen.end(), 0);
    gen[size_t(c.word)] = 1 << c.word_bit;
    EXPECT_TRUE(preference_bit(c.bit)) << c.bit;
    // The next bit must be off, even where it belongs to another word, as after bits 15 and 47.
    EXPECT_FALSE(preference_bit(c.bit + 1)) << c.bit;
  }
}

TEST_F(OptionBits, TheStatCapFollowsBit32) {
  EXPECT_EQ(max_stat_cap(), 999);
  gen[178] = 1;
  EXPECT_EQ(max_stat_cap(), 15999);
  // A value of 2 sets bit 33 alone, so the cap stays low: the one bit is tested, not the whole
  // word.
  gen[178] = 2;
  EXPECT_EQ(max_stat_cap(), 999);
}

}  // namespace
