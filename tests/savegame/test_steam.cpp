// The Steam client link against a stand-in library that logs its calls:
// the start and its failures, the operations, the pump, the release, and
// achievements sent through it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/needs_savegame.h"
#include "core/os.h"
#include "core/tags.h"
#include "savegame/achievements.h"
#include "script/needs_savegame.h"
#include "savegame/steam_link.h"
#include "storage/reload.h"
#include "support/savegame_state_hooks.h"
#include "support_save_game.h"

namespace fs = std::filesystem;

namespace {

using ResetFn = void (*)(const char*);
using CallsFn = const char* (*)();
using QueueFn = void (*)(int, int32_t, uint32_t);

class Steam : public SaveGameTest {
 protected:
  void SetUp() override {
    SaveGameTest::SetUp();
    fake = dylib_load(FAKE_STEAM_PATH);
    ASSERT_NE(fake, nullptr);
    reset = reinterpret_cast<ResetFn>(dylib_symbol(fake, "fake_steam_reset"));
    calls = reinterpret_cast<CallsFn>(dylib_symbol(fake, "fake_steam_calls"));
    queue = reinterpret_cast<QueueFn>(dylib_symbol(fake, "fake_steam_queue"));
    reset("");
  }
  void TearDown() override {
    // The link is shut down while the fixture still holds the library, and the handle is freed
    // only afterwards, since reset, calls and queue point into it.
    steam_shutdown();
    definitions_load(dir.at("none.reld"));
    dylib_free(fake);
    SaveGameTest::TearDown();
  }
  // failing is a comma-separated list of library functions that are to fail. It has to be set
  // before the link starts, as some of them are called during the start. The log is marked first
  // as well, so log() covers the start and what follows it.
  bool start(const char* failing = "") {
    reset(failing);
    mark();
    return steam_init_library_for_tests(FAKE_STEAM_PATH);
  }
  std::string log() { return log_since_mark(); }
  void* fake = nullptr;
  ResetFn reset = nullptr;
  CallsFn calls = nullptr;
  QueueFn queue = nullptr;
};

// The search goes on one character after each match, so overlapping matches count too: "aa" is
// found twice in "aaa".
size_t count_of(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST_F(Steam, WithoutTheLibraryNothingHappens) {
  mark();
  EXPECT_FALSE(steam_init_library_for_tests(dir.at("libsteam_api.so")));
  EXPECT_FALSE(steam_init_library_for_tests("libsteam_api.so")) << "a relative name is never searched for";
  EXPECT_FALSE(steam_available());
  // With no library loaded, the operations must simply return. The counts of exactly one below
  // also show that they do not try to load it again.
  steam_reward_achievement("X");
  steam_run_callbacks();
  const std::string text = log();
  // The path tried is named; a relative name is refused before any try.
  EXPECT_EQ(count_of(text, "Running without Steam, unable to load " + dir.at("libsteam_api.so")), 1u)
      << text;
  EXPECT_EQ(count_of(text, "Running without Steam, unable to load libsteam_api.so"), 1u) << text;
  EXPECT_EQ(text.find("dylib_load"), std::string::npos);
}

TEST_F(Steam, StartFailures) {
  struct Case {
    const char* failing;
    bool started;
    const char* line;
  } cases[] = {
      {"SteamAPI_Init", false, "steam: Unable to initialize Steamworks, Steam not running or missing steam_appid.txt?"},
      {"SteamAPI_SteamUserStats_v012", false, "steam: Unable to obtain user stats object"},
      {"SteamAPI_SteamFriends_v017", false, "steam: Unable to obtain friends object"},
      {"SteamAPI_ISteamUserStats_RequestCurrentStats", true, "steam: Unable to request current stats"},
      {"", true, "Steam initialized"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failing);
    // A failed stats request is only logged and the link stays up. Failing to get Init or one of
    // the two interface objects ends the start.
    EXPECT_EQ(start(c.failing), c.started);
    EXPECT_EQ(steam_available(), c.started);
    EXPECT_NE(log().find(c.line), std::string::npos);
    const std::string made = calls();
    // Shutdown is owed once Init succeeded, and only then.
    steam_shutdown();
    const std::string after = calls();
    const bool init_ok = std::string(c.failing) != "SteamAPI_Init";
    // The log covers the start and the shutdown together. When the stats or friends object is
    // missing, there must be one Shutdown in all, whether the failed start or the explicit call
    // made it.
    EXPECT_EQ(count_of(after, "Shutdown"), init_ok ? 1u : 0u);
    EXPECT_FALSE(steam_available());
    (void)made;
  }
  mark();
  // This library lacks one of the needed functions, so the start is refused when the function is
  // looked up, and the message names it.
  EXPECT_FALSE(steam_init_library_for_tests(FAKE_STEAM_PARTIAL_PATH));
  EXPECT_NE(log().find("steam: Unable to find SteamAPI_ISteamFriends_SetRichPresence"), std::string::npos);
}

TEST_F(Steam, Operations) {
  ASSERT_TRUE(start());
  steam_set_rich_presence("Exploring", "");
  steam_reward_achievement("WIN");
  steam_indicate_progress("COUNT", 2, 3);
  steam_clear_achievement("WIN");
  // Searching for one joined text checks the order and that nothing comes in between. The display
  // name gets a # in front, an empty subvalue is still sent, and a reward is followed by its own
  // StoreStats.
  EXPECT_NE(std::string(calls()).find("SetRichPresence steam_display #Exploring\nSetRichPresence subvalue \n"
                                      "SetAchievement WIN\nStoreStats\nIndicateAchievementProgress COUNT 2 3\n"
                                      "ClearAchievement WIN\n"),
            std::string::npos);
  steam_shutdown();

  ASSERT_TRUE(start("SteamAPI_ISteamUserStats_SetAchievement"));
  steam_reward_achievement("WIN");
  EXPECT_EQ(std::string(calls()).find("StoreStats"), std::string::npos) << "no store after a failed reward";
  EXPECT_NE(log().find("steam: Unable to reward achievement: WIN"), std::string::npos);
  steam_shutdown();
  // Four functions fail but five messages are expected, because setting the presence makes two
  // calls, and the second is still made and reported after the first has failed.
  ASSERT_TRUE(start("SteamAPI_ISteamUserStats_StoreStats,SteamAPI_ISteamFriends_SetRichPresence,"
                    "SteamAPI_ISteamUserStats_ClearAchievement,SteamAPI_ISteamUserStats_IndicateAchievementProgress"));
  steam_reward_achievement("WIN");
  steam_set_rich_presence("Exploring", "x");
  steam_clear_achievement("WIN");
  steam_indicate_progress("COUNT", 1, 3);
  const std::string text = log();
  for (const char* line : {"steam: Unable to persist stats", "steam: Unabled to set steam_display rich presence",
                           "steam: Unabled to set subvalue rich presence", "steam: Unable to clear an achievement: WIN",
                           "steam: Unable to indicate achievement progress: COUNT"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
}

TEST_F(Steam, ThePumpIsBounded) {
  ASSERT_TRUE(start());
  // The arguments are count, callback number and result size. Here 703 leads to a result being
  // fetched and 304 does not. The single result of 1048577 bytes, one over 1 MiB, has to be
  // skipped.
  queue(2, 703, 64);
  queue(1, 703, (1u << 20) + 1);
  queue(1, 304, 0);
  steam_run_callbacks();
  std::string made = calls();
  EXPECT_EQ(count_of(made, "GetAPICallResult"), 2u);
  EXPECT_NE(made.find("GetAPICallResult 1 64"), std::string::npos);
  // All four callbacks are freed, including the skipped one and the one without a result, though
  // only two results were fetched.
  EXPECT_EQ(count_of(made, "FreeLastCallback"), 4u);
  EXPECT_NE(log().find("bytes skipped"), std::string::npos);
  reset("");
  queue(1500, 304, 0);
  steam_run_callbacks();
  // One run handles at most 1000 callbacks and leaves the rest queued. The call log is not cleared
  // in between, so the next run brings the total to 1500.
  EXPECT_EQ(count_of(calls(), "FreeLastCallback"), 1000u);
  steam_run_callbacks();
  EXPECT_EQ(count_of(calls(), "FreeLastCallback"), 1500u);
}

TEST_F(Steam, AchievementsOnSteam) {
  Reload::Doc* doc = Reload::CreateDocument();
  Reload::Node* root = Reload::createnode(doc, "achievements");
  Reload::setrootnode(doc, root);
  for (int id = 1; id <= 2; ++id) {
    Reload::Node* a = Reload::appendchildnode_int(root, "achievement", id);
    Reload::appendchildnode(a, "type", "flag");
    Reload::appendchildnode(a, "steam_id", id == 1 ? "FIRST" : "SECOND");
    // Achievement 1 waits for tag 11 and achievement 2 for tag 12.
    Reload::appendchildnode_int(Reload::appendchildnode(a, "tags"), "tag", 10 + id);
  }
  ASSERT_TRUE(Reload::SerializeBin(dir.at("achievements.reld"), doc));
  Reload::FreeDocument(doc);
  ASSERT_TRUE(start());
  // The reset is asked for before the definitions are loaded. Once they are, each achievement's
  // steam_id is cleared once, in the order of the file.
  achievements_enqueue_platform_reset();
  definitions_load(dir.at("achievements.reld"));
  EXPECT_EQ(count_of(calls(), "ClearAchievement"), 2u);
  EXPECT_NE(std::string(calls()).find("ClearAchievement FIRST\nClearAchievement SECOND\n"), std::string::npos);

  runtime_load(nullptr);
  set_tag(11, 1);
  achievement_tag_changed();
  EXPECT_NE(std::string(calls()).find("SetAchievement FIRST\nStoreStats\n"), std::string::npos);
  Reload::Doc* save = save_document();
  // The save is taken first, then the call log is emptied, so the exact comparison below sees just
  // what load_reports sends.
  reset("");
  load_reports(Reload::DocumentRoot(save));
  EXPECT_EQ(std::string(calls()), "SetAchievement FIRST\nStoreStats\n") << "the load sends the reward again";
  // The document made by save_document belongs to the caller and is freed here.
  Reload::FreeDocument(save);
}

// Achievements that tags drive, one per case, against what reaches the
// client library: each earned once, progress told as it counts.
TEST_F(Steam, WhatTagsEarnIsSentOnce) {
  struct Case {
    const char* what;
    const char* type;
    // A positive number asks for the tag to be on. A negative one asks for it to turn off, so -20
    // is met when tag 20 goes from 1 to 0.
    std::vector<int> conditions;
    // With max_value 3 and progress 1, turning tag 10 on is told as 1 of 3, then 2 of 3. The third
    // time sends the reward in place of a progress call, and a fourth sends nothing.
    int max_value, progress;
    bool latching;
    // Each inner list is applied as a whole and then evaluated once. In the first case both tags
    // are on at the fourth evaluation, which earns the reward; tag 10 going off and on again must
    // not send it twice.
    std::vector<std::vector<std::pair<int, int>>> evaluations;   // tag changes before each
    const char* calls;
  } cases[] = {
      {"flag, not latching: both at once", "flag", {10, 11}, 0, 0, false,
       {{{10, 1}}, {{10, 0}}, {{11, 1}}, {{10, 1}}, {{10, 0}}, {{10, 1}}},
       "SetAchievement ACH\nStoreStats\n"},
      {"flag, not latching: never both", "flag", {10, 11}, 0, 0, false,
       {{{10, 1}}, {{10, 0}}, {{11, 1}}}, ""},
      {"flag, latching: tag 10 seen before", "flag", {10, 11}, 0, 0, true,
       {{{10, 1}}, {{10, 0}}, {{11, 1}}, {{10, 1}}}, "SetAchievement ACH\nStoreStats\n"},
      {"count to 3 with progress", "count", {10}, 3, 1, false,
       {{{10, 1}}, {{10, 0}}, {{10, 1}}, {{10, 0}}, {{10, 1}}, {{10, 0}}, {{10, 1}}},
       "IndicateAchievementProgress ACH 1 3\nIndicateAchievementProgress ACH 2 3\n"
       "SetAchievement ACH\nStoreStats\n"},
      {"a tag turning off", "count", {-20}, 1, 0, false, {{{20, 1}}, {{20, 0}}},
       "SetAchievement ACH\nStoreStats\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reload::Doc* doc = Reload::CreateDocument();
    Reload::Node* root = Reload::createnode(doc, "achievements");
    Reload::setrootnode(doc, root);
    Reload::Node* a = Reload::appendchildnode_int(root, "achievement", 1);
    Reload::appendchildnode(a, "type", c.type);
    Reload::appendchildnode(a, "steam_id", "ACH");
    Reload::appendchildnode_int(a, "max_value", c.max_value);
    Reload::appendchildnode_int(a, "progress_interval", c.progress);
    // Latching is told by the node being there and not by a value, so it is left out altogether
    // for the other cases.
    if (c.latching) Reload::appendchildnode(a, "latching");
    Reload::Node* tags = Reload::appendchildnode(a, "tags");
    for (int t : c.conditions) Reload::appendchildnode_int(tags, "tag", t);
    ASSERT_TRUE(Reload::SerializeBin(dir.at("achievements.reld"), doc));
    Reload::FreeDocument(doc);
    // Tags keep their values between cases. A tag 10 left on by the case before would already meet
    // a condition before the first change.
    for (int t : {10, 11, 20}) set_tag(t, 0);
    ASSERT_TRUE(start());
    definitions_load(dir.at("achievements.reld"));
    runtime_load(nullptr);
    // Drops the calls made while starting and loading, so the comparison at the end holds only
    // what the tag changes caused.
    reset("");
    for (const auto& changes : c.evaluations) {
      for (auto [tag, on] : changes) set_tag(tag, on);
      achievement_tag_changed();
    }
    EXPECT_EQ(std::string(calls()), c.calls);
    // Each case starts the link anew, so it is shut down here before the next one does.
    steam_shutdown();
  }
}

}  // namespace
