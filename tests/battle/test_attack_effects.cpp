// A hit's side effects on the demo game's Slimes, applied in this process:
// summoning once per attack, enemies spawned by a hit, the run-away effect
// against a Blocker and the allegiance changes.
#include <gtest/gtest.h>

#include <vector>

#include "battle/apply_attack.h"
#include "battle/attack_queue.h"
#include "battle/battle_state.h"
#include "battle/enemy_fields.h"
#include "battle/support_demo_scene.h"
#include "game/game_state.h"
#include "gamedata/attack_records.h"

using namespace battle_test;

namespace {

// Ids within the demo game: attacks here, then enemies, then formations. The extra test attacks of
// DemoGame are not needed, since each test changes a loaded copy of Strike instead.
constexpr int kStrike = 0, kBite = 1;
constexpr int kSlime = 0;
constexpr int kLoneSlime = 0, kTwoSlimes = 2, kSlimeAndBlocker = 3;
// Stored positions of the attack record.
constexpr int pSetManual = 225, pSetTurncoat = 226, pSetDefector = 227, pSetMirror = 228, pSummon = 229;
// The tests switch these two flags on with -1, while the positions above take small numbers.
constexpr int pRunAway = 333, pNoSpawnOnHit = 350;

// A new attack in progress by acting: costs unpaid, nobody summoned yet.
void start_attack(Scene& s, int acting, int id) {
  s.bat.acting = acting;
  s.bat.atk.id = id;
  // With this cleared, the next hit may summon. Applying the attack again without calling
  // start_attack stands for a further target of the same attack.
  s.bat.atk.summoned = false;
  s.bat.atk.costs_paid = false;
}

// Returns all places of the formation, with -1 for an empty one, so a comparison also shows where
// an enemy was put.
std::vector<int> formation_ids(const Formation& form) {
  std::vector<int> ids;
  for (const FormationSlot& f : form.slots) ids.push_back(f.id);
  return ids;
}

// Covers the three cases in a row on one scene: the first hit summons, a second hit of the same
// attack does not, and a new attack finds no free place.
TEST(AttackEffects, SummoningHappensAtTheFirstHitOnlyAndNeedsAFreePlace) {
  DemoGame game;
  Scene s(kLoneSlime);
  AttackData strike;
  load_attack_data(strike, kStrike);
  // Enemies are stored one above their id, so Slime 0 is written as 1.
  strike.value(pSummon) = kSlime + 1;
  start_attack(s, 0, kStrike);
  // Enough HP to outlast the hits, so that the target's death does not change the formation under
  // test.
  s.bslot[4].stat.cur[statHP] = 1000;
  apply_attack_to_target(4, 1, strike, s.bat, s.bslot, s.form);
  EXPECT_EQ(formation_ids(s.form), (std::vector<int>{kSlime, kSlime, -1, -1, -1, -1, -1, -1}));
  // Enemies fill the battle slots from 4 on. The summoned Slime took place 1 of the formation and
  // is therefore slot 5.
  EXPECT_EQ(s.bat.spawn_slot, 5);
  EXPECT_TRUE(s.bslot[5].vis);
  // The second target of the same attack summons nobody.
  apply_attack_to_target(4, 1, strike, s.bat, s.bslot, s.form);
  EXPECT_EQ(s.form.slots[2].id, -1);
  // A later attack in a full formation adds nothing and leaves spawn_slot.
  for (int k = 2; k < 8; ++k) s.form.slots[size_t(k)].id = kSlime;
  start_attack(s, 0, kStrike);
  apply_attack_to_target(4, 1, strike, s.bat, s.bslot, s.form);
  EXPECT_EQ(s.bat.spawn_slot, 5);
  // The attack counts as having summoned even though no place was free, so it does not try again
  // at its next target.
  EXPECT_TRUE(s.bat.atk.summoned);
}

// Unlike summoning, spawning is not limited to once per attack: start_attack is called once per
// case, and yet each of the four hits may add enemies.
TEST(AttackEffects, AHitSpawnsItsEnemiesEveryTimeUntilTheFormationIsFull) {
  DemoGame game;
  struct Case {
    const char* what;
    bool non_elemental;
    int element;          // of the attack, -1 none
    bool no_spawn_flag;   // the attack forbids spawning on hit
    int spawned_per_hit;
  } cases[] = {
      {"non-elemental hit", true, -1, false, 2},
      {"hit by element 1", false, 1, false, 2},
      {"element the enemy does not spawn for", false, 2, false, 0},
      {"elemental hit, non-elemental spawn only", false, -1, false, 0},
      {"the attack forbids it", true, -1, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scene s(kLoneSlime);
    BattleSlot& slime = s.bslot[4];
    slime.stat.cur[statHP] = 1000;
    foe::spawn_count(slime.enemy) = 2;
    // Set only in the cases without an element. In the element 2 case the enemy thus spawns for
    // element 1 alone, and the hit must add nobody.
    foe::spawn_on_non_elemental_hit(slime.enemy) = c.element < 0 ? kSlime + 1 : 0;
    foe::spawn_on_element_hit(slime.enemy, 1) = kSlime + 1;
    AttackData strike;
    load_attack_data(strike, kStrike);
    if (c.no_spawn_flag) strike.value(pNoSpawnOnHit) = -1;
    start_attack(s, 0, kStrike);
    // This flag says whether the hit counts as non-elemental. The fourth case clears it while
    // naming no element, so neither kind of spawning applies.
    s.bat.atk.counter_flag = c.non_elemental;
    s.bat.atk.elements.fill(false);
    if (c.element >= 0) s.bat.atk.elements[size_t(c.element)] = true;
    int expected = 1;
    for (int hit = 0; hit < 4; ++hit) {
      apply_attack_to_target(4, 1, strike, s.bat, s.bslot, s.form);
      // With two per hit the count goes 1, 3, 5, 7, 8. The fourth hit finds only one free place
      // and fills that, rather than giving up on both.
      expected = std::min(8, expected + c.spawned_per_hit);
      int present = 0;
      for (const FormationSlot& f : s.form.slots) present += f.id >= 0;
      EXPECT_EQ(present, expected) << "after hit " << hit;
    }
    if (c.spawned_per_hit > 0) {
      // The last place is filled and shown too: place 7 is battle slot 4 + 7 = 11.
      EXPECT_EQ(s.form.slots[7].id, kSlime);
      EXPECT_TRUE(s.bslot[11].vis);
    }
  }
}

// The hit lands on the Slime in slot 4; the Blocker, when present, is in slot 5 and only has to be
// there to stop the escape.
TEST(AttackEffects, RunningAwayByAttackIsStoppedByAVisibleLivingBlocker) {
  DemoGame game;
  struct Case {
    const char* what;
    int formation;
    bool blocker_down;
    bool blocked;
  } cases[] = {
      {"no blocker", kLoneSlime, false, false},
      {"the Blocker stands", kSlimeAndBlocker, false, true},
      {"the Blocker is down", kSlimeAndBlocker, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scene s(c.formation);
    if (c.blocker_down) {
      // A defeated enemy has both no HP and no visible sprite, so both are set to take the Blocker
      // out.
      s.bslot[5].stat.cur[statHP] = 0;
      s.bslot[5].vis = false;
    }
    AttackData run;
    load_attack_data(run, kStrike);
    run.value(pRunAway) = -1;
    s.bslot[4].stat.cur[statHP] = 1000;
    start_attack(s, 0, kStrike);
    apply_attack_to_target(4, 1, run, s.bat, s.bslot, s.form);
    if (c.blocked) {
      EXPECT_EQ(s.bat.alert, "CANNOT RUN!");
      // The alert stays up for ten ticks. When the escape succeeds no alert is shown, so the ticks
      // remain 0.
      EXPECT_EQ(s.bat.alert_ticks, 10);
      EXPECT_EQ(s.bat.running, 0) << "the battle goes on";
    } else {
      EXPECT_EQ(s.bat.alert_ticks, 0);
      EXPECT_EQ(s.bat.running, 1);
    }
  }
}

// The Slime in slot 4 has queued a Bite at Ann; a hit on it changes its
// allegiance.
TEST(AttackEffects, ATurncoatIsRetargetedADefectorIsNot) {
  // In the case table, 1 sets the allegiance, 2 clears it and 3 returns to what the enemy's own
  // record says, which is none for a Slime.
  DemoGame game;
  struct Case {
    const char* what;
    int position, value;
    bool turncoat, defector, retargeted;
  } cases[] = {
      {"turncoat set", pSetTurncoat, 1, true, false, true},
      {"defector set", pSetDefector, 1, false, true, false},
      {"turncoat cleared while clear", pSetTurncoat, 2, false, false, false},
      {"turncoat back to the enemy's own (none)", pSetTurncoat, 3, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new scene per case, since the change of allegiance stays on the slot.
    Scene s(kTwoSlimes);
    TargetList ann;
    ann.fill(-1);
    ann[0] = 0;
    clear_attack_queue();
    // Queued before the hit, so the test sees whether an attack already waiting is given new
    // targets.
    queue_attack(kBite, 4, 5, 0, ann, -1, 0);
    AttackData strike;
    load_attack_data(strike, kStrike);
    strike.value(c.position) = c.value;
    s.bslot[4].stat.cur[statHP] = 1000;
    start_attack(s, 0, kStrike);
    apply_attack_to_target(4, 1, strike, s.bat, s.bslot, s.form);
    EXPECT_EQ(s.bslot[4].turncoat, c.turncoat);
    EXPECT_EQ(s.bslot[4].defector, c.defector);
    const AttackQueueEntry* bite = nullptr;
    // The entry is looked up by attacker, as its position in the queue is not part of what is
    // tested.
    for (const AttackQueueEntry& e : attack_queue)
      if (e.used && e.attacker == 4) bite = &e;
    ASSERT_NE(bite, nullptr);
    if (c.retargeted) {
      // Its foes are now the Slimes' side: no hero stays among the targets.
      for (int32_t t : bite->targets) EXPECT_FALSE(t >= 0 && t < 4) << t;
    } else {
      // The Bite still aims at Ann: becoming a defector, or a setting that changes nothing, leaves
      // the waiting attack alone.
      EXPECT_EQ(bite->targets[0], 0);
    }
  }
}

// The steps share one slot, so each starts from the result of the one before.
TEST(AttackEffects, ManualAndMirrorSettings) {
  DemoGame game;
  Scene s(kLoneSlime);
  AttackData strike;
  load_attack_data(strike, kStrike);
  s.bslot[4].stat.cur[statHP] = 1000;
  // value, expected manual, expected mirror, applied in order.
  const struct {
    int value;
    bool manual, mirror;
  } steps[] = {{1, true, true}, {0, true, true}, {2, false, false}, {1, true, true}, {3, false, false}};
  // The 0 comes right after a 1 to show that it leaves the setting on rather than clearing it. The
  // 3 also follows a 1, so going back to the Slime's own setting, which is off, is a visible
  // change.
  for (const auto& st : steps) {
    SCOPED_TRACE(st.value);
    strike.value(pSetManual) = st.value;
    strike.value(pSetMirror) = st.value;
    // Each step is a new attack, so its effects do not depend on what the last one had already
    // done.
    start_attack(s, 0, kStrike);
    apply_attack_to_target(4, 1, strike, s.bat, s.bslot, s.form);
    EXPECT_EQ(s.bslot[4].manual, st.manual);
    EXPECT_EQ(s.bslot[4].mirror, st.mirror);
  }
}

}  // namespace
