// The party rules in process: the curves' edges, level MP, inns and dead
// heroes, tags of heroes that share a definition, the elemental
// combinations, and the messages for bad slots and stats.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/tags.h"
#include "fixtures/lumps.h"
#include "game/auto_tags.h"
#include "game/elementals.h"
#include "game/game_slices.h"
#include "game/game_state.h"
#include "game/hero_levels.h"
#include "game/hero_stats.h"
#include "game/inventory.h"
#include "game/party_changes.h"
#include "gamedata/item_tags.h"
#include "gamedata/needs_game.h"
#include "script/fibres.h"
#include "slices/slice.h"
#include "support/game_folder.h"
#include "support/game_state_hooks.h"
#include "support_party_game.h"

namespace {

// Calls the party rules directly, without a running game, and checks return values, hero records,
// tags, slices and log text. The fixture opens a small game folder, then replaces the general data
// with a few chosen words, so a test's results depend on the values set here. Party, inventory,
// tags, caches and slices are globals shared by the tests, which is why SetUp brings several of
// them to a known state and TearDown clears up again.
class PartyRules : public ::testing::Test {
 protected:
  fixtures::TempDir dir{"qnd_party_rules"};
  std::unique_ptr<GameInFolder> game;
  void SetUp() override {
    ASSERT_TRUE(party_game::write(dir.path()));
    // The folder's lumps carry the "game" prefix the fixture gives them.
    game = std::make_unique<GameInFolder>(dir.path());
    // This has to follow the opening of the game, whose own general data would otherwise overwrite
    // or mix with the words set here.
    gen.assign(gen_length, 0);
    gen[35] = party_game::kHeroes - 1;
    gen[82] = 7;
    gen[89] = party_game::kElements;
    gen[87] = gen[191] = 99;
    gen[193] = 99;
    reset_game_state_records();
    clean_inventory(inventory);
    std::fill(tag_bits.begin(), tag_bits.end(), 0);
  }
  void TearDown() override {
    // The slices go first, while the records still hold the pointers to them; resetting the
    // records before this would lose them.
    for (HeroState& h : gam.hero)
      if (h.sl) DeleteSlice(&h.sl, 0);
    free_fibre_group();
    reset_game_state_records();
    HeroTagCache.clear();
    ItemTagCache.clear();
    gen.assign(gen_length, 0);
    game.reset();
  }
  std::string log() { return fixtures::read_file_bytes(dir.at("g_debug.txt")); }
};

TEST_F(PartyRules, CurveEdges) {
  // Levels 0 and 99 give the two end values exactly, and a negative level gives 0, not the base of
  // 10.
  EXPECT_EQ(atlevel_curve(0, 10, 100), 10);
  EXPECT_EQ(atlevel_curve(99, 10, 100), 100);
  EXPECT_EQ(atlevel_curve(-1, 10, 100), 0);
  // The difference of two extreme values is taken wide, the result clamped.
  EXPECT_EQ(atlevel_curve(0, -2147483647 - 1, 2147483647), -2147483647 - 1);
  EXPECT_EQ(atlevel_curve(98, -2147483647 - 1, 2147483647), 2073482532);
  EXPECT_EQ(atlevel_curve(200, 0, 2147483647), 2147483647);
  // Level 2 costs 30 * 1.2 + 5 = 41, and with the 30 of level 1 the total is 71. Levels below 2,
  // negative ones too, cost 30. A multiplier that is not finite gives the cap of 1000000.
  EXPECT_EQ(exp_for_level(2, 0.2), 41);
  EXPECT_EQ(total_exp_to_level(2, 0.2), 71);
  EXPECT_EQ(exp_for_level(-3, 0.2), 30);
  for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity()})
    EXPECT_EQ(exp_for_level(5, bad), 1000000) << bad;
  // Sums saturate instead of wrapping.
  EXPECT_EQ(total_exp_to_level(100000, 50.0), 2147483647);
}

TEST_F(PartyRules, LevelMpCounts) {
  struct Case {
    int level;
    std::array<int32_t, 8> counts;
  };
  for (const Case& c : std::vector<Case>{{0, {1, 0, 0, 0, 0, 0, 0, 0}},
                                         {2, {2, 1, 0, 0, 0, 0, 0, 0}},
                                         {35, {8, 7, 6, 5, 4, 3, 2, 1}},
                                         {36, {9, 7, 6, 5, 4, 3, 2, 1}}}) {
    HeroState h;
    h.lev = c.level;
    reset_level_mp(h);
    EXPECT_EQ(h.levelmp, c.counts) << c.level;
    EXPECT_EQ(default_level_mp(h, 1), c.counts[1]);
  }
}

TEST_F(PartyRules, InnsAndDeadHeroes) {
  for (int s : {0, 1}) {
    gam.hero[size_t(s)].id = s;
    gam.hero[size_t(s)].max = {50, 20};
    gam.hero[size_t(s)].cur = {s == 0 ? 0 : 10, 3};
  }
  // With 0 a hero at 0 HP is passed over while the living one is filled to 50; -1 brings the dead
  // one back too. With the option bit set, -2 leaves him dead.
  innrestore(0);
  EXPECT_EQ(gam.hero[0].cur[0], 0);   // the dead stay dead
  EXPECT_EQ(gam.hero[1].cur[0], 50);
  innrestore(-1);
  EXPECT_EQ(gam.hero[0].cur[0], 50);
  EXPECT_EQ(gam.hero[0].cur[1], 20);
  gam.hero[0].cur[0] = 0;
  gen[101] = 1 << 4;   // inns do not revive
  innrestore(-2);
  EXPECT_EQ(gam.hero[0].cur[0], 0);
}

TEST_F(PartyRules, HeroTagsOfSharedDefinitions) {
  HeroTagCache.assign(4, HeroTags{});
  // The level condition covers 5 to 10 with both ends included. The copy in slot 7 meets it at
  // level 10 and not at 11, so the second evaluation has to clear a tag that is already on.
  HeroTagCache[2] = HeroTags{100, 101, 102, 103, {{tag_check_level, 104, 5, 10}}};
  HeroTagCache[3] = HeroTags{0, 0, 0, 0, {}};   // tag 0 names nothing
  // Hero 2 twice: dead in slot 0, alive in reserve slot 7.
  gam.hero[0].id = 2;
  gam.hero[0].cur[0] = 0;
  gam.hero[7].id = 2;
  gam.hero[7].cur[0] = 5;
  gam.hero[7].lev = 10;
  set_tag(104, 1);
  eval_hero_tags();
  // Two heroes with one definition share its tags, and a tag is on if either of them earns it: the
  // living copy is in the reserve, the one in the leading slot is dead, yet all four are on.
  EXPECT_TRUE(tag_is_on(100));
  EXPECT_TRUE(tag_is_on(101));
  EXPECT_TRUE(tag_is_on(102));
  EXPECT_TRUE(tag_is_on(103));
  EXPECT_TRUE(tag_is_on(104));
  gam.hero[7].lev = 11;
  eval_hero_tags();
  EXPECT_FALSE(tag_is_on(104));
}

TEST_F(PartyRules, ElementalCombinations) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    std::vector<float> values;
    int method;
    float expected;
  };
  // NaN entries are skipped. With no value left, method 0 gives 0 and methods 1 and 2 give 1.
  // Method 1 multiplies, 2.0 * -0.5 = -1.0; method 2 adds the distances from 1, 1 - 0.5 - 0.5 = 0;
  // the unknown method 3 gives 0.
  for (const Case& c : std::vector<Case>{
           {{0.18f}, 0, 0.18f},
           {{2.0f}, 0, 2.0f},
           {{0.0f}, 0, 0.0f},
           {{-1.0f}, 0, -1.0f},
           {{1.0f, 0.24f}, 0, 0.24f},
           {{1.0f, nan, nan}, 0, 1.0f},
           {{nan}, 0, 0.0f},
           {{2.0f, -0.5f}, 1, -1.0f},
           {{nan}, 1, 1.0f},
           {{0.5f, 0.5f}, 2, 0.0f},
           {{}, 2, 1.0f},
           {{0.5f}, 3, 0.0f}}) {
    EXPECT_NEAR(combine_elementals(c.values, c.method), c.expected, 1e-6) << c.method;
  }
  EXPECT_NEAR(blend_elementals({0.5f}), 0.698, 0.0005);
  // The part taken off is what gets floored: 33 % of 10 is 3.3, so 3 comes off and 7 stays.
  EXPECT_EQ(floor_percent_reduction(10, 33), 7);
  EXPECT_EQ(floor_percent_reduction(10, 0), 10);
  gen[222] |= 1 << 4;   // option bit 52
  EXPECT_EQ(floor_percent_reduction(10, 33), 10);
}

TEST_F(PartyRules, MessagesForBadSlotsAndStats) {
  EXPECT_EQ(StatCodeName(0), "HP");
  EXPECT_EQ(StatCodeName(11), "HITX");
  EXPECT_EQ(StatCodeName(12), "???");
  EXPECT_EQ(trylearn(3, 8), 0);
  EXPECT_EQ(hero_uses_lmp(3), 0);
  EXPECT_EQ(check_usable_attack_checked(-1, 41, -1), 0);
  const std::string text = log();
  EXPECT_NE(text.find("StatCodeName: invalid stat number 12"), std::string::npos);
  EXPECT_NE(text.find("trylearn fail on empty party slot 3"), std::string::npos);
  EXPECT_NE(text.find("hero_uses_lmp: empty hero slot 3"), std::string::npos);
}

TEST_F(PartyRules, JoiningLearnsSpellsAndReadsLevelMpLists) {
  addhero(0, 0, 5, 0, 0);
  EXPECT_EQ(gam.hero[0].spells[0][0], 4);   // learnt at level 5
  EXPECT_EQ(gam.hero[0].spells[0][1], 0);   // taught by items only
  EXPECT_EQ(hero_uses_lmp(0), -1);
  addhero(0, 1, 4, 0, 0);
  // One level short of 5, the same hero joins without the spell.
  EXPECT_EQ(gam.hero[1].spells[0][0], 0);
  EXPECT_EQ(check_usable_attack(-1, 1, -1), -1);
  gam.hero[1].cur[0] = 0;
  EXPECT_EQ(check_usable_attack(-1, 1, -1), 0);
  addhero(1, 2, 1, 0, 0);
  EXPECT_EQ(hero_uses_lmp(2), 0);
}

TEST_F(PartyRules, AddingOverAFilledSlotReplacesItsWalkabout) {
  setup_game_slices();
  recreate_map_slices(0);
  ASSERT_NE(SliceTable.HeroLayer, nullptr);
  addhero(0, 0, 1, 0, 0);
  addhero(1, 0, 1, 0, 0);
  int containers = 0;
  // The second hero's walkabout must replace the first one's; a count of 2 would mean that the old
  // container stayed behind.
  for (Slice* ch = SliceTable.HeroLayer->FirstChild; ch; ch = ch->NextSibling) ++containers;
  EXPECT_EQ(containers, 1);
  EXPECT_EQ(gam.hero[0].id, 1);
  // A swap carries the walkabout into the reserve.
  doswap(0, 5);
  ASSERT_NE(gam.hero[5].sl, nullptr);
  EXPECT_EQ(gam.hero[5].sl->Parent, SliceTable.Reserve);
  EXPECT_EQ(SliceTable.HeroLayer->FirstChild, nullptr);
  // The pointers must be null afterwards, because TearDown deletes whatever slice a hero still
  // points to.
  delete_game_slices();
  for (HeroState& h : gam.hero) EXPECT_EQ(h.sl, nullptr);
}

}  // namespace
