// Hero auto-battle in this process: Bo strikes on his own, a hero with
// nothing it may use gives up with a log line, the exclusion and level-MP
// rules, and the random spell draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "battle/attack_queue.h"
#include "battle/battle_menudef.h"
#include "battle/battle_menus.h"
#include "battle/hero_auto_battle.h"
#include "battle/later_steps.h"
#include "battle/support_demo_party.h"
#include "core/random.h"
#include "game/game_state.h"
#include "storage/reload.h"

namespace {

using namespace battle_test;

constexpr int kHeal = 9, kFire = 10;

class HeroAutoBattle : public DemoParty {
 protected:
  const AttackQueueEntry* queued_by(int slot) {
    for (const AttackQueueEntry& e : attack_queue)
      if (e.used && e.attacker == slot) return &e;
    return nullptr;
  }
  BattleSlot& slot(int i) { return (*bslot)[size_t(i)]; }
  void exclude(int hero, int entry) {
    auto* node = reinterpret_cast<Reload::Node*>(slot(hero).battle_menu.items[size_t(entry)]->data);
    Reload::SetChildInteger(node, "exclude_auto_battle", 1);
  }
};

TEST_F(HeroAutoBattle, BoStrikesTheSlimeOnHisOwn) {
  start();
  slot(1).ready = true;
  slot(1).ready_meter = 1000;
  EXPECT_TRUE(run_hero_auto_battle(*bat, *bslot, 1));
  const AttackQueueEntry* e = queued_by(1);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->attack, 0);
  EXPECT_EQ(e->targets[0], 4);
  EXPECT_FALSE(slot(1).ready);
  EXPECT_EQ(slot(1).ready_meter, 0);
  EXPECT_EQ(slot(1).lmp_level, -1);
}

TEST_F(HeroAutoBattle, NothingUsableGivesUpAndKeepsTheMeter) {
  start();
  exclude(1, 0);   // Bo's Strike; his Item entry is never a candidate
  slot(1).ready = true;
  slot(1).ready_meter = 1000;
  EXPECT_FALSE(run_hero_auto_battle(*bat, *bslot, 1));
  EXPECT_TRUE(logged("Hero AI: hero 1 gave up on finding an attack"));
  EXPECT_EQ(queued_by(1), nullptr);
  EXPECT_TRUE(slot(1).ready);
  EXPECT_EQ(slot(1).ready_meter, 1000);
}

// Ann without MP and with Strike excluded has nothing left, though Strike
// itself is affordable.
TEST_F(HeroAutoBattle, AnExcludedEntryIsNeverUsed) {
  start();
  exclude(0, 0);
  slot(0).stat.cur[statMP] = 0;
  for (int i = 0; i < 20; ++i) EXPECT_FALSE(run_hero_auto_battle(*bat, *bslot, 0));
  EXPECT_TRUE(logged("Hero AI: hero 0 gave up on finding an attack"));
  // With MP she casts one of her spells instead.
  slot(0).stat.cur[statMP] = 10;
  EXPECT_TRUE(run_hero_auto_battle(*bat, *bslot, 0));
  const AttackQueueEntry* e = queued_by(0);
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e->attack == kHeal || e->attack == kFire) << e->attack;
}

TEST_F(HeroAutoBattle, ALevelMPSpellSpendsTheFirstAffordableLevel) {
  start();
  (*herodefs)[0].list_types[0] = 1;
  auto& spells = gam.hero[0].spells[0];
  spells.fill(0);
  spells[4] = kFire + 1;   // level 1
  spells[7] = kFire + 1;   // level 2
  gam.hero[0].levelmp.fill(0);
  gam.hero[0].levelmp[2] = 1;
  exclude(0, 0);
  update_battle_menu(0, *bslot, *bat, bat->herodefs);
  EXPECT_EQ(find_spell_slot(*bslot, kFire, 0, 0, bat->herodefs, true), 7);
  EXPECT_EQ(find_spell_slot(*bslot, kFire, 0, 0, bat->herodefs, false), 4);
  EXPECT_TRUE(hero_auto_battle_turn(*bat, *bslot, 0, bat->herodefs));
  EXPECT_EQ(slot(0).lmp_level, 2);
}

TEST_F(HeroAutoBattle, SpellListKindsAndTheRandomDraw) {
  start();
  exclude(0, 0);
  // Kind 3 and above: the list offers nothing.
  (*herodefs)[0].list_types[0] = 3;
  EXPECT_FALSE(run_hero_auto_battle(*bat, *bslot, 0));
  // A random list offers a spell when its draw found an affordable one.
  (*herodefs)[0].list_types[0] = 2;
  slot(0).stat.cur[statMP] = 4;
  EXPECT_FALSE(run_hero_auto_battle(*bat, *bslot, 0));
  slot(0).stat.cur[statMP] = 10;
  EXPECT_TRUE(run_hero_auto_battle(*bat, *bslot, 0));

  // The draw: each slot counts, only heroes have lists, costs are checked
  // on request.
  auto& spells = gam.hero[0].spells[0];
  spells.fill(0);
  spells[0] = kHeal + 1;
  spells[1] = kFire + 1;
  spells[2] = kFire + 1;
  std::set<int> seen;
  int fire = 0;
  reseed_random(7);
  for (int i = 0; i < 300; ++i) {
    const int id = random_spell_from_list(*bslot, 0, 0, bat->herodefs, true, true);
    seen.insert(id);
    fire += id == kFire;
  }
  EXPECT_EQ(seen, (std::set<int>{kHeal, kFire}));
  EXPECT_GT(fire, 150) << "Fire sits in two slots of three";
  slot(0).stat.cur[statMP] = 0;
  EXPECT_EQ(random_spell_from_list(*bslot, 0, 0, bat->herodefs, true, true), -1);
  EXPECT_NE(random_spell_from_list(*bslot, 0, 0, bat->herodefs, false, true), -1);
  EXPECT_EQ(random_spell_from_list(*bslot, 4, 0, bat->herodefs, false, true), -1);
}

}  // namespace
