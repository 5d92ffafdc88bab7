// Gamepad settings from the general settings document: arrowsets, the
// 12-button map handed to the back end, and the names "${B0}".."${B2}"
// expand to.
#include <gtest/gtest.h>

#include <string>

#include "backends/gamepad_settings.h"
#include "core/needs_backends.h"
#include "fixtures/documents.h"
#include "gfx/gfxio.h"
#include "storage/reload.h"
#include "support/general_settings_test.h"
#include "support/log_capture.h"

namespace {

using GamepadSettings = GeneralSettingsTest;

// Codes go clockwise from up, so the defaults below read -2, -5, -3, -4 and not in numeric order.
// Confirm has three slots and cancel two; a 0 in an expected set marks a slot left unfilled.
ArrowSet arrows(int32_t up, int32_t right, int32_t down, int32_t left, std::array<int32_t, 3> confirm,
                std::array<int32_t, 2> cancel) {
  ArrowSet set;
  set.up = up;
  set.right = right;
  set.down = down;
  set.left = left;
  set.confirm = confirm;
  set.cancel = cancel;
  return set;
}

TEST(ArrowSetDefaults, AreTheArrowsUseSpaceEnterCancelAndEsc) {
  EXPECT_EQ(ArrowSet{}, arrows(-2, -5, -3, -4, {-6, 57, 28}, {-9, 1}));
}

TEST_F(GamepadSettings, NodeWithOnlyConfirmKeepsDefaultDirectionsAndWarnsOfNoCancel) {
  write_settings([](Reload::Node* root) {
    Reload::appendchildnode_int(Reload::appendchildnode(root, "gamepad"), "A", 130);
  });
  // A node that exists replaces the confirm and cancel arrays whole. A's 130 leaves no trace of 57
  // and 28, and the missing cancel falls back to -9 alone, without the 1 that a default ArrowSet
  // also carries.
  EXPECT_EQ(arrowset_for_multiplayer_gamepad(0), arrows(-2, -5, -3, -4, {130, 0, 0}, {-9, 0}));
  EXPECT_TRUE(log.contains("WARNING: gamepad node has no cancel, using default"));
  EXPECT_FALSE(log.contains("no confirm"));
}

TEST_F(GamepadSettings, FullNodeAndCancelOnXOnly) {
  write_settings([](Reload::Node* root) {
    Reload::Node* pad = Reload::appendchildnode(root, "gamepad");
    const std::pair<const char*, int> codes[] = {{"UP", 72}, {"RIGHT", 77}, {"DOWN", 80},
                                                 {"LEFT", 75}, {"X", 14}};
    for (auto [name, code] : codes) Reload::appendchildnode_int(pad, name, code);
  });
  // No "A": the Use code; "B" 0 with "X" set is a cancel.
  EXPECT_EQ(arrowset_for_multiplayer_gamepad(0), arrows(72, 77, 80, 75, {-6, 0, 0}, {0, 14}));
  // Only confirm is reported, because X alone counts as a cancel. Its 14 stays in the second slot
  // and does not move up into the place of B.
  EXPECT_TRUE(log.contains("WARNING: gamepad node has no confirm, using default"));
  EXPECT_FALSE(log.contains("no cancel"));
}

TEST_F(GamepadSettings, FurtherPlayersReadTheirOwnNodeAndMissingOnesGiveTheDefault) {
  write_settings([](Reload::Node* root) {
    Reload::Node* pad = at(root, "/multiplayer_gamepads/player[2]");
    Reload::appendchildnode_int(pad, "A", 30);
    Reload::appendchildnode_int(pad, "B", 31);
  });
  EXPECT_EQ(arrowset_for_multiplayer_gamepad(2), arrows(-2, -5, -3, -4, {30, 0, 0}, {31, 0}));
  EXPECT_TRUE(log.error_lines().empty());

  // Player 0 reads the "gamepad" node, which this document lacks, and the others find no player
  // node of their own. A missing node gives the full default set, with both cancel codes, unlike a
  // node that merely has gaps.
  for (int player : {0, 1, 4, -1}) {
    EXPECT_EQ(arrowset_for_multiplayer_gamepad(player), ArrowSet{}) << player;
    EXPECT_TRUE(log.contains("arrowset_for_multiplayer_gamepad: failed to find node for player " +
                             std::to_string(player) + ". using default arrowset instead"))
        << player;
  }
  // Four failed lookups make four error lines; the successful read for player 2 added none.
  EXPECT_EQ(log.error_lines().size(), 4u);
}

TEST_F(GamepadSettings, GamepadMapTakesDirectionsOnlyWhenAsked) {
  Reload::Doc* doc = fixtures::new_document("gamepad");
  Reload::Node* pad = Reload::DocumentRoot(doc);
  // A name's position here is its slot in the map. With 100 + i as the code, a value in the wrong
  // slot shows at once, and the skipped name must leave 0 at index 7.
  const char* names[12] = {"UP", "RIGHT", "DOWN", "LEFT", "A", "B", "X", "Y", "L1", "R1", "L2", "R2"};
  for (int i = 0; i < 12; ++i)
    if (i != 7) Reload::appendchildnode_int(pad, names[i], 100 + i);   // no "Y"
  EXPECT_EQ(gamepad_map_from_node(pad, true),
            (GamepadMap{100, 101, 102, 103, 104, 105, 106, 0, 108, 109, 110, 111}));
  // Leaving out the directions zeroes the first four slots without shifting the rest: "A" is still
  // at index 4 with 104.
  EXPECT_EQ(gamepad_map_from_node(pad, false),
            (GamepadMap{0, 0, 0, 0, 104, 105, 106, 0, 108, 109, 110, 111}));
  EXPECT_EQ(gamepad_map_from_node(nullptr, true), GamepadMap{});
  Reload::FreeDocument(doc);
}

// The -1 values differ from everything passed below, so a replacement that is not called fails the
// checks.
struct RemapCall {
  int32_t player = -1;
  GamepadMap codes{};
  int32_t button = -1, scancode = -1;
};
// The slots hold plain function pointers, so the lambdas below cannot capture and report through
// this global instead.
RemapCall remap_seen;

TEST(GamepadRemap, PassesArgumentsToTheBackEnd) {
  auto saved_gamepad = io_remap_android_gamepad;
  auto saved_button = io_remap_touchscreen_button;
  io_remap_android_gamepad = [](int32_t player, int32_t codes[12]) {
    remap_seen.player = player;
    std::copy(codes, codes + 12, remap_seen.codes.begin());
  };
  io_remap_touchscreen_button = [](int32_t button, int32_t scancode) {
    remap_seen.button = button;
    remap_seen.scancode = scancode;
  };
  GamepadMap map{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  remap_android_gamepad(3, map);
  remap_touchscreen_button(2, 57);
  // The slots are global too, so they are put back before anything else in the process can call
  // these lambdas.
  io_remap_android_gamepad = saved_gamepad;
  io_remap_touchscreen_button = saved_button;
  EXPECT_EQ(remap_seen.player, 3);
  EXPECT_EQ(remap_seen.codes, map);
  EXPECT_EQ(remap_seen.button, 2);
  EXPECT_EQ(remap_seen.scancode, 57);
}

TEST(ButtonNames, PlatformKeyFollowsTheQueries) {
  EXPECT_EQ(platform_key_for(true, true, false), "ouya");
  // The first answer outranks the third: this is "console" although the touchscreen query also
  // says yes. The second one separates "ouya" from "console".
  EXPECT_EQ(platform_key_for(true, false, true), "console");
  EXPECT_EQ(platform_key_for(false, false, true), "touchscreen");
  EXPECT_EQ(platform_key_for(false, false, false), "keyboard");
  EXPECT_EQ(current_platform_key(), "keyboard");
}

TEST(ButtonNames, DefaultsPerPlatform) {
  struct Case {
    const char* key;
    const char* names[3];
  };
  const Case cases[] = {
      {"keyboard", {"Arrow Keys", "ENTER", "ESC"}},
      {"touchscreen", {"D-Pad", "(A)", "(B)"}},
      {"console", {"D-Pad", "(A)", "(B)"}},
      {"ouya", {"D-Pad", "(O)", "(A)"}},
  };
  for (const Case& c : cases) {
    for (int code = 0; code < 3; ++code)
      EXPECT_EQ(default_button_name_for_platform(c.key, code), c.names[code]) << c.key << code;
    EXPECT_EQ(default_button_name_for_platform(c.key, 3), "") << c.key;
    EXPECT_EQ(default_button_name_for_platform(c.key, -1), "") << c.key;
  }
  LogCapture log;
  EXPECT_EQ(default_button_name_for_platform("phone", 1), "");
  EXPECT_TRUE(log.contains("default_button_name_for_platform: Unknown platform key phone 1"));
}

TEST_F(GamepadSettings, ButtonNamesComeFromTheCodeNodeOrTheDefaults) {
  write_settings([](Reload::Node* root) {
    Reload::Node* names = Reload::appendchildnode(root, "buttonnames");
    Reload::Node* dirs = Reload::appendchildnode_int(names, "code", 0);
    Reload::appendchildnode(dirs, "keyboard", "WASD");
    Reload::appendchildnode(dirs, "ouya", "Stick");
    Reload::appendchildnode(names, "label", "stray");
    Reload::Node* confirm = Reload::appendchildnode_int(names, "code", 1);
    Reload::appendchildnode(confirm, "touchscreen", "Tap");
    Reload::Node* extra = Reload::appendchildnode_int(names, "code", 7);
    Reload::appendchildnode(extra, "keyboard", "F7");
  });
  EXPECT_EQ(get_buttonname_code(0), "WASD");
  // A default name is used only when the code has a node that lacks the current platform's child,
  // as code 1 does here.
  EXPECT_EQ(get_buttonname_code(1), "ENTER") << "no \"keyboard\" child: the default";
  EXPECT_EQ(get_buttonname_code(7), "F7");
  // The stray "label" sits between codes 0 and 1. It is logged, and the search still reaches the
  // nodes behind it.
  EXPECT_TRUE(log.contains(
      "loading:5541, in get_buttonname_code: unexpected node root_node:/buttonnames/label"));

  // Code 2 has no node at all, so the result is empty and not the keyboard default "ESC".
  EXPECT_EQ(get_buttonname_code(2), "");
  EXPECT_TRUE(log.contains("get_buttonname_code: no code node exists for ${B2}"));
  // Codes above 2 may be defined, as 7 is, but a missing one is not reported.
  EXPECT_EQ(get_buttonname_code(8), "");
  EXPECT_FALSE(log.contains("${B8}"));
}

TEST_F(GamepadSettings, GameWithoutButtonNamesGetsNone) {
  for (int code = 0; code < 3; ++code) EXPECT_EQ(get_buttonname_code(code), "") << code;
  EXPECT_TRUE(log.contains("get_buttonname_code: no code node exists for ${B1}"));
}

}  // namespace
