// Attacks used on the party outside battle, on heroes of a small game whose
// attacks are written to the test's folder: cures and their limits, stat
// raises that last, the party as the user, spread cures and element failures.
#include <gtest/gtest.h>

#include <memory>

#include "battle/outside_attack.h"
#include "core/bitarray.h"
#include "core/needs_gamedata.h"
#include "core/needs_script.h"
#include "core/random.h"
#include "fixtures/battle_records.h"
#include "fixtures/lumps.h"
#include "game/game_state.h"
#include "game/main_loop_requests.h"
#include "script/needs_battle.h"
#include "support/game_folder.h"
#include "support/game_state_hooks.h"
#include "support/test_files.h"

namespace {

using fixtures::AttackSpec;

// Record words: 3 target class, 5 damage formula, 6 aim, 7 base attack stat,
// 11 extra damage, 18 target stat. Bits of word 20: 0 cure, 1 divide spread,
// 21 the old "fails below 1.0" bit of element 0, 59 usable outside battle,
// 61 no randomization. Formula 3 on base stat 5 (100) less 90% heals 10.
enum Attack { kCure, kPower, kMassCure, kPartyCure, kFussy, kAttacks };
std::vector<std::vector<int16_t>> game_attacks() {
  const std::vector<std::pair<int, int16_t>> ten = {{3, 1}, {5, 3}, {6, 0}, {7, 5}, {11, -90}};
  AttackSpec cure{"Cure", ten, {0, 59, 61}, {}};
  AttackSpec power{"Power", {{3, 1}, {5, 3}, {7, 5}, {11, -95}, {18, 2}}, {0, 59, 61}, {}};
  AttackSpec mass{"MassCure", ten, {0, 1, 59, 61}, {}};
  // Heals the user's attack stat (base code 0).
  AttackSpec party{"PartyCure", {{3, 1}, {5, 3}, {7, 0}}, {0, 59, 61}, {}};
  AttackSpec fussy{"Fussy", ten, {0, 21, 59, 61}, {}};
  return {attack_record(cure), attack_record(power), attack_record(mass), attack_record(party),
          attack_record(fussy)};
}

class OutsideAttack : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto records = game_attacks();
    ASSERT_TRUE(fixtures::write_file_bytes(dir.at("game.dt6"), fixtures::attack_dt6_bytes(records)));
    ASSERT_TRUE(fixtures::write_file_bytes(dir.at("attack.bin"), fixtures::attack_bin_bytes(records)));
    game = std::make_unique<GameInFolder>(dir.path());
    gen.assign(gen_length, 0);
    gen[34] = kAttacks - 1;
    gen[89] = 8;
    reset_game_state_records();
    clear_main_loop_requests();
    reseed_random(1);
    hero(0, 5, 20, 10);
    hero(1, 20, 20, 10);
  }
  void TearDown() override {
    set_preference_bit(31, 0);
    set_preference_bit(62, 0);
    reset_game_state_records();
    gen.assign(gen_length, 0);
    game.reset();
  }
  // A hero in slot with HP hp of max and every other stat `other`.
  HeroState& hero(int slot, int32_t hp, int32_t max, int32_t other) {
    HeroState& h = gam.hero[size_t(slot)];
    h.id = slot;
    h.elementals.fill(1.0f);
    for (int k = 0; k < kHeroStats; ++k) h.base[size_t(k)] = h.cur[size_t(k)] = h.max[size_t(k)] = other;
    h.base[0] = h.max[0] = max;
    h.cur[0] = hp;
    return h;
  }
  bool use(int attack, int target, int attacker, bool whole = false) {
    refused = 0;
    return outside_battle_attack(attack, target, attacker, whole, refused);
  }
  fixtures::TempDir dir{"qnd_outside_attack"};
  std::unique_ptr<GameInFolder> game;
  int refused = 0;
};

TEST_F(OutsideAttack, ACureLastsOnTheHeroAndAsksForTheDeathCheck) {
  EXPECT_TRUE(use(kCure, 0, -1));
  EXPECT_EQ(gam.hero[0].cur[0], 15);
  EXPECT_EQ(gam.hero[0].max[0], 20);
  EXPECT_EQ(refused, 0);
  EXPECT_TRUE(death_check_request);
  EXPECT_TRUE(use(kCure, 0, 1));
  EXPECT_EQ(gam.hero[0].cur[0], 20) << "cut to the maximum";
  EXPECT_FALSE(use(kCure, 5, -1)) << "an empty slot";
  EXPECT_FALSE(use(kCure, 41, -1));
}

TEST_F(OutsideAttack, ACureOnAFullHeroIsRefusedOnlyWhenWastingIsForbidden) {
  gam.hero[0].cur[0] = 20;
  set_preference_bit(62, 1);
  EXPECT_FALSE(use(kCure, 0, -1));
  EXPECT_EQ(refused, -1);
  EXPECT_EQ(gam.hero[0].cur[0], 20);
  set_preference_bit(62, 0);
  EXPECT_TRUE(use(kCure, 0, -1)) << "cast and wasted";
  EXPECT_EQ(refused, 0);
  EXPECT_EQ(gam.hero[0].cur[0], 20);
}

TEST_F(OutsideAttack, RaisingAStatRaisesItsBaseUnlessOnlyCurrentStatsAreKept) {
  EXPECT_TRUE(use(kPower, 0, -1));
  EXPECT_EQ(gam.hero[0].base[2], 15);
  EXPECT_EQ(gam.hero[0].max[2], 15);
  EXPECT_EQ(gam.hero[0].cur[2], 15);
  EXPECT_EQ(gam.hero[0].cur[0], 5) << "HP untouched";

  set_preference_bit(31, 1);
  EXPECT_TRUE(use(kPower, 1, -1));
  EXPECT_EQ(gam.hero[1].base[2], 10);
  EXPECT_EQ(gam.hero[1].max[2], 10);
  EXPECT_EQ(gam.hero[1].cur[2], 15) << "above the maximum: stats other than HP and MP may exceed it";
  gen[65 + 2] = 12;
  EXPECT_TRUE(use(kPower, 1, -1));
  EXPECT_EQ(gam.hero[1].cur[2], 12) << "cut to the stat cap";
}

TEST_F(OutsideAttack, ThePartyAsUserHasTheAverageStats) {
  gam.hero[0].cur[2] = 4;
  gam.hero[1].cur[2] = 8;
  gam.hero[1].cur[0] = 5;
  EXPECT_TRUE(use(kPartyCure, 1, -1));
  EXPECT_EQ(gam.hero[1].cur[0], 11) << "healed by the average attack 6";
  EXPECT_TRUE(use(kPartyCure, 0, 0));
  EXPECT_EQ(gam.hero[0].cur[0], 9) << "healed by hero 0's own 4";
}

TEST_F(OutsideAttack, AWholePartyCureDividesAmongTheUsableHeroes) {
  gam.hero[1].cur[0] = 5;
  hero(2, 0, 20, 10);   // downed: not a target of this attack
  EXPECT_TRUE(use(kMassCure, -1, -1, true));
  EXPECT_EQ(gam.hero[0].cur[0], 10);
  EXPECT_EQ(gam.hero[1].cur[0], 10);
  EXPECT_EQ(gam.hero[2].cur[0], 0);
  // Without dividing each gets all of it; the script form's -1 is the party.
  EXPECT_EQ(outside_battle_attack(int32_t(kCure), int32_t(-1), int32_t(-1)), -1);
  EXPECT_EQ(gam.hero[0].cur[0], 20);
  EXPECT_EQ(gam.hero[1].cur[0], 20);
  EXPECT_EQ(outside_battle_attack(int32_t(kCure), int32_t(0), int32_t(2)), 0) << "the downed hero";
}

TEST_F(OutsideAttack, AnElementFailureLeavesTheHeroAsTheWriteBackFindsIt) {
  HeroState& h = gam.hero[0];
  h.elementals[0] = 0.5f;   // below the attack's 1.0 threshold: it fails
  h.cur[2] = 3;             // a lowered current stat
  EXPECT_TRUE(use(kFussy, 0, -1)) << "applied, though it did nothing";
  EXPECT_EQ(h.cur[0], 5);
  EXPECT_EQ(h.base[2], 3) << "the lowered current stat became the base";
  EXPECT_EQ(h.max[2], 3);
  EXPECT_EQ(h.cur[2], 3);
}

}  // namespace
