// Small questions the rest of the player asks of the game flow: may the
// player leave, what the game is called, which nodes outlived a game, and
// where a click on a text box counts.
#include <gtest/gtest.h>

#include <string>

#include "backends/needs_game.h"
#include "core/needs_game.h"
#include "game/commandline.h"
#include "game/game_choice.h"
#include "game/global_nodes.h"
#include "menus/needs_game.h"
#include "menus/textbox.h"
#include "slices/slice.h"
#include "slices/slice_lookup_codes.h"
#include "storage/reload.h"
#include "support/temp_log.h"

namespace {

// Puts the game flow's global state into known shapes and checks the answers its small query
// functions give. The exit and name tests loop over tables of cases, writing the globals before
// each call and resetting them at the end. The leak tests attach nodes to the global document and
// read the report back from a log, and the text box tests hang a hand-made slice tree on the
// shared text box.
TEST(ExitAllowed, OnlyNoexitWithoutTheBrowserKeepsThePlayerIn) {
  struct Case {
    bool from_browser, noexit, allowed;
  };
  // The four rows are the full truth table; only noexit without the browser gives false.
  const Case cases[] = {
      {false, false, true}, {false, true, false}, {true, false, true}, {true, true, true}};
  for (const Case& c : cases) {
    game_from_browser = c.from_browser;
    cmdline.noexit = c.noexit;
    EXPECT_EQ(exit_allowed(), c.allowed) << "browser " << c.from_browser << " noexit " << c.noexit;
  }
  // These globals outlive the test, so they go back to false for whatever runs next in the same
  // process.
  game_from_browser = false;
  cmdline.noexit = false;
}

TEST(GameShortName, IsTheFileNameWithoutFolderOrExtension) {
  // Only the last extension goes, so quest.v2.rpg keeps its inner dot and gives quest.v2. A
  // trailing slash does not make the name empty.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"/games/My Quest.rpg", "My Quest"},
      {"/games/quest.v2.rpg", "quest.v2"},
      {"/games/wander.rpgdir", "wander"},
      {"/games/wander.rpgdir/", "wander"},
      {"relative/plain", "plain"},
  };
  for (const auto& [path, name] : cases) {
    game_path = path;
    EXPECT_EQ(game_short_name(), name) << path;
  }
  game_path.clear();
}

class LeakedGlobalNodes : public TempLogTest {
 protected:
  LeakedGlobalNodes() : TempLogTest("qnd_global_nodes", kTempLogResetErrors | kTempLogToFile) {}
  void SetUp() override {
    // The base set-up runs first, so the log is prepared before the document is made. Each test
    // then starts with a fresh document.
    TempLogTest::SetUp();
    create_global_nodes_doc();
  }
};

TEST_F(LeakedGlobalNodes, AnEmptyDocumentReportsNothing) {
  ASSERT_NE(global_nodes_doc, nullptr);
  Reload::Node* root = Reload::DocumentRoot(global_nodes_doc);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(Reload::NodeName(root), "");
  // A node made and freed again within a game is no leak.
  Reload::freenode(Reload::appendchildnode(root, "scratch"));
  report_leaked_global_nodes();
  EXPECT_EQ(log().find("Leaked"), std::string::npos) << log();
}

TEST_F(LeakedGlobalNodes, NamesEveryNodeStillAttachedWithItsPath) {
  Reload::Node* root = Reload::DocumentRoot(global_nodes_doc);
  Reload::Node* persist = Reload::appendchildnode(root, "persist");
  // A child goes with its parent and is counted once; the empty root name
  // makes each path start with two slashes.
  Reload::appendchildnode(persist, "inner");
  Reload::appendchildnode(root, "clipboard");
  report_leaked_global_nodes();
  const std::string text = log();
  // The count is 2 for persist and clipboard. Each later search starts at the previous hit, which
  // also checks that the nodes are listed after the warning and in the order they were attached.
  const size_t warning = text.find("! ===WARNING: Leaked 2 global reload nodes===");
  ASSERT_NE(warning, std::string::npos) << text;
  const size_t first = text.find("! node: \"persist\" //persist", warning);
  ASSERT_NE(first, std::string::npos) << text;
  EXPECT_NE(text.find("! node: \"clipboard\" //clipboard", first), std::string::npos) << text;
  EXPECT_EQ(text.find("inner"), std::string::npos) << text;
  // Starting again gives an empty document.
  create_global_nodes_doc();
  EXPECT_EQ(Reload::NumChildren(Reload::DocumentRoot(global_nodes_doc)), 0);
}

class TextBoxClicks : public ::testing::Test {
 protected:
  void TearDown() override {
    // root stays null in a test that builds no slices. txt.slices pointed into the same tree, so
    // it is cleared along with it.
    if (root) DeleteSlice(&root, 0);
    txt.slices = nullptr;
    txt.box.has_choices = 0;
  }
  Slice* root = nullptr;
};

TEST_F(TextBoxClicks, TheChoicesFlagIsTheBoxOnScreen) {
  txt.box.has_choices = 0;
  EXPECT_EQ(textbox_choices_flag(), 0);
  // The flag comes back as the stored -1, not turned into 1.
  txt.box.has_choices = -1;
  EXPECT_EQ(textbox_choices_flag(), -1);
}

TEST_F(TextBoxClicks, OnlyAClickOnTheChoiceBoxCountsWhenThereIsOne) {
  txt.slices = nullptr;
  EXPECT_TRUE(textbox_choice_box_accepts({5, 5}));

  root = NewSliceByType(slContainer, nullptr, SL_TEXTBOX_ROOT);
  txt.slices = root;
  EXPECT_TRUE(textbox_choice_box_accepts({5, 5})) << "no choice box: any click";

  Slice* choice_box = NewSliceByType(slRectangle, root, SL_TEXTBOX_CHOICE_BOX);
  // The screen position is written by hand, so the hit test has exact edges to work with.
  choice_box->ScreenX = 100;
  choice_box->ScreenY = 50;
  choice_box->Width = 40;
  choice_box->Height = 24;
  // The box covers x 100 to 139 and y 50 to 73. The right and bottom edges are exclusive: 100 + 40
  // = 140 and 50 + 24 = 74 already miss.
  const std::pair<XYPair, bool> cases[] = {
      {{100, 50}, true}, {{139, 73}, true}, {{140, 60}, false}, {{120, 74}, false}, {{99, 60}, false}};
  for (const auto& [point, accepted] : cases)
    EXPECT_EQ(textbox_choice_box_accepts(point), accepted) << point.x << "," << point.y;
}

}  // namespace
