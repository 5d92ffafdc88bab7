// The battle's debug keys pressed during demo battles fought in this
// process with nothing drawn: F7 wins, unless an enemy is kept alive by its
// exemption, and F11 turns the attack-queue display on and off.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "backends/input_state.h"
#include "battle/battle_loop.h"
#include "core/needs_gamedata.h"
#include "core/random.h"
#include "core/shared_misc.h"
#include "fixtures/demo_game.h"
#include "fixtures/lumps.h"
#include "game/game_slices.h"
#include "game/game_state.h"
#include "game/inventory.h"
#include "game/party_changes.h"
#include "gamedata/formations.h"
#include "gamedata/game_opening.h"
#include "gamedata/general_settings.h"
#include "gamedata/item_tags.h"
#include "core/debuglog.h"
#include "script/fibres.h"
#include "storage/folders.h"
#include "support/core_state_hooks.h"
#include "support/game_state_hooks.h"
#include "support/open_game_data.h"

namespace {

// Keys newly pressed in the next battle tick, keyed by tick.
std::array<int, 128> fake_keys{};
int fake_key_bits(int code) { return code >= 0 && code < 128 ? fake_keys[size_t(code)] : 0; }
constexpr int kPressed = 1 | 2 | 4;

class DebugKeysInBattle : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fixtures::write_demo_game(dir.path()));
    log_dir = dir.path() + "/";
    debug_in_startup = false;
    tmpdir = create_temp_dir();
    workingdir = tmpdir + "playing.tmp/";
    open_game_data(dir.at("demo.rpgdir"));
    copy_battle_data_to_tmp();
    reset_game_state_records();
    clean_inventory(inventory);
    load_spec_tag_caches();
    setup_game_slices();
    recreate_map_slices(0);
    addhero(0, 0, -1, -1, 0);
    reseed_random(3);
    hooks.headless = true;
    battle_hooks = &hooks;
    fake_keys.fill(0);
    set_debug_key_source(fake_key_bits);
  }
  void TearDown() override {
    set_debug_key_source(nullptr);
    battle_hooks = nullptr;
    free_fibre_group();
    delete_game_slices();
    close_general_reld();
    killdir(tmpdir, true);
    tmpdir.clear();
  }
  // Presses key (with held down) on the given tick; the battle is stopped
  // after limit ticks.
  void press_on(int tick, int key, int held = 0, int limit = 400) {
    hooks.stop = [=](const BattleState& bat) {
      fake_keys.fill(0);
      if (bat.tick + 1 == tick) {
        fake_keys[size_t(key)] = kPressed;
        if (held) fake_keys[size_t(held)] = 1;
      }
      return bat.tick >= limit;
    };
  }
  fixtures::TempDir dir{"qnd_battle_debug_run"};
  BattleHooks hooks;
};

TEST_F(DebugKeysInBattle, F7KillsTheSlimeAndTheBattleIsWonWithItsRewards) {
  int dead_tick = -1;
  hooks.dead = [&](const BattleState& bat, int slot) {
    if (slot == 4) dead_tick = bat.tick;
  };
  press_on(2, scF1 + 6);
  const int32_t gold_before = gold;
  EXPECT_TRUE(battle_fight(0));
  EXPECT_EQ(last_battle_end, BattleEnd::won);
  EXPECT_EQ(dead_tick, 2);
  EXPECT_EQ(gold, gold_before + 7);
}

TEST_F(DebugKeysInBattle, AnExemptEnemySurvivesF7AndTheOutcomeTestDecides) {
  // Formation 2: two Slimes. The second is excused from the victory test
  // and kept safe from the heroes' side.
  hooks.after_setup = [](const BattleState&, const BattleSlots& bslot) {
    const_cast<BattleSlots&>(bslot)[5].enemy_flags[61 - 54] = true;
  };
  std::array<int32_t, 2> hp{};
  hooks.finished = [&](const BattleState&, const BattleSlots& bslot) {
    hp = {bslot[4].stat.cur[0], bslot[5].stat.cur[0]};
  };
  press_on(2, scF1 + 6);
  EXPECT_TRUE(battle_fight(2));
  EXPECT_EQ(hp[0], 0);
  EXPECT_EQ(hp[1], 30);
}

TEST_F(DebugKeysInBattle, CtrlF7IsNotF7) {
  press_on(2, scF1 + 6, scCtrl, 40);
  bool enemies_manual = false;
  hooks.finished = [&](const BattleState& bat, const BattleSlots& bslot) {
    enemies_manual = bat.enemy_control && bslot[4].manual;
  };
  battle_fight(0);
  EXPECT_EQ(last_battle_end, BattleEnd::limit);
  EXPECT_TRUE(enemies_manual);
}

TEST_F(DebugKeysInBattle, F11TogglesTheQueueDisplay) {
  std::vector<int> views;
  hooks.stop = [&](const BattleState& bat) {
    views.push_back(bat.debug_view);
    fake_keys.fill(0);
    if (bat.tick == 0 || bat.tick == 2) fake_keys[size_t(scF11)] = kPressed;
    return bat.tick >= 3;
  };
  battle_fight(0);
  EXPECT_EQ(views, (std::vector<int>{0, 2, 2, 0}));
}

TEST_F(DebugKeysInBattle, TheKeysAreOffWhenTheGameDisablesThem) {
  gen[101] |= 1 << 8;
  press_on(2, scF1 + 6, 0, 40);
  battle_fight(0);
  EXPECT_EQ(last_battle_end, BattleEnd::limit);
}

}  // namespace
