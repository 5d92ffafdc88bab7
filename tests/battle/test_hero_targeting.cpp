// Aiming a hero's chosen attack in the demo game, one targeting tick at a
// time: the first target and the queued strike, the pointer's moves over
// the combatants' positions, spread, optional spread, roulette and
// first-only attacks, the cancels, and the mouse.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "backends/input_state.h"
#include "battle/attack_queue.h"
#include "battle/battle_state.h"
#include "battle/hero_targeting.h"
#include "battle/later_steps.h"
#include "battle/support_demo_scene.h"
#include "battle/targets.h"
#include "core/intstack.h"
#include "core/tags.h"
#include "gamedata/attack_records.h"
#include "slices/slice_motion.h"

using namespace battle_test;

namespace {

// The demo's formations: 0 one Slime, 2 two Slimes (left, right), 5 eight
// Slimes in two rows of four.
constexpr int kOneSlime = 0, kTwoSlimes = 2, kEightSlimes = 5;
// Attack numbers count from 0, while a combatant's chosen attack is stored as number + 1, so
// choosing Strike stores 1.
constexpr int kStrike = 0;
// Heroes sit in the low slots. The tests expect the enemies from slot 4 on, so with two Slimes the
// left one is 4 and the right one 5.
constexpr int kAnn = 0, kBo = 1;

// The extra attacks, in order after the demo's.
enum Extra { spread, optional, roulette, first_only, automatic, costly, no_target, count };

// The order here must match the enum Extra, because id() turns an enum value into an attack number
// by adding it to the first extra's number. An attack inserted in one place alone would make the
// later tests aim with the wrong record.
std::vector<fixtures::AttackSpec> extra_attacks() {
  return {
      plain_attack("Spread", {{wTargetSetting, 1}}),
      plain_attack("Optional", {{wTargetSetting, 2}}),
      plain_attack("Roulette", {{wTargetSetting, 3}}),
      plain_attack("First", {{wTargetSetting, 4}}),
      plain_attack("Auto", {}, {bitAutoChoose}),
      plain_attack("Costly", {{wMpCost, 99}}),
      // Downed heroes only; tag 30 marks that it found nobody.
      plain_attack("Raise", {{wTargetClass, 10}, {wTag, 30}, {wTagWhen, 5}}),
  };
}

// Returns the target slots of the first used entry with this attacker and attack. Negative targets
// are unfilled places and are dropped, so the result compares directly with a plain list of slots.
std::vector<int> queued_targets(int attacker, int attack) {
  for (const AttackQueueEntry& e : attack_queue) {
    if (!e.used || e.attacker != attacker || e.attack != attack) continue;
    std::vector<int> out;
    for (int t : e.targets)
      if (t >= 0) out.push_back(t);
    return out;
  }
  // Real results hold no negative slot, so this value cannot be mistaken for one. It also keeps
  // "not queued" apart from "queued without targets", which gives an empty list.
  return {-99};   // not queued
}

// Counts by the used flag, since the container also holds entries that are not in use.
int queued_count() {
  int n = 0;
  for (const AttackQueueEntry& e : attack_queue) n += e.used ? 1 : 0;
  return n;
}

// Googletest builds a new fixture for each test, so the demo game with its extra attacks exists
// before the test body creates its Scene. The usual order is Scene, choose(), one tick to set up
// the aiming, then ticks with keys.
class Aiming : public ::testing::Test {
 protected:
  int id(Extra e) const { return game.first_extra + int(e); }
  // The hero has chosen the attack: aiming starts with the next tick.
  void choose(Scene& s, int hero, int attack) {
    // The slot is passed in rather than taken from the hero range, so an enemy under the player's
    // control can be put here as well.
    s.bat.hero_turn = hero;
    // Stored as number + 1 because 0 means no attack chosen; the tests check for that 0 after a
    // confirm or a cancel.
    s.bslot[size_t(hero)].attack = attack + 1;
    s.bslot[size_t(hero)].ready = true;
    // Mode 1 asks for the set-up. The next step picks the valid targets and the first pointer and
    // moves on to mode 2, or back to 0 when there is nothing left to aim.
    s.bat.targ.mode = 1;
  }
  // One targeting tick with these keys down.
  static void tick(Scene& s, const std::vector<int>& keys = {}) {
    // The keys are held for this one step and let go afterwards, so a key from one tick cannot act
    // again in the next.
    press_keys(keys);
    hero_targeting_step(s.bat, s.bslot);
    press_keys({});
  }
  DemoGame game{extra_attacks()};
};

TEST_F(Aiming, StrikeAimsAtTheSlimeAndHitsIt) {
  Scene s(kOneSlime);
  choose(s, kAnn, kStrike);
  tick(s);
  // The first tick just sets up the aiming; confirming needs a further one.
  EXPECT_EQ(s.bat.targ.mode, 2);
  EXPECT_EQ(s.bat.targ.pointer, 4);
  // The mask has one entry per combatant slot, with -1 for a valid target and 0 for the others.
  // One Slime means that slot 4 alone is set.
  EXPECT_EQ(s.bat.targ.mask, (TargetMask{0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(s.bat.hero_turn, kAnn);
  tick(s, {scEnter});
  // Confirming queues the attack and also ends the hero's turn: the turn marker goes to -1, the
  // mode and the stored choice to 0, and the hero is no longer ready.
  EXPECT_EQ(queued_targets(kAnn, kStrike), std::vector<int>{4});
  EXPECT_EQ(s.bat.hero_turn, -1);
  EXPECT_EQ(s.bat.targ.mode, 0);
  EXPECT_EQ(s.bslot[kAnn].attack, 0);
  EXPECT_FALSE(s.bslot[kAnn].ready);
  // Played, it takes 12 - 3 / 2 (to even: 10) of the Slime's 30.
  pick_next_attack(s.bat, s.bslot);
  // The queued strike has to become the current attack before its data is loaded and resolved.
  ASSERT_EQ(s.bat.atk.id, kStrike);
  AttackData work;
  load_attack_data(work, kStrike);
  resolve_attack(work, s.bat, s.bslot, s.form);
  // A negative attack id marks the end of the attack. The limit of 500 rounds keeps an animation
  // that does not finish from hanging the test.
  for (int t = 0; t < 500 && s.bat.atk.id >= 0; ++t) {
    play_attack_animation(work, s.bat, s.bslot, s.form);
    AdvanceSlice(s.bat.root);
  }
  EXPECT_EQ(s.bslot[4].stat.cur[statHP], 20);
}

// Pointer moves over set positions; only the listed slots are valid.
TEST_F(Aiming, ThePointerMovesToTheNearestTargetThatWay) {
  // The direction is d together with vertical: 1 is right or down, -1 is left or up.
  struct Case {
    const char* what;
    std::vector<std::pair<int, XYPair>> at;   // slot, container position; the pointer starts on the first
    int d;
    bool vertical;
    int expected;
  };
  // Distances are measured from the first position. In the 45 degree case slot 5 is 30 along and
  // 30 across, so slot 6 wins although it is 70 away. Without anyone in the cone the sums decide:
  // slot 5 has 50 + 60 = 110, slot 6 has 30 + 40 = 70, so 6 is taken.
  const Case cases[] = {
      {"a combatant on the same spot comes first", {{4, {100, 100}}, {5, {130, 100}}, {9, {100, 100}}}, 1, false, 9},
      {"the cone's nearest along", {{4, {100, 100}}, {5, {160, 100}}, {6, {130, 110}}}, 1, false, 6},
      {"ties go to the lower slot", {{4, {100, 100}}, {5, {130, 95}}, {6, {130, 105}}}, 1, false, 5},
      {"exactly 45 degrees is outside the cone", {{4, {100, 100}}, {5, {130, 130}}, {6, {170, 100}}}, 1, false, 6},
      {"no cone: the smallest along + across", {{4, {100, 100}}, {5, {150, 160}}, {6, {130, 140}}}, 1, false, 6},
      {"nothing that way: it stays", {{4, {100, 100}}, {5, {150, 100}}}, -1, false, 4},
      {"down", {{4, {100, 100}}, {5, {100, 150}}, {6, {150, 100}}}, 1, true, 5},
      {"up past the slot order", {{7, {100, 100}}, {5, {100, 50}}, {6, {100, 30}}}, -1, true, 5},
  };
  // One scene serves all the cases. Slots that a case does not list keep their earlier positions,
  // but the cleared mask leaves them out of the search.
  Scene s(kEightSlimes);
  for (const Case& c : cases) {
    HeroTargeting t;
    t.mask.fill(0);
    for (const auto& [slot, pos] : c.at) {
      t.mask[size_t(slot)] = -1;
      set_slot_x(s.bslot[size_t(slot)], pos.x);
      set_slot_y(s.bslot[size_t(slot)], pos.y);
    }
    t.pointer = c.at.front().first;
    move_target_pointer(c.d, c.vertical, s.bslot, t, true);
    EXPECT_EQ(t.pointer, c.expected) << c.what;
    // Spread was not offered here, so running out of targets in the fourth-last case must not
    // switch it on either.
    EXPECT_EQ(t.opt_spread, 0) << c.what;
  }
}

TEST_F(Aiming, TheConeCountsTargetsAlongAndAcross) {
  Scene s(kEightSlimes);
  HeroTargeting t;
  t.mask.fill(0);
  // Seen from slot 4, slot 5 is 40 right and 10 up, slot 6 is 20 right and 50 down, and slot 7 is
  // 40 left.
  const std::pair<int, XYPair> at[] = {{4, {100, 100}}, {5, {140, 90}}, {6, {120, 150}}, {7, {60, 100}}};
  for (const auto& [slot, pos] : at) {
    t.mask[size_t(slot)] = -1;
    set_slot_x(s.bslot[size_t(slot)], pos.x);
    set_slot_y(s.bslot[size_t(slot)], pos.y);
  }
  t.pointer = 4;
  std::array<bool, kCombatants> cone{};
  std::array<int32_t, kCombatants> along{}, across{};
  // The result is the number of slots in the cone. Along keeps its sign, so slot 7 behind the
  // pointer gets -40, while across is a plain distance: 90 against 100 gives 10.
  EXPECT_EQ(targets_in_direction(cone, 1, false, s.bslot, t, along, across), 1);
  EXPECT_TRUE(cone[5]);
  EXPECT_FALSE(cone[6]);   // 20 along, 50 across
  EXPECT_EQ(along[5], 40);
  EXPECT_EQ(across[5], 10);
  EXPECT_EQ(along[7], -40);
  // Vertical swaps the two axes, so slot 6 with 50 down and 20 right is now inside the cone, and
  // slot 5 lies above the pointer and is out.
  EXPECT_EQ(targets_in_direction(cone, 1, true, s.bslot, t, along, across), 1);
  EXPECT_TRUE(cone[6]);
  EXPECT_EQ(along[6], 50);
  EXPECT_EQ(across[6], 20);
}

TEST_F(Aiming, KeysMoveThePointerBetweenTheSlimes) {
  Scene s(kTwoSlimes);
  choose(s, kAnn, kStrike);
  tick(s);
  ASSERT_EQ(s.bat.targ.pointer, 4);
  tick(s, {scRight});
  EXPECT_EQ(s.bat.targ.pointer, 5);
  tick(s, {scRight});   // a single-target attack never spreads
  EXPECT_EQ(s.bat.targ.pointer, 5);
  tick(s, {scLeft});
  EXPECT_EQ(s.bat.targ.pointer, 4);
  tick(s, {scEnter});
  EXPECT_EQ(queued_targets(kAnn, kStrike), std::vector<int>{4});
}

TEST_F(Aiming, ASpreadAttackHitsEveryValidTargetWithoutMoving) {
  Scene s(kTwoSlimes);
  choose(s, kAnn, id(spread));
  tick(s);
  // All valid targets are selected from the set-up on, so no key is needed to spread.
  EXPECT_EQ(s.bat.targ.selected, s.bat.targ.mask);
  tick(s, {scRight});
  EXPECT_EQ(s.bat.targ.pointer, 4);   // not interactive
  tick(s, {scEnter});
  EXPECT_EQ(queued_targets(kAnn, id(spread)), (std::vector<int>{4, 5}));
}

TEST_F(Aiming, AnOptionalSpreadSpreadsAtTheEdgeAndNarrowsAgain) {
  Scene s(kTwoSlimes);
  choose(s, kAnn, id(optional));
  tick(s);
  // The values seen here are 1 for a spread that is offered but off, and 2 for one that is on.
  EXPECT_EQ(s.bat.targ.opt_spread, 1);
  tick(s, {scLeft});   // the left Slime is the last that way
  EXPECT_EQ(s.bat.targ.opt_spread, 2);
  EXPECT_EQ(s.bat.targ.selected[4], -1);
  EXPECT_EQ(s.bat.targ.selected[5], -1);
  tick(s, {scRight});   // single again, the pointer where it was
  EXPECT_EQ(s.bat.targ.opt_spread, 1);
  EXPECT_EQ(s.bat.targ.pointer, 4);
  EXPECT_EQ(s.bat.targ.selected[5], 0);
  tick(s, {scRight});
  EXPECT_EQ(s.bat.targ.pointer, 5);
  tick(s, {scDown});   // nothing lower: up and down never spread
  EXPECT_EQ(s.bat.targ.opt_spread, 1);
  EXPECT_EQ(s.bat.targ.pointer, 5);
  // The right Slime is the last one this way, so the same key that moved the pointer before now
  // spreads.
  tick(s, {scRight});
  EXPECT_EQ(s.bat.targ.opt_spread, 2);
  tick(s, {scEnter});
  EXPECT_EQ(queued_targets(kAnn, id(optional)), (std::vector<int>{4, 5}));
}

TEST_F(Aiming, RouletteWandersOneOrTwoTargetsATickUntilConfirmed) {
  Scene s(kEightSlimes);
  choose(s, kAnn, id(roulette));
  tick(s);
  std::set<int> steps;
  int last = s.bat.targ.pointer;
  for (int t = 0; t < 30; ++t) {
    tick(s, {scLeft});   // keys do not steer it
    const int now = s.bat.targ.pointer;
    ASSERT_GE(now, 4);
    // Treats slots 4 to 11 as a ring of eight. Adding 8 keeps the remainder from going negative:
    // from slot 11 to slot 5 is (5 - 11 + 8) % 8 = 2 steps.
    steps.insert((now - last + 8) % 8);
    last = now;
  }
  // A 0 in the set would mean a tick without movement, and 6 or 7 a step backwards.
  EXPECT_EQ(steps, (std::set<int>{1, 2}));
  // Confirming takes the pointer's target after that tick's wander.
  tick(s, {scEnter});
  const std::vector<int> hit = queued_targets(kAnn, id(roulette));
  ASSERT_EQ(hit.size(), 1u);
  const int after = hit[0];
  EXPECT_TRUE((after - last + 8) % 8 == 1 || (after - last + 8) % 8 == 2);
}

TEST_F(Aiming, AFirstOnlyAttackHoldsThePointerOnTheFirstTarget) {
  Scene s(kEightSlimes);
  choose(s, kAnn, id(first_only));
  tick(s);
  // The set of valid targets is worked out again during aiming, so hiding a combatant takes effect
  // with the next tick.
  s.bslot[4].vis = false;   // the first one gone: the next one is first
  tick(s, {scRight});
  EXPECT_EQ(s.bat.targ.pointer, 5);
  tick(s, {scDown});
  EXPECT_EQ(s.bat.targ.pointer, 5);
}

TEST_F(Aiming, AnAutomaticAttackIsQueuedAtOnce) {
  Scene s(kTwoSlimes);
  choose(s, kAnn, id(automatic));
  tick(s);
  EXPECT_EQ(queued_count(), 1);
  // Just the number of targets is checked, not which of the two Slimes was chosen.
  EXPECT_EQ(queued_targets(kAnn, id(automatic)).size(), 1u);
  EXPECT_EQ(s.bat.hero_turn, -1);
  EXPECT_EQ(s.bat.targ.mode, 0);
  EXPECT_EQ(s.bslot[kAnn].attack, 0);
}

// In each case aiming starts normally, then something changes and one more tick must undo the
// choice.
TEST_F(Aiming, AimingIsCancelledAndTheChoiceUndone) {
  struct Case {
    const char* what;
    bool costly;
    std::function<void(Scene&)> then;
    std::vector<int> keys;
  };
  const Case cases[] = {
      {"the last valid target vanishes", false, [](Scene& s) { s.bslot[4].vis = false; }, {}},
      {"the hero cannot pay any more", true, [](Scene& s) { s.bslot[kAnn].stat.cur[statMP] = 10; }, {}},
      {"the cancel key", false, [](Scene&) {}, {scEsc}},
  };
  for (const Case& c : cases) {
    Scene s(kOneSlime);
    const int attack = c.costly ? id(costly) : kStrike;
    // Enough for the attack that costs 99, so aiming can begin. Its case then lowers MP to 10,
    // which no longer covers the cost.
    s.bslot[kAnn].stat.cur[statMP] = 200;
    choose(s, kAnn, attack);
    // A value other than -1, so that the reset by the cancel can be seen.
    s.bslot[kAnn].lmp_level = 2;
    tick(s);
    ASSERT_EQ(s.bat.targ.mode, 2) << c.what;
    c.then(s);
    tick(s, c.keys);
    EXPECT_EQ(s.bat.targ.mode, 0) << c.what;
    EXPECT_EQ(s.bslot[kAnn].attack, 0) << c.what;
    EXPECT_EQ(s.bslot[kAnn].lmp_level, -1) << c.what;
    // Unlike a confirm, which sets this to -1, a cancel leaves the turn with the hero.
    EXPECT_EQ(s.bat.hero_turn, kAnn) << c.what << ": the menu comes back";
    EXPECT_EQ(queued_count(), 0) << c.what;
  }
}

TEST_F(Aiming, AnAttackWithNobodyToAimAtFiresItsTagsAndStopsAiming) {
  Scene s(kOneSlime);
  // Cleared first, so that finding the tag on afterwards can be put down to this attack.
  set_tag(30, 0);
  choose(s, kAnn, id(no_target));
  tick(s);
  EXPECT_EQ(s.bat.targ.mode, 0);
  EXPECT_TRUE(tag_is_on(30));
  EXPECT_EQ(queued_count(), 0);
}

TEST_F(Aiming, AConfirmedChoiceSpendsATurnOfTheHerosWaitingAttacks) {
  Scene s(kOneSlime);
  TargetList slime;
  // -1 marks an unused place in the target list.
  slime.fill(-1);
  slime[0] = 4;
  queue_attack(kStrike, kAnn, 0, 2, slime, -1, 0);
  choose(s, kAnn, kStrike);
  tick(s);
  tick(s, {scEnter});
  ASSERT_EQ(queued_count(), 2);
  // The waiting strike was queued with 2 turns to go and has lost one; the strike just confirmed
  // has no turns to wait.
  EXPECT_EQ(attack_queue[0].turn_delay, 1);
  EXPECT_EQ(attack_queue[1].turn_delay, 0);
}

TEST_F(Aiming, AnEnemyThePlayerControlsHandsTheEnemyTurnToSlotThree) {
  Scene s(kTwoSlimes);
  s.bslot[4].manual = true;
  s.bat.enemy_turn = 4;
  // The enemy is aimed through the same turn field as a hero, so hero_turn holds 4 here and is
  // cleared by the confirm like any other.
  choose(s, 4, kStrike);
  tick(s);
  EXPECT_EQ(s.bat.targ.pointer, 0);   // Strike is aimed at the enemy's foes: Ann first
  tick(s, {scEnter});
  EXPECT_EQ(queued_targets(4, kStrike), std::vector<int>{0});
  // Slot 3 is the one just before the first enemy slot.
  EXPECT_EQ(s.bat.enemy_turn, 3);
  EXPECT_EQ(s.bat.hero_turn, -1);
}

// ---- The mouse ------------------------------------------------------------------------

class AimingByMouse : public Aiming {
 protected:
  // Runs before the test body, so mouse control is already on when the Scene is made.
  void SetUp() override { set_mouse_battles(true); }
  // A point inside the slot's box.
  static XYPair inside(const Scene& s, int slot) {
    // The middle of the box. Height above the ground is subtracted from y, because a raised
    // combatant is drawn further up.
    const BattleSlot& b = s.bslot[size_t(slot)];
    return {slot_x(b) + slot_width(b) / 2, slot_y(b) - slot_z(b) + slot_height(b) / 2};
  }
  // Button 1 is the left and 2 the right one. The drag distance of 3 is small enough to count as a
  // click, and the last call leaves the mouse in place without a click for later ticks.
  static void click(Scene& s, XYPair at, int button = 1) {
    set_mouse(at.x, at.y, 0, button, 0, 3);
    hero_targeting_step(s.bat, s.bslot);
    set_mouse(at.x, at.y);
  }
};

TEST_F(AimingByMouse, ClicksMoveThePointerAndConfirmOnIt) {
  Scene s(kTwoSlimes);
  choose(s, kAnn, kStrike);
  tick(s);
  set_mouse(inside(s, 5).x, inside(s, 5).y);
  hero_targeting_step(s.bat, s.bslot);
  EXPECT_EQ(s.bat.targ.hover, 5);
  EXPECT_EQ(s.bat.targ.pointer, 4);   // hovering alone moves nothing
  // The first click on another valid target just moves the pointer there; a second click on the
  // same one confirms.
  click(s, inside(s, 5));
  EXPECT_EQ(s.bat.targ.pointer, 5);
  EXPECT_EQ(s.bat.targ.mode, 2);
  click(s, inside(s, kBo));   // not a valid target: only a sound
  EXPECT_EQ(s.bat.targ.mode, 2);
  EXPECT_EQ(s.bat.targ.hover, kBo);
  // A long drag is no click.
  set_mouse(inside(s, 5).x, inside(s, 5).y, 0, 1, 0, 10);
  hero_targeting_step(s.bat, s.bslot);
  EXPECT_EQ(s.bat.targ.mode, 2);
  click(s, inside(s, 5));
  EXPECT_EQ(queued_targets(kAnn, kStrike), std::vector<int>{5});
}

TEST_F(AimingByMouse, AClickOnNothingOrARightClickCancels) {
  for (int button : {1, 2}) {
    Scene s(kTwoSlimes);
    choose(s, kAnn, kStrike);
    tick(s);
    // A left click cancels on an empty spot. The right click is made on slot 4, where a left click
    // would have confirmed, to show that the button alone decides.
    click(s, button == 1 ? XYPair{1, 1} : inside(s, 4), button);
    EXPECT_EQ(s.bat.targ.mode, 0) << button;
    EXPECT_EQ(s.bslot[kAnn].attack, 0) << button;
    EXPECT_EQ(queued_count(), 0) << button;
  }
}

TEST_F(AimingByMouse, ALongDragTogglesTheOptionalSpreadOncePerDrag) {
  Scene s(kTwoSlimes);
  choose(s, kAnn, id(optional));
  tick(s);
  // A drag in progress without a click, at a point away from the combatants so that no target is
  // hit by it.
  auto drag = [&](int dist) {
    set_mouse(1, 1, 1, 0, 1, dist);
    hero_targeting_step(s.bat, s.bslot);
  };
  // Too short to toggle, while 25 is long enough.
  drag(5);
  EXPECT_EQ(s.bat.targ.selected[5], 0);
  drag(25);
  EXPECT_EQ(s.bat.targ.selected[4], -1);
  EXPECT_EQ(s.bat.targ.selected[5], -1);
  drag(40);   // the same drag: no second toggle
  EXPECT_EQ(s.bat.targ.selected[5], -1);
  set_mouse(1, 1);   // the drag ends (no click: the button was let go earlier)
  hero_targeting_step(s.bat, s.bslot);
  drag(25);
  // Toggling off clears both entries, the pointer's own slot 4 included, yet aiming goes on.
  EXPECT_EQ(s.bat.targ.selected[4], 0);
  EXPECT_EQ(s.bat.targ.selected[5], 0);
  EXPECT_EQ(s.bat.targ.mode, 2);
  // Selected by a drag, a click on any selected one confirms them all.
  set_mouse(1, 1);
  hero_targeting_step(s.bat, s.bslot);
  drag(25);
  // The pointer is still on slot 4, but one click on slot 5 is enough because both are selected.
  click(s, inside(s, 5));
  EXPECT_EQ(queued_targets(kAnn, id(optional)), (std::vector<int>{4, 5}));
}

TEST_F(AimingByMouse, AnAttackDraggedFromTheMenuAimsWhereItIsDropped) {
  {
    Scene s(kTwoSlimes);
    choose(s, kAnn, kStrike);
    tick(s);
    // Set by hand in place of a real drag from the menu. The next step, with no button down,
    // counts as the drop and clears it.
    s.bat.targ.menu_drag = true;
    set_mouse(inside(s, 5).x, inside(s, 5).y);
    hero_targeting_step(s.bat, s.bslot);
    EXPECT_FALSE(s.bat.targ.menu_drag);
    EXPECT_EQ(s.bat.targ.pointer, 5);
    EXPECT_EQ(s.bat.targ.mode, 2);
  }
  {
    Scene s(kTwoSlimes);
    choose(s, kAnn, kStrike);
    tick(s);
    s.bat.targ.menu_drag = true;
    set_mouse(inside(s, kBo).x, inside(s, kBo).y);   // dropped on a hero
    hero_targeting_step(s.bat, s.bslot);
    // Dropping on an invalid target cancels, whereas a plain click there leaves the aiming as it
    // was.
    EXPECT_EQ(s.bat.targ.mode, 0);
    EXPECT_EQ(s.bslot[kAnn].attack, 0);
  }
}

TEST_F(AimingByMouse, WithoutMouseBattlesClicksDoNothing) {
  set_mouse_battles(false);
  Scene s(kTwoSlimes);
  choose(s, kAnn, kStrike);
  tick(s);
  // With mouse battles on, this click and the next would each cancel the aiming.
  click(s, {1, 1});
  click(s, inside(s, 4), 2);
  EXPECT_EQ(s.bat.targ.mode, 2);
  EXPECT_EQ(s.bat.targ.pointer, 4);
}

}  // namespace
