// The battle's debug actions: the menu's captions in each state, the keys
// with and without Ctrl or Shift, and choosing an action by its caption.
#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <string>
#include <vector>

#include "backends/input_state.h"
#include "battle/battle_debug_menu.h"
#include "battle/needs_debug.h"
#include "battle/support_battle.h"
#include "core/debuglog.h"
#include "core/shared_misc.h"
#include "support/core_state_hooks.h"
#include "support/log_capture.h"

namespace {

std::array<int, 128> fake_keys{};
int fake_key_bits(int code) { return code >= 0 && code < 128 ? fake_keys[size_t(code)] : 0; }

constexpr int kPressed = 1 | 2 | 4;
constexpr int kHeld = 1;
constexpr int scF4 = scF1 + 3, scF5 = scF1 + 4, scF6 = scF1 + 5, scF7 = scF1 + 6, scF10 = scF1 + 9;

const std::vector<std::string> kCaptions = {
    "Tag debugger (F4)",
    "View/edit slice tree (S/C-F4)",
    "Give million experience (F5)",
    "Run instantly (Shft/Ctrl-F5)",
    "Switch to turn-based battles (F6)",
    "Show CPU usage (Shft/Ctrl-F6)",
    "Kill all targetable enemies (F7)",
    "Player control of enemies (Shft/Ctrl-F7)",
    "Debug menu (F8)",
    "View g_debug.txt log (S/C-F8)",
    "Show enemy meters (F10)",
    "Show attack queue (F11)",
    "Pause battle (Pause)",
    "Dump battle slots info",
};

class BattleDebugKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    battle_test::reset_game_words();
    fake_keys.fill(0);
    set_debug_key_source(fake_key_bits);
    tag_debugger_mode = 0;
    cpu_usage_mode = 0;
    script_debugger_flags = 0;
  }
  void TearDown() override {
    set_debug_key_source(nullptr);
    tag_debugger_mode = 0;
    cpu_usage_mode = 0;
    script_debugger_flags = 0;
  }
  // One pass in key mode with the listed keys newly pressed and the held
  // ones down.
  void tick(std::initializer_list<int> pressed, std::initializer_list<int> held = {}) {
    fake_keys.fill(0);
    for (int sc : held) fake_keys[size_t(sc)] = kHeld;
    for (int sc : pressed) fake_keys[size_t(sc)] = kPressed;
    battle_debug_keys(nullptr, bat, bslot, form);
    fake_keys.fill(0);
  }
  std::vector<std::string> captions() { return battle_debug_menu_captions(bat, bslot, form); }
  LogCapture log;
  BattleState bat;
  BattleSlots bslot;
  Formation form;
};

TEST_F(BattleDebugKeys, TheMenuListsTheActionsInOrderAsTheStateNamesThem) {
  EXPECT_EQ(captions(), kCaptions);

  // The CPU-usage help comes first only while the overlay is on; the turn
  // switch names the other mode; the log entry counts the logged errors.
  cpu_usage_mode = 1;
  bat.turn.mode = 1;
  debug("one");
  debug("two");
  std::vector<std::string> expected = kCaptions;
  expected.insert(expected.begin(), "Help for CPU usage (F1)");
  expected[5] = "Switch to active-time battles (F6)";
  expected[10] = "View g_debug.txt: 2 errors (S/C-F8)";
  EXPECT_EQ(captions(), expected);
}

TEST_F(BattleDebugKeys, CtrlOrShiftChoosesBetweenTheTwoActionsOfAKey) {
  tick({scF5});
  EXPECT_EQ(bat.rew.exp, 1000000);
  EXPECT_EQ(bat.running, 0);

  bat.rew.exp = 0;
  tick({scF5}, {scCtrl});
  EXPECT_EQ(bat.rew.exp, 0);
  EXPECT_EQ(bat.running, 11);

  bat.running = 0;
  tick({scF5}, {scShift});
  EXPECT_EQ(bat.running, 11);

  // Holding a key is not pressing it.
  bat.running = 0;
  bat.rew.exp = 0;
  tick({}, {scF5, scCtrl});
  EXPECT_EQ(bat.running, 0);
  EXPECT_EQ(bat.rew.exp, 0);
}

TEST_F(BattleDebugKeys, TheOverlayKeysStepTheirModesAndSwitchTheOthersOff) {
  struct Case {
    int key, held, view_before, view_after;
  };
  const Case views[] = {
      {scF10, 0, 0, 1}, {scF10, 0, 1, 0}, {scF10, 0, 2, 1},
      {scF11, 0, 0, 2}, {scF11, 0, 2, 0}, {scF11, 0, 1, 2},
  };
  for (const Case& c : views) {
    bat.debug_view = c.view_before;
    tick({c.key});
    EXPECT_EQ(bat.debug_view, c.view_after) << c.key << " from " << c.view_before;
  }

  script_debugger_flags = 2;
  for (int expected : {1, 2, 0}) {
    tick({scF4});
    EXPECT_EQ(tag_debugger_mode, expected);
  }
  EXPECT_EQ(script_debugger_flags, 0);

  tag_debugger_mode = 2;
  script_debugger_flags = 1;
  for (int expected : {1, 2, 0}) {
    tick({scF6}, {scShift});
    EXPECT_EQ(cpu_usage_mode, expected);
  }
  EXPECT_EQ(tag_debugger_mode, 0);
  EXPECT_EQ(script_debugger_flags, 0);
  EXPECT_EQ(bat.turn.mode, 0);   // Shift+F6 is not F6
}

TEST_F(BattleDebugKeys, TheTurnModeSwitchAndEnemyControlSayWhatTheyDid) {
  tick({scF6});
  EXPECT_EQ(bat.turn.mode, 1);
  tick({scF6});
  EXPECT_EQ(bat.turn.mode, 0);
  EXPECT_EQ(log.count("notification: bat.turn.mode=1"), 1);
  EXPECT_EQ(log.count("notification: bat.turn.mode=0"), 1);

  tick({scF7}, {scCtrl});
  for (int i = 4; i < kCombatants; ++i) EXPECT_TRUE(bslot[size_t(i)].manual) << i;
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(bslot[size_t(i)].manual) << i;
  EXPECT_TRUE(bat.enemy_control);
  EXPECT_TRUE(log.contains("notification: Player Control Of All Enemies"));
}

TEST_F(BattleDebugKeys, AChosenCaptionRunsOnlyItsOwnAction) {
  battle_debug_choose("Show attack queue (F11)", bat, bslot, form);
  EXPECT_EQ(bat.debug_view, 2);
  EXPECT_EQ(bat.rew.exp, 0);

  // The menu's own entry does nothing, nor does a caption nobody has.
  const BattleState before = bat;
  battle_debug_choose("Debug menu (F8)", bat, bslot, form);
  battle_debug_choose("No such action", bat, bslot, form);
  EXPECT_EQ(bat.debug_view, before.debug_view);
  EXPECT_EQ(bat.rew.exp, 0);
  EXPECT_EQ(bat.running, 0);
  EXPECT_EQ(bat.turn.mode, 0);

  // The caption is the state's: the switch is chosen by its present name.
  battle_debug_choose("Switch to active-time battles (F6)", bat, bslot, form);
  EXPECT_EQ(bat.turn.mode, 0);
  battle_debug_choose("Switch to turn-based battles (F6)", bat, bslot, form);
  EXPECT_EQ(bat.turn.mode, 1);

  // Keys do not count while choosing by caption.
  fake_keys[size_t(scF5)] = kPressed;
  battle_debug_choose("Show enemy meters (F10)", bat, bslot, form);
  fake_keys.fill(0);
  EXPECT_EQ(bat.rew.exp, 0);
  EXPECT_EQ(bat.debug_view, 1);
}

TEST_F(BattleDebugKeys, DumpingTheSlotsWritesToTheLog) {
  const std::string before = log.text();
  battle_debug_choose("Dump battle slots info", bat, bslot, form);
  EXPECT_GT(log.text().size(), before.size());
}

}  // namespace
