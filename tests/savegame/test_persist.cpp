// The persistent-data document: made on first fetch, one record per reward
// with its first date, kept across resets, and a file that does not load is
// kept aside rather than overwritten.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fixtures/lumps.h"
#include "savegame/persist.h"
#include "storage/reload.h"
#include "storage/settings.h"
#include "support_save_game.h"

namespace fs = std::filesystem;

namespace {

// Keeps persist.reld in a settings folder inside the test's folder, so each test starts without
// one and the real settings are not touched.
class Persist : public SaveGameTest {
 protected:
  void SetUp() override {
    SaveGameTest::SetUp();
    saved_dir = game_settings_dir;
    game_settings_dir = dir.path() + "/settings";
    fs::create_directories(game_settings_dir);
  }
  void TearDown() override {
    // Released while game_settings_dir still names the test's folder, and before the base class
    // takes the game down.
    release_persist_reld();
    game_settings_dir = saved_dir;
    SaveGameTest::TearDown();
  }
  std::string file() const { return game_settings_dir + "/persist.reld"; }
  std::string saved_dir;
};

// Counts the reward records under root. A document without an achievements list, such as a fresh
// one, gives 0.
int achievement_nodes(Reload::Node* root) {
  int n = 0;
  Reload::Node* list = Reload::GetChildByName(root, "achievements");
  for (Reload::Node* a = list ? Reload::FirstChild(list, "achievement") : nullptr; a;
       a = Reload::NextSibling(a, "achievement"))
    ++n;
  return n;
}

TEST_F(Persist, MadeOnFirstFetchAndKeptAcrossResets) {
  Reload::Node* root = get_persist_reld();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(Reload::NodeName(root), "persist");
  EXPECT_EQ(Reload::NumChildren(root), 0);
  EXPECT_TRUE(fs::exists(file()));

  persist_reward_achievement(3);
  Reload::Node* date = Reload::Ext::NodeByPath(get_persist_reld(), "/achievements/achievement[3]/rewarded_date");
  ASSERT_NE(date, nullptr);
  const double first = Reload::GetFloat(date);
  // A repeated reward must neither add a second record nor change the first date, which is
  // compared again after the reset below.
  persist_reward_achievement(3);
  EXPECT_EQ(achievement_nodes(get_persist_reld()), 1);

  release_persist_reld();   // as a reset does
  EXPECT_FALSE(persist_reld_open);
  // The root and the date are fetched anew after the release, so the date compared with first has
  // come back from the file.
  root = get_persist_reld();
  EXPECT_EQ(achievement_nodes(root), 1);
  date = Reload::Ext::NodeByPath(root, "/achievements/achievement[3]/rewarded_date");
  ASSERT_NE(date, nullptr);
  EXPECT_DOUBLE_EQ(Reload::GetFloat(date), first);
}

// Compares the file's bytes from before and after, so a change anywhere in it would show, not only
// in the achievement records. The last check looks at the open document as well.
TEST_F(Persist, SavingAndLoadingAGameLeaveItAsItIs) {
  persist_reward_achievement(3);
  const std::string before = fixtures::read_file_bytes(file());
  Reload::Doc* doc = save_document();
  EXPECT_EQ(Reload::GetChildByName(Reload::DocumentRoot(doc), "persist"), nullptr) << "not part of a save";
  load_reports(Reload::DocumentRoot(doc));
  Reload::FreeDocument(doc);
  EXPECT_EQ(fixtures::read_file_bytes(file()), before);
  EXPECT_EQ(achievement_nodes(get_persist_reld()), 1);
}

TEST_F(Persist, AFileThatDoesNotLoadIsKeptAside) {
  // Written before the first fetch, since it is the fetch that opens the file and finds it
  // unreadable.
  ASSERT_TRUE(fixtures::write_file_bytes(file(), "not a tree document at all"));
  mark();
  Reload::Node* root = get_persist_reld();
  ASSERT_NE(root, nullptr);
  // The old bytes must survive whole under the new name, so that nothing is lost when the fresh
  // document is written.
  EXPECT_EQ(fixtures::read_file_bytes(file() + ".corrupt"), "not a tree document at all");
  EXPECT_NE(log_since_mark().find("persist.reld could not be loaded; moved to"), std::string::npos);
  EXPECT_TRUE(fs::exists(file())) << "a fresh document takes its place";
}

}  // namespace
