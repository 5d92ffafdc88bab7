// The demo game's attacks played in this process: a hero's counterattack is
// queued when the Thief bites, and played it steals the Thief's one Herb, then
// finds nothing; the Steal's first strike pays its costs once.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/apply_attack.h"
#include "battle/attack_queue.h"
#include "battle/battle_loop.h"
#include "battle/battle_setup.h"
#include "battle/later_steps.h"
#include "core/debuglog.h"
#include "core/intstack.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/random.h"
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
#include "gfx/palette.h"
#include "script/fibres.h"
#include "slices/slice_motion.h"
#include "storage/folders.h"
#include "support/game_state_hooks.h"
#include "support/open_game_data.h"

namespace {

// Zero-based record numbers in the demo game; where a hero's counter is stored, the attack number
// is raised by one.
constexpr int kBite = 1, kSteal = 5, kThiefFormation = 7, kHerb = 5;

// Sets up a battle without entering its main loop, so each test can play a chosen attack by itself
// and then inspect slots, queue, captions and inventory.
class DemoActions : public ::testing::Test {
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
    // A fixed seed makes the rolls repeat from run to run.
    reseed_random(3);
    hooks.headless = true;
    hooks.caption = [this](const BattleState& b) { captions.push_back(b.caption); };
    battle_hooks = &hooks;
    current_battle = &bat;
    clear_attack_queue();
    setup_battle_state(bat, bslot);
    battle_setup(kThiefFormation, bat, bslot, herodefs, form);
  }
  // Entries still on the script stack are popped down to the battle's base before the battle is
  // cleaned up.
  void TearDown() override {
    while (stackpos() > battle_stack_base) popstack();
    battle_exit_cleanup(bat, bslot, form, false);
    // Both globals point at members of this fixture, so they are cleared before it is destroyed.
    current_battle = nullptr;
    battle_hooks = nullptr;
    palette16_empty_cache();
    free_fibre_group();
    delete_game_slices();
    close_general_reld();
    killdir(tmpdir, true);
    tmpdir.clear();
  }
  // Plays attack id by slot at targets to its end; the ticks it took.
  int play(int id, int by, const TargetList& targets) {
    bat.atk.id = id;
    bat.atk.phase = 0;
    bat.acting = by;
    bat.atk.targets = targets;
    load_attack_data(work, id);
    resolve_attack(work, bat, bslot, form);
    int ticks = 0;
    // A negative attack id marks the end. The cap stops an attack that never ends from hanging the
    // test, so a result below 500 proves it finished; if the id is negative right after resolving,
    // the result is 0.
    while (bat.atk.id >= 0 && ticks < 500) {
      play_attack_animation(work, bat, bslot, form);
      AdvanceSlice(bat.root);
      ++ticks;
    }
    return ticks;
  }
  static TargetList only(int slot) {
    TargetList t;
    // Unused target entries hold -1.
    t.fill(-1);
    t[0] = slot;
    return t;
  }
  fixtures::TempDir dir{"qnd_demo_actions"};
  BattleHooks hooks;
  BattleState bat;
  BattleSlots bslot;
  BattleHeroDefs herodefs;
  Formation form;
  AttackData work;
  std::vector<std::string> captions;
};

TEST_F(DemoActions, AHeroCountersABiteToItsHp) {
  // The counter field holds the attack id plus one: 6 is stored here, and the queue entry below
  // carries 5.
  bslot[0].counters[1] = kSteal + 1;
  const int ticks = play(kBite, 4, only(0));
  EXPECT_LT(ticks, 500);
  // Ann starts with 20 HP, so the Bite must take exactly 6.
  EXPECT_EQ(bslot[0].stat.cur[0], 14);
  // play() doesn't run queued attacks, so the counter is still waiting in the queue to be counted.
  int queued = 0;
  for (const AttackQueueEntry& e : attack_queue)
    if (e.used && e.attacker == 0 && e.attack == kSteal && e.targets[0] == 4) ++queued;
  EXPECT_EQ(queued, 1);
}

TEST_F(DemoActions, StealingTakesTheOneHerbThenFindsNothing) {
  play(kSteal, 0, only(4));
  play(kSteal, 0, only(4));
  ASSERT_EQ(captions.size(), 2u);
  EXPECT_EQ(captions[0], "Stole Herb");
  EXPECT_EQ(captions[1], "Has Nothing");
  EXPECT_EQ(count_item(kHerb), 1);
}

TEST_F(DemoActions, AnAttackWithoutReachableTargetsIsDroppedWithoutCosts) {
  bslot[4].vis = false;
  const int32_t mp = bslot[0].stat.cur[1];
  play(4, 0, only(4));   // Blast, 5 MP
  EXPECT_EQ(bat.atk.id, -1);
  EXPECT_EQ(bslot[0].stat.cur[1], mp);
  // The dropped attack must leave nothing on the script stack for TearDown to pop.
  EXPECT_EQ(stackpos(), battle_stack_base);
}

TEST_F(DemoActions, ASpreadSpellPaysOnceForAllItsTargets) {
  // The Thief casts Blast at Ann and at itself: two strikes, one payment.
  bslot[4].stat.cur[1] = bslot[4].stat.max[1] = 10;
  TargetList both = only(0);
  both[1] = 4;
  // The first 4 is the attack, the second the Thief's slot.
  play(4, 4, both);
  // 10 MP less one cost of 5; paying for each target would leave 0.
  EXPECT_EQ(bslot[4].stat.cur[1], 5);
  EXPECT_LT(bslot[0].stat.cur[0], 20);
}

}  // namespace
