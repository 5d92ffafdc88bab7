// Achievements from definitions written here: flag and count achievements
// against tags, latching, progress, permanent rewards, their save and load,
// and the reports of bad definitions and save data.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/needs_game.h"
#include "core/tags.h"
#include "savegame/achievements.h"
#include "savegame/persist.h"
#include "storage/reload.h"
#include "storage/settings.h"
#include "support/savegame_state_hooks.h"
#include "support_save_game.h"

namespace fs = std::filesystem;

namespace {

// One achievement as define writes it. A negative number in tags is a condition that holds while
// that tag is off: -20 asks for tag 20 to be off.
struct Def {
  int id;
  const char* type;   // null: no "type" node
  std::vector<int> tags;
  int64_t max_value = 0;
  int progress = 0;
  bool latching = false;
  const char* name = "A";
};

// Puts definitions through a real file and the loader instead of filling the runtimes by hand. The
// settings folder lies inside the test's folder, so permanent rewards are written there.
class Achievements : public SaveGameTest {
 protected:
  void SetUp() override {
    SaveGameTest::SetUp();
    saved_settings = game_settings_dir;
    game_settings_dir = dir.path() + "/settings";
    fs::create_directories(game_settings_dir);
    // Switched on because tests below look for achievement lines in the log.
    achievements_debug_logging = 1;
  }
  void TearDown() override {
    // The persistent document is released while the settings folder is still the test's own.
    // Loading a file that does not exist then empties the definitions.
    release_persist_reld();
    definitions_load(dir.at("none.reld"));
    achievements_reset_state();
    achievements_debug_logging = 0;
    game_settings_dir = saved_settings;
    SaveGameTest::TearDown();
  }
  // Writes defs to a file, loads it and starts fresh runtimes. runtime_load comes last, as the
  // runtimes belong to the definitions just loaded. Runtimes follow the order of defs, which rt
  // relies on.
  void define(const std::vector<Def>& defs, bool permanent = false, const char* extra = nullptr) {
    Reload::Doc* doc = Reload::CreateDocument();
    Reload::Node* root = Reload::createnode(doc, "achievements");
    Reload::setrootnode(doc, root);
    Reload::appendchildnode_int(root, "next_id", 99);
    if (permanent) Reload::appendchildnode(root, "permanent");
    if (extra) Reload::appendchildnode(root, extra);
    for (const Def& d : defs) {
      Reload::Node* a = Reload::appendchildnode_int(root, "achievement", d.id);
      Reload::appendchildnode(a, "name", d.name);
      // A null type leaves the node out, which the loader reports as an empty type string.
      if (d.type) Reload::appendchildnode(a, "type", d.type);
      Reload::appendchildnode_int(a, "max_value", d.max_value);
      Reload::appendchildnode_int(a, "progress_interval", d.progress);
      if (d.latching) Reload::appendchildnode(a, "latching");
      Reload::Node* tags = Reload::appendchildnode(a, "tags");
      for (int t : d.tags) Reload::appendchildnode_int(tags, "tag", t);
    }
    ASSERT_TRUE(Reload::SerializeBin(dir.at("achievements.reld"), doc));
    Reload::FreeDocument(doc);
    definitions_load(dir.at("achievements.reld"));
    runtime_load(nullptr);
  }
  // Makes its changes before the single check, so tags given in one call are seen together. Steps
  // that must be noticed one by one need a call each.
  void tags_now(std::initializer_list<std::pair<int, int>> changes) {
    for (auto [tag, on] : changes) set_tag(tag, on);
    achievement_tag_changed();
  }
  // Takes the position in the definitions, not the id: with ids 1, 2 and 4, rt(2) is achievement
  // 4.
  const AchievementRuntime& rt(size_t i) { return achievement_runtimes()[i]; }
  std::string saved_settings;
};

// Tag 10 goes on and off before 11 comes on, so the two are on together only after the last step,
// which turns 10 on again while 11 has stayed on.
TEST_F(Achievements, FlagAchievementsWithAndWithoutLatching) {
  define({{1, "flag", {10, 11}}, {2, "flag", {10, 11}, 0, 0, true}});
  tags_now({{10, 1}});
  tags_now({{10, 0}});
  tags_now({{11, 1}});
  EXPECT_FALSE(rt(0).rewarded) << "not latching: both must be on at once";
  EXPECT_TRUE(rt(1).rewarded) << "latching: tag 10 was seen";
  tags_now({{10, 1}});
  EXPECT_TRUE(rt(0).rewarded);
}

TEST_F(Achievements, CountsAndNegativeConditions) {
  define({{1, "count", {10}, 3}, {2, "count", {-20}, 1}, {3, "count", {12}, -1}});
  mark();
  // Each pass turns the tags on and off again, since a count rises when a tag comes on, not while
  // it stays on. The check at the top of a pass sees counts of 0, 1 and 2, and the third pass
  // reaches the maximum of 3.
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(rt(0).rewarded) << i;
    tags_now({{10, 1}, {12, 1}});
    tags_now({{10, 0}, {12, 0}});
  }
  EXPECT_TRUE(rt(0).rewarded);
  EXPECT_EQ(rt(0).value, 3);
  // Nothing in the test touches tag 20, so the condition already holds at the first check.
  EXPECT_TRUE(rt(1).rewarded) << "tag 20 off counts for -20";
  EXPECT_FALSE(rt(2).rewarded) << "max -1 compares unsigned: never reached";
  EXPECT_EQ(rt(2).value, 3);
  const std::string log = log_since_mark();
  EXPECT_NE(log.find("achievements: 1: tag 10 turned on, new value=1 of max=3"), std::string::npos);
  EXPECT_NE(log.find("achievements: 1 'A' is complete!"), std::string::npos);
  EXPECT_NE(log.find("achievements: 1 is per-save, not adding to persist"), std::string::npos);
}

TEST_F(Achievements, ProgressNotices) {
  // With an interval of 1 and a maximum of 3, the two times tag 10 comes on give counts of 1 and 2
  // and one notice each. The achievement stays unfinished, so completion does not enter into the
  // number.
  define({{1, "count", {10}, 3, 1}});
  mark();
  tags_now({{10, 1}});
  tags_now({{10, 0}});
  tags_now({{10, 1}});
  const std::string log = log_since_mark();
  size_t n = 0;
  for (size_t at = log.find("Steam: notifying progress on 'A'"); at != std::string::npos;
       at = log.find("Steam: notifying progress on 'A'", at + 1))
    ++n;
  EXPECT_EQ(n, 2u);
}

TEST_F(Achievements, PermanentRewardsAreKeptOnce) {
  define({{3, "flag", {10}}}, true);
  tags_now({{10, 1}});
  ASSERT_TRUE(rt(0).rewarded);
  // The index in the path is the achievement's id, not its position in the list.
  Reload::Node* date = Reload::Ext::NodeByPath(get_persist_reld(), "/achievements/achievement[3]/rewarded_date");
  ASSERT_NE(date, nullptr);
  const double first = Reload::GetFloat(date);
  // Earned again in another game: persist.reld is left alone.
  set_tag(10, 0);
  // Fresh runtimes forget the reward, so the achievement can be earned a second time. The tag was
  // turned off first so that turning it on below is a change again.
  runtime_load(nullptr);
  mark();
  tags_now({{10, 1}});
  EXPECT_NE(log_since_mark().find("3 already in persist.reld, skip adding"), std::string::npos);
  EXPECT_DOUBLE_EQ(Reload::GetFloat(Reload::Ext::NodeByPath(
                       get_persist_reld(), "/achievements/achievement[3]/rewarded_date")),
                   first);
}

TEST_F(Achievements, SavedAndLoadedWithTheGame) {
  // Three cases for the save: achievement 1 holds a count of 1 and a latched tag 10, achievement 2
  // is rewarded, and achievement 4 is untouched.
  define({{1, "count", {10, 11}, 5, 0, true}, {2, "flag", {12}}, {4, "flag", {13}}});
  tags_now({{10, 1}, {12, 1}});
  Reload::Doc* doc = save_document();
  Reload::Node* list = Reload::GetChildByName(Reload::DocumentRoot(doc), "achievements");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(Reload::NumChildren(list), 2) << "achievement 4 has nothing to keep";
  // Data for an achievement the game no longer defines is dropped.
  Reload::Node* gone = Reload::appendchildnode_int(list, "achievement", 9);
  Reload::appendchildnode_int(gone, "value", 1);
  Reload::appendchildnode(list, "stray");
  // Tags and runtimes are emptied first, so what is found after the load can only have come from
  // the document.
  std::fill(tag_bits.begin(), tag_bits.end(), 0);
  runtime_load(nullptr);
  ASSERT_EQ(rt(0).value, 0);
  mark();
  // load_reports moves the mark to just before it reads, so the log taken next holds the lines of
  // the load.
  load_reports(Reload::DocumentRoot(doc));
  const std::string log = log_since_mark();
  // Still 1 and not 2: loading restores the count without counting tag 10 again.
  EXPECT_EQ(rt(0).value, 1);
  EXPECT_EQ(rt(0).tags, std::vector<int32_t>{10});
  EXPECT_TRUE(rt(1).rewarded);
  EXPECT_FALSE(rt(2).rewarded);
  EXPECT_NE(log.find("Encountered data for missing achievement with id 9. Discarding"), std::string::npos);
  EXPECT_NE(log.find("achievements_runtime:126, in runtime_load: unexpected node node:/stray"),
            std::string::npos);
  // The list node itself is expected, so only the stray child may be reported.
  EXPECT_EQ(log.find("unexpected node node:/achievements"), std::string::npos);
  Reload::FreeDocument(doc);
}

TEST_F(Achievements, BadDefinitions) {
  mark();
  definitions_load(dir.at("missing.reld"));
  EXPECT_EQ(achievements_definition_count(), 0);
  EXPECT_EQ(log_since_mark(), "") << "a game without achievements says nothing";
  mark();
  // One achievement has no type, one an unknown type, and the third repeats id 2. The extra node
  // at the root stands for content the loader does not know.
  define({{1, nullptr, {10}}, {2, "sometimes", {11}}, {2, "flag", {12}}}, false, "cheevo_extra");
  const std::string log = log_since_mark();
  // The line end straight after the colon shows that the reported type is empty.
  EXPECT_NE(log.find("unknown achievement type string: \r\n"), std::string::npos);
  EXPECT_NE(log.find("unknown achievement type string: sometimes"), std::string::npos);
  EXPECT_NE(log.find("achievements:75, in definitions_load: unexpected node cheevos:/cheevo_extra"),
            std::string::npos);
  EXPECT_EQ(achievements_definition_count(), 3) << "duplicate ids are kept as defined";
  tags_now({{10, 1}});
  EXPECT_TRUE(rt(0).rewarded) << "no type acts as a flag";
}

TEST_F(Achievements, ConditionsBeyondTheBitsReadFalseAndAreReportedOnce) {
  // Both numbers fit an int but lie far beyond the tags. The negative one asks for its tag to be
  // off, yet it must read false too instead of counting a tag that does not exist as off.
  define({{1, "flag", {2000000000}}, {2, "flag", {-2000000000}}});
  mark();
  achievement_tag_changed();
  achievement_tag_changed();
  EXPECT_FALSE(rt(0).rewarded);
  EXPECT_FALSE(rt(1).rewarded);
  const std::string log = log_since_mark();
  const std::string line = "tag condition 2000000000 is beyond";
  EXPECT_NE(log.find(line), std::string::npos);
  // Searches again from just past the first hit: two checks ran, but the line may appear once. The
  // report for the negative condition does not match, as its minus sign comes before the digits.
  EXPECT_EQ(log.find(line, log.find(line) + 1), std::string::npos);
}

}  // namespace
