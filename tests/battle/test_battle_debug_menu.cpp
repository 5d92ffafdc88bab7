// The "Battle Debug Menu" answered by keys: F8 opens it, a choice runs its
// action, the cursor comes back to the last choice, cancelling does nothing.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "backends/input_state.h"
#include "battle/battle_debug_menu.h"
#include "battle/needs_debug.h"
#include "battle/support_battle.h"
#include "support/core_state_hooks.h"
#include "support/headless_screen.h"
#include "core/shared_misc.h"
#include "support/headless_backend.h"
#include "support/log_capture.h"

namespace {

constexpr int kEsc = 1, kEnter = 28, kDown = 80;
constexpr int kQueueRow = 11;   // "Show attack queue (F11)" while the CPU overlay is off

std::array<int, 128> fake_keys{};
int fake_key_bits(int code) { return code >= 0 && code < 128 ? fake_keys[size_t(code)] : 0; }

class BattleDebugMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    battle_test::reset_game_words();
    battle_debug_menu_last_choice = 0;
    cpu_usage_mode = 0;
    fake_keys.fill(0);
    set_debug_key_source(fake_key_bits);
  }
  void TearDown() override {
    set_debug_key_source(nullptr);
    cpu_usage_mode = 0;
    battle_debug_menu_last_choice = 0;
  }
  // The prompt reads one tick of input as it opens.
  void answer(const std::vector<int>& keys) {
    headless_queue_step({});
    for (int k : keys) headless_queue_press(k);
  }
  LogCapture log;
  test_support::HeadlessScreen screen;
  BattleState bat;
  BattleSlots bslot;
  Formation form;
};

TEST_F(BattleDebugMenu, F8OpensTheMenuAndTheChoiceActs) {
  std::vector<int> keys(kQueueRow, kDown);
  keys.push_back(kEnter);
  answer(keys);
  fake_keys[size_t(scF1 + 7)] = 1 | 2 | 4;
  battle_debug_keys(nullptr, bat, bslot, form);
  fake_keys.fill(0);
  EXPECT_EQ(headless_queued_steps(), 0);
  EXPECT_EQ(bat.debug_view, 2);
  EXPECT_EQ(battle_debug_menu_last_choice, kQueueRow);

  // The cursor starts on the last choice.
  answer({kEnter});
  battle_debug_menu(bat, bslot, form);
  EXPECT_EQ(bat.debug_view, 0);

  // Cancelling changes nothing, the remembered row included.
  answer({kDown, kEsc});
  battle_debug_menu(bat, bslot, form);
  EXPECT_EQ(bat.debug_view, 0);
  EXPECT_EQ(battle_debug_menu_last_choice, kQueueRow);
}

TEST_F(BattleDebugMenu, TheRememberedRowCanNameAnotherEntryWhenTheListChanges) {
  battle_debug_menu_last_choice = kQueueRow;
  cpu_usage_mode = 1;   // "Help for CPU usage (F1)" now comes first
  answer({kEnter});
  battle_debug_menu(bat, bslot, form);
  EXPECT_EQ(bat.debug_view, 1) << "the row above the queue entry is the meters'";
}

TEST_F(BattleDebugMenu, ChoosingTheMenusOwnEntryDoesNothing) {
  std::vector<int> keys(8, kDown);   // "Debug menu (F8)"
  keys.push_back(kEnter);
  answer(keys);
  const BattleState before = bat;
  battle_debug_menu(bat, bslot, form);
  EXPECT_EQ(battle_debug_menu_last_choice, 8);
  EXPECT_EQ(bat.debug_view, before.debug_view);
  EXPECT_EQ(bat.running, before.running);
  EXPECT_EQ(bat.rew.exp, before.rew.exp);
  EXPECT_EQ(bat.turn.mode, before.turn.mode);
}

}  // namespace
