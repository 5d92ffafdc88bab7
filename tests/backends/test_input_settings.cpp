// Input settings of the game and the mouse controls of the map: the option
// limits, the safe-zone margin, right-click menus, text-box clicks, clicks
// on the leader and click-to-walk, over a scripted map world.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "backends/general_option_defaults.h"
#include "backends/input_settings.h"
#include "backends/input_state.h"
#include "backends/map_mouse.h"
#include "backends/mouse.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "storage/reload.h"
#include "support/backends_state_hooks.h"
#include "support/general_settings_test.h"
#include "support/log_capture.h"

namespace {

// The scripted map world: heroes at fixed pixels, at most one NPC.
struct World {
  // Indexed by rank with the leader at 0, in map pixels; each hero covers a square of 20 by 20.
  std::array<XYPair, 4> heroes{};
  int32_t top_offset = 0;
  int npc = -1;
  // Stores the pixel the lookup was asked for, so a test can check that the camera was added and
  // the map edge wrapped.
  XYPair npc_seen_at{-1, -1};
  bool reachable = false;
  // A list and not a flag, so a click that used an NPC twice would be noticed.
  std::vector<int> used;
  int facing = -1;
  bool drag_on_leader = false;
  int32_t choices_flag = 0;
  bool choice_box_accepts = true;
  // The code under test writes here directly, because the service hands out references to these
  // words.
  std::array<int32_t, 8> path{};
  int32_t path_word = 0;
};
// Global because the service lambdas capture nothing and so can reach just static state. SetUp()
// replaces it for every test.
World world;

MapMouseServices scripted_world() {
  // Starting from the current services keeps the ones this world doesn't script.
  MapMouseServices s = map_mouse_services;
  s.heropos = [](int rank) { return world.heroes[rank]; };
  s.map_top_offset = [] { return world.top_offset; };
  s.npc_at_pixel = [](XYPair p) {
    world.npc_seen_at = p;
    return world.npc;
  };
  s.check_npc_reachable = [](int, int) { return world.reachable; };
  s.use_npc = [](int npc, int) { world.used.push_back(npc); };
  s.current_map_number = [] { return int32_t{6}; };
  s.set_hero_facing = [](int, int dir) { world.facing = dir; };
  s.leader_walkabout_contains = [](XYPair) { return world.drag_on_leader; };
  s.textbox_choices_flag = [] { return world.choices_flag; };
  s.textbox_choice_box_accepts = [](XYPair) { return world.choice_box_accepts; };
  s.leader_path_field = [](int field) -> int32_t& { return world.path[field]; };
  s.pathing_state_word = []() -> int32_t& { return world.path_word; };
  return s;
}

class InputSettings : public GeneralSettingsTest {
 protected:
  void SetUp() override {
    // The base class sets up first and is torn down last, so the settings it provides are there
    // for the whole test.
    GeneralSettingsTest::SetUp();
    reset_input_state();
    reset_mouse_state();
    world = World{};
    // None of the expected writes uses 99, so a word that still holds it was left alone, which 0
    // or -1 couldn't show.
    world.path.fill(99);
    world.path_word = 99;
    map_mouse_services = scripted_world();
    // One test sets a bit in gen, and the copy lets TearDown() undo it for the tests that follow.
    saved_gen = gen;
    // With tiles of 20 pixels the map measures 200 by 160, the size at which the click positions
    // wrap.
    mapsizetiles = {10, 8};
    camera_x = camera_y = 0;
    // Writing through this pointer changes the state the code under test reads, so a test can fake
    // a click without any real input.
    mouse = readmousestate();
  }
  void TearDown() override {
    reset_map_mouse_services();
    reset_mouse_state();
    gen = saved_gen;
    mapsizetiles = {0, 0};
    camera_x = camera_y = 0;
    GeneralSettingsTest::TearDown();
  }

  // Writes "general.reld" with these integer nodes below its root.
  void write_ints(const std::vector<std::pair<const char*, int>>& nodes) const {
    write_settings([&](Reload::Node* root) {
      for (auto [path, value] : nodes) Reload::SetContentInteger(at(root, path), value);
    });
  }
  void left_release_at(int x, int y) {
    mouse->x = x;
    mouse->y = y;
    // The value is a mask of buttons let go in this tick: 1 for the left and 2 for the right.
    mouse->release = 1;
  }

  MouseInfo* mouse = nullptr;
  std::vector<int32_t> saved_gen;
};

TEST(MaxPathLength, ClampedAndReportedOnlyForItsPath) {
  LogCapture log;
  EXPECT_EQ(enforce_max_path_length(max_path_length_path, 250000), 100000);
  EXPECT_TRUE(log.contains(
      "! /mouse/move_hero/max_path_length 250000 is greater than 100000 (correcting)"));
  EXPECT_EQ(enforce_max_path_length(max_path_length_path, -3), 0);
  EXPECT_TRUE(log.contains("/mouse/move_hero/max_path_length -3 is less than 0 (correcting)"));
  EXPECT_EQ(log.error_lines().size(), 2u);
  // The limit itself is allowed and logs nothing. A different path passes its value through
  // unchanged, so the count of error lines stays at two.
  EXPECT_EQ(enforce_max_path_length(max_path_length_path, 100000), 100000);
  EXPECT_EQ(enforce_max_path_length("/mouse/other", 250000), 250000);
  EXPECT_EQ(log.error_lines().size(), 2u);
}

TEST_F(InputSettings, SafeMarginFromConsoleOptionsElseTheDesktopDefault) {
  EXPECT_EQ(default_margin(), 0);
  EXPECT_EQ(default_margin_for_console(), 0);
  // The margin is read from the settings file when asked for, so the same call that gave 0 before
  // returns 12 after the write.
  write_ints({{"/console_options/safe_margin", 12}});
  EXPECT_EQ(default_margin_for_console(), 12);
}

TEST_F(InputSettings, WithoutAMouseNodeClicksDoNothing) {
  // The click would hit the leader, so the missing setting is what makes the result false.
  world.heroes[0] = {40, 60};
  left_release_at(45, 65);
  EXPECT_FALSE(textbox_advance_key());
  EXPECT_FALSE(use_key_or_leader_click());
  mouse->release = 2;
  EXPECT_FALSE(menu_key_or_right_click());
  // The cancel options default to true when the file has no node for them, unlike the click
  // options above.
  EXPECT_TRUE(get_general_reld_bool("/mouse/move_hero/cancel_on_battle"));
  EXPECT_TRUE(get_general_reld_bool("/mouse/move_hero/cancel_on_textbox"));
  EXPECT_TRUE(get_general_reld_bool("/mouse/move_hero/cancel_on_menu"));
}

TEST_F(InputSettings, RightClickMenuOpensOnReleaseNotOnPress) {
  write_ints({{"/mouse/menu_right_click", 1}});
  mouse->clicks = mouse->buttons = 2;
  EXPECT_FALSE(menu_key_or_right_click());
  // The press is taken back before the release is set, as the two arrive in different ticks for a
  // real click.
  mouse->clicks = mouse->buttons = 0;
  mouse->release = 1;
  EXPECT_FALSE(menu_key_or_right_click()) << "left button";
  mouse->release = 2;
  EXPECT_TRUE(menu_key_or_right_click());
}

TEST_F(InputSettings, TextBoxClicks) {
  write_ints({{"/mouse/click_textboxes", 1}});
  mouse->buttons = 1;
  EXPECT_FALSE(textbox_advance_key()) << "held, not released";
  left_release_at(5, 5);
  EXPECT_TRUE(textbox_advance_key()) << "no choices";
  // A nonzero flag means the box offers choices. From then on a click must land in the choice box,
  // or a stray one would confirm whatever is selected.
  world.choices_flag = -1;
  world.choice_box_accepts = false;
  EXPECT_FALSE(textbox_advance_key()) << "choices, click outside the choice box";
  world.choice_box_accepts = true;
  EXPECT_TRUE(textbox_advance_key());
}

TEST_F(InputSettings, ClickOnTheLeaderActsAsUseButNotOnAFollower) {
  write_ints({{"/mouse/move_hero", 1}});
  world.heroes = {XYPair{40, 60}, XYPair{60, 60}, XYPair{60, 60}, XYPair{80, 60}};
  // The leader's square runs from 40 to 59 across and 60 to 79 down, so this is its last pixel. At
  // 60 across the follower's square begins.
  left_release_at(59, 79);
  EXPECT_TRUE(use_key_or_leader_click());
  left_release_at(60, 60);
  EXPECT_FALSE(use_key_or_leader_click()) << "the follower";
  left_release_at(100, 100);
  EXPECT_FALSE(use_key_or_leader_click()) << "nobody";

  // The pointer plus the camera goes round the 200 x 160 map.
  camera_x = 200 - 10;
  camera_y = -160;
  left_release_at(55, 65);
  EXPECT_TRUE(use_key_or_leader_click());

  // The release from the last click is still set, so this bit alone turns the answer from true to
  // false.
  gen[44] |= 1 << 13;
  EXPECT_FALSE(use_key_or_leader_click()) << "suspended";
}

TEST_F(InputSettings, ClickOnAReachableNpcUsesItAtOnce) {
  world.npc = 3;
  world.reachable = true;
  camera_x = 20;
  mouse->x = 190;   // 210 wraps to 10
  mouse->y = 30;
  mouse_click_on_map();
  EXPECT_EQ(world.npc_seen_at, (XYPair{10, 30}));
  EXPECT_EQ(world.used, std::vector<int>{3});
  // The NPC is used on the spot, so the target words 0 to 3 and word 6 stay untouched. Word 4
  // takes the current map number and word 7 becomes -1.
  EXPECT_EQ(world.path, (std::array<int32_t, 8>{99, 99, 99, 99, 6, 10, 99, -1}));
  EXPECT_EQ(world.path_word, 0);
}

TEST_F(InputSettings, ClickOnAnUnreachableNpcWalksToIt) {
  world.npc = 2;
  world.top_offset = 5;
  mouse->x = 65;
  mouse->y = 50;
  mouse_click_on_map();
  EXPECT_TRUE(world.used.empty());
  // Word 0 is 1 for an NPC target, words 1 and 2 hold the clicked tile (65 / 20 = 3, 50 / 20 = 2)
  // and word 3 holds the NPC's number.
  EXPECT_EQ(world.path, (std::array<int32_t, 8>{1, 3, 2, 2, 6, 10, -1, -1}));
  EXPECT_EQ(world.path_word, 0);
}

TEST_F(InputSettings, DragFromTheLeaderOntoAnNpcSetsNoTarget) {
  world.npc = 2;
  world.drag_on_leader = true;
  mouse->dragging = 1;
  mouse_click_on_map();
  // Every word is still 99, so a drag that began on the leader ends before anything is written,
  // including the pathing state word.
  EXPECT_EQ(world.path, (std::array<int32_t, 8>{99, 99, 99, 99, 99, 99, 99, 99}));
  EXPECT_EQ(world.path_word, 99);
}

TEST_F(InputSettings, ClickOnATileWalksThereTurningFirstWhenNextToTheLeader) {
  world.heroes[0] = {40, 40};   // tile (2, 2)
  mouse->x = 65;                // tile (3, 2)
  mouse->y = 45;
  mouse_click_on_map();
  EXPECT_EQ(world.facing, 1);
  // A tile target has 2 in word 0 and -1 in place of an NPC number. The path is set even though
  // the leader has just been turned towards the neighbouring tile.
  EXPECT_EQ(world.path, (std::array<int32_t, 8>{2, 3, 2, -1, 6, 10, 99, -1}));
  EXPECT_EQ(world.path_word, 0);

  // Clearing the direction lets the next click prove that no turn took place, as the old 1 would
  // otherwise remain.
  world.facing = -1;
  mouse->x = 100;   // tile (5, 0): not next to the leader
  mouse->y = 10;
  mouse_click_on_map();
  EXPECT_EQ(world.facing, -1);
  EXPECT_EQ(world.path[1], 5);
  EXPECT_EQ(world.path[2], 0);
}

}  // namespace
