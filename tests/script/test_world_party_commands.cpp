// The party, hero-stat, money, item and tag commands on assembled scripts
// run in this process, with the party and inventory set up directly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "core/bitarray.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/needs_script.h"
#include "fixtures/documents.h"
#include "fixtures/hero_lumps.h"
#include "fixtures/script_assembler.h"
#include "game/caterpillar.h"
#include "game/game_state.h"
#include "game/hero_levels.h"
#include "game/inventory.h"
#include "gamedata/needs_game.h"
#include "script/needs_battle.h"
#include "script/script_timers.h"
#include "script/support_scripts.h"
#include "storage/reload.h"
#include "support/game_state_hooks.h"
#include "support/log_capture.h"

using namespace fixtures::qs;
using fixtures::ScriptNode;

namespace {

// The globals a run left, read before its environment is undone.
std::vector<int32_t> kept_globals;

// Runs one script whose statements are body; each result the test wants is
// written to a global by the body itself.
void run_body(Nodes body, std::vector<std::string> strings = {}) {
  fixtures::ScriptSet set;
  fixtures::ScriptSource s;
  s.id = 1;
  s.name = "main";
  s.root = do_(std::move(body));
  s.strings = std::move(strings);
  set.scripts.push_back(s);
  // env must outlive the copy below, since the globals are undone with it; only globals 0 to 31
  // can be read afterwards.
  ScriptEnv env(set);
  env.run(1);
  kept_globals.assign(global_variables.begin(), global_variables.begin() + 32);
}
ScriptNode keep(int32_t global, ScriptNode value) { return writeglobal(n(global), std::move(value)); }
int32_t global(int32_t id) { return kept_globals[size_t(id)]; }

// Heroes in slots with ids and levels, without loading definitions.
void put_heroes(std::vector<std::pair<int, int>> slots_and_ids) {
  // Resets the records first, so hero fields set before this call are lost; tests fill in levels
  // and stats after it.
  reset_game_state_records();
  for (auto [slot, id] : slots_and_ids) gam.hero[size_t(slot)].id = id;
  update_hero_cat_slots();
}

class WorldCommands : public ::testing::Test {
 protected:
  void SetUp() override { reset_game_state_records(); }
  void TearDown() override { reset_game_state_records(); }
};

}  // namespace

// The default hand positions are read from the hero's definition in the
// game, not from the party slot, whose positions a script may have moved.
TEST_F(WorldCommands, DefaultHandPositionsComeFromTheHeroDefinition) {
  // run_body would start the script at once; here the heroes file has to be in workingdir before
  // env.run, so the environment is built by hand and the globals are read while it is alive.
  fixtures::ScriptSet set;
  fixtures::ScriptSource s;
  s.id = 1;
  s.root = do_({keep(1, cmd(538, {n(1), n(0)})), keep(2, cmd(539, {n(1), n(0)})),
                keep(3, cmd(538, {n(1), n(1)})), keep(4, cmd(539, {n(1), n(1)}))});
  set.scripts.push_back(s);
  ScriptEnv env(set);
  const HeroDef hero = fixtures::sample_hero(2);
  Reload::Doc* doc = fixtures::new_document("heroes");
  fixtures::append_hero_node(Reload::DocumentRoot(doc), 2, hero);
  ASSERT_TRUE(fixtures::write_document(workingdir + "heroes.reld", doc));
  Reload::FreeDocument(doc);
  const std::vector<int32_t> saved_gen = gen;
  gen[35] = 5;
  put_heroes({{1, 2}});
  // The slot gets a hand position of its own, so a command reading the slot instead of definition
  // 2 would return 50 and 51.
  gam.hero[1].hand_pos[0] = XYPair{50, 51};
  env.run(1);
  gen = saved_gen;
  EXPECT_EQ(global_variables[1], hero.hand_a.x);
  EXPECT_EQ(global_variables[2], hero.hand_a.y);
  EXPECT_EQ(global_variables[3], hero.hand_b.x);
  EXPECT_EQ(global_variables[4], hero.hand_b.y);
}

TEST_F(WorldCommands, CaterpillarSpeedDirectionAndRankChecks) {
  put_heroes({{0, 0}, {1, 1}, {2, 2}});
  LogCapture log;
  run_body({cmd(81, {n(0), n(25)}), keep(1, cmd(321, {n(0)})), cmd(81, {n(0), n(-3)}), keep(2, cmd(321, {n(0)})),
            cmd(53, {n(0), n(-5)}), keep(3, cmd(102, {n(0)})), keep(4, cmd(43, {n(4)}))});
  // Speed 25 is cut to 20 and -3 raised to 0. Direction -5 becomes 1, the remainder of 5 divided
  // by 4.
  EXPECT_EQ(global(1), 20);
  EXPECT_EQ(global(2), 0);
  EXPECT_EQ(global(3), 1);
  EXPECT_EQ(global(4), 0);
  EXPECT_TRUE(log.contains("herox: invalid hero caterpillar party rank 4 (range 0 to 3)")) << log.text();
}

TEST_F(WorldCommands, WalkingLeaderMakesEveryRankWalkUnlessTheCaterpillarIsSuspended) {
  put_heroes({{0, 0}, {1, 1}, {2, 2}});
  herow[0].ygo = 20;
  run_body({keep(1, cmd(116, {n(2)}))});
  EXPECT_EQ(global(1), 1);
  setbit(gen, 44, 5, 1);
  // With the bit set, rank 2 no longer takes over the leader's movement and reports 0, while the
  // leader, who has ygo left, still reports 1.
  run_body({keep(1, add(cmd(116, {n(2)}), n(10))), keep(2, cmd(116, {n(0)}))});
  EXPECT_EQ(global(1), 10);
  EXPECT_EQ(global(2), 1);
  setbit(gen, 44, 5, 0);
  herow[0].ygo = 0;
}

TEST_F(WorldCommands, WalkHeroStepsOfHugeDistancesWrapWithoutOverflow) {
  put_heroes({{0, 0}});
  // 2^31 / 20 rounded up: tiles * 20 does not fit in 32 bits.
  run_body({cmd(10, {n(0), n(1), n(107374183)})});
  // 107374183 * 20 is 2147483660; its negative wraps around 2^32 to 2147483636. The 64-bit product
  // and the step through uint32_t work this out without signed overflow.
  EXPECT_EQ(herow[0].xgo, int32_t(uint32_t(-(int64_t(107374183) * 20))));
  // INT32_MIN has no positive counterpart in 32 bits; its magnitude 2^31 is a multiple of 4, so
  // the direction is 0.
  run_body({cmd(53, {n(0), n(INT32_MIN)})});
  EXPECT_EQ(herodir(0), 0);
  herow[0].xgo = 0;
}

TEST_F(WorldCommands, PicturesByTypeAndPartySearches) {
  put_heroes({{0, 3}});
  gen[26] = 50;
  gen[84] = 50;
  LogCapture log;
  // Picture types outside the range are clamped: -1 writes type 0 and 5 writes type 2, as the two
  // reads show.
  run_body({cmd(110, {n(0), n(7), n(-1)}), cmd(110, {n(0), n(9), n(5)}), keep(1, cmd(112, {n(0), n(0)})),
            keep(2, cmd(112, {n(0), n(2)})), cmd(71, {n(9)}), keep(3, cmd(90, {n(9)})),
            // Only one hero: deletehero does nothing and says nothing.
            cmd(67, {n(3)}), keep(4, cmd(133, {n(0)}))});
  EXPECT_EQ(global(1), 7);
  EXPECT_EQ(global(2), 9);
  EXPECT_EQ(global(3), -1);
  EXPECT_EQ(global(4), 3);
  EXPECT_TRUE(log.contains("Scripterr(errlvl=2 warning):  lockhero: Couldn't find hero with ID 9 in the party"))
      << log.text();
  EXPECT_EQ(log.count("Couldn't find hero with ID"), 1);
  gen[26] = gen[84] = 0;
}

TEST_F(WorldCommands, PickHeroWithABadStringOpensNoPicker) {
  put_heroes({{0, 0}});
  LogCapture log;
  run_body({keep(1, cmd(145, {n(5000)}))});
  EXPECT_EQ(global(1), -1);
  EXPECT_TRUE(log.contains("pickhero: invalid string ID 5000")) << log.text();
  EXPECT_FALSE(log.contains("pick_hero: not available"));
}

TEST_F(WorldCommands, HeroStatsByTypeAndTheLevelStat) {
  put_heroes({{0, 0}});
  HeroState& h = gam.hero[0];
  h.base[3] = 80;
  h.max[3] = 100;
  h.lev = 7;
  h.lev_gain = 2;
  LogCapture log;
  run_body({cmd(83, {n(0), n(3), n(120), n(1)}), keep(1, cmd(64, {n(0), n(12), n(1)})),
            keep(2, cmd(64, {n(0), n(12), n(0)})), keep(3, add(cmd(64, {n(0), n(3), n(3)}), n(5))),
            cmd(23, {n(0), n(0)}), cmd(23, {n(0), n(9)})});
  // Raising the maximum from 100 to 120 carries base up by the same 20, from 80 to 100.
  EXPECT_EQ(h.base[3], 100);
  EXPECT_EQ(h.max[3], 120);
  // Stat 12 is the level: type 1 reads lev_gain and type 0 reads lev.
  EXPECT_EQ(global(1), 2);
  EXPECT_EQ(global(2), 7);
  EXPECT_EQ(global(3), 5);
  EXPECT_TRUE(log.contains("get hero stat: stat type not 'current stat', 'maximum stat' or 'base stat'"));
}

TEST_F(WorldCommands, LevelMpTableAndItsTypeCheck) {
  put_heroes({{0, 0}});
  LogCapture log;
  std::vector<std::vector<int32_t>> expected = {{1, 0, 0, 0, 0, 0, 0, 0}, {3, 2, 1, 0, 0, 0, 0, 0},
                                                {8, 7, 6, 5, 4, 3, 2, 1}};
  const int32_t levels[] = {0, 5, 35};
  for (size_t k = 0; k < 3; ++k) {
    gam.hero[0].lev = levels[k];
    Nodes body;
    // One run reads the eight entries into globals 1 to 8. At level 5 they are 3, 2, 1 and then 0:
    // each is one less than the one before, and never below 0.
    for (int i = 0; i < 8; ++i) body.push_back(keep(i + 1, add(cmd(287, {n(0), n(i), n(1)}), n(0))));
    run_body(body);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(global(i + 1), expected[k][size_t(i)]) << levels[k] << " " << i;
  }
  run_body({cmd(287, {n(0), n(0), n(2)})});
  EXPECT_TRUE(log.contains("getlevelmp: stat type should be currentstat (0) or maximumstat (1), not 2"));
}

TEST_F(WorldCommands, MoneyNeverOverflowsAndPayingNeedsEnough) {
  gold = 99;
  // Paying 100 out of 99 is refused with 0 and takes nothing, whereas command 20 accepts a
  // negative amount and goes below 0: 99 - 150 = -51.
  run_body({keep(1, cmd(22, {n(100)})), keep(2, cmd(249))});
  EXPECT_EQ(global(1), 0);
  EXPECT_EQ(global(2), 99);
  run_body({cmd(20, {n(-150)}), keep(1, cmd(249))});
  EXPECT_EQ(global(1), -51);
  gold = INT32_MAX;
  run_body({cmd(20, {n(1)})});
  EXPECT_EQ(gold, INT32_MIN);
  gold = 5;
  // 5 - (-2^31) wraps to -2147483643, and command 21 raises a negative balance to 0.
  run_body({cmd(21, {n(INT32_MIN)})});
  EXPECT_EQ(gold, 0) << "5 - (-2^31) wraps below 0 as script math does";
  gold = 0;
}

TEST_F(WorldCommands, SetTagIgnoresLowTagsAndWarnsAboutOneTimeBits) {
  LogCapture log;
  // Here max_stat_cap() serves as the highest ordinary tag number. Tags above it are one-time bits
  // counted from 0, so highest + 3 is bit 2.
  const int32_t highest = max_stat_cap();
  const std::vector<int32_t> saved_tags = tag_bits, saved_onetime = onetime_bits;
  run_body({cmd(13, {n(1), n(1)}), cmd(13, {n(highest + 3), n(1)}), keep(1, cmd(12, {n(5)})),
            cmd(13, {n(5), n(1)}), keep(2, cmd(12, {n(5)}))});
  EXPECT_EQ(readbit(tag_bits, 0, 1), 0);
  EXPECT_EQ(readbit(onetime_bits, 0, 2), 1);
  EXPECT_EQ(global(1), 0);
  EXPECT_EQ(global(2), 1);
  EXPECT_TRUE(log.contains("Scripterr(errlvl=1 info):  settag: Setting onetime tags with the settag command is deprecated"))
      << log.text();
  // A one-time bit past the table is reported, and nothing is written.
  run_body({cmd(13, {n(INT32_MAX), n(1)})});
  EXPECT_TRUE(log.contains("is beyond the table")) << log.text();
  tag_bits = saved_tags;
  onetime_bits = saved_onetime;
}

TEST_F(WorldCommands, TimersTakeTheDefaultSpeedAndResumeWhenSet) {
  reset_timers();
  // A speed of -1 on a timer with none set gives the default 18. In the second call -1 leaves the
  // count at 10 and the speed as it is.
  run_body({cmd(260, {n(0), n(10), n(-1), n(-1), n(-1), n(-1)}), cmd(260, {n(0), n(-1), n(-1), n(-1), n(-1), n(-1)})});
  EXPECT_EQ(timers[0].count, 10);
  EXPECT_EQ(timers[0].speed, 18);
  // A stopped timer keeps its speed as a negative number, offset by one: -5 becomes -1 - (-5) = 4
  // when the timer is set again, and -2 as the speed argument does not replace it.
  timers[1].speed = -5;
  run_body({cmd(260, {n(1), n(-1), n(-2), n(-1), n(-1), n(-1)})});
  EXPECT_EQ(timers[1].speed, 4);
  reset_timers();
}

TEST_F(WorldCommands, MouseButtonsAboveThirtyOneAreNone) {
  // Neither number is a bit of a 32-bit mask, and C++ leaves shifts by 32 or by a negative count
  // undefined; both must give 0.
  run_body({keep(1, add(cmd(162, {n(32)}), n(10))), keep(2, add(cmd(162, {n(-1)}), n(10)))});
  EXPECT_EQ(global(1), 10);
  EXPECT_EQ(global(2), 10);
}

TEST_F(WorldCommands, SystemHourFollowsTheTimeZone) {
  const char* saved = std::getenv("TZ");
  // Copied, because the string from getenv may be overwritten by the setenv calls below.
  const std::string old = saved ? saved : "";
  setenv("TZ", "UTC", 1);
  tzset();
  run_body({keep(1, add(cmd(200), n(100)))});
  const int32_t utc = global(1) - 100;
  // POSIX TZ strings count westward, so UTC-5 is five hours ahead of UTC: 22 becomes 3, since (22
  // + 5) % 24 = 3. tzset makes the change take effect.
  setenv("TZ", "UTC-5", 1);
  tzset();
  run_body({keep(1, add(cmd(200), n(100)))});
  const int32_t plus5 = global(1) - 100;
  if (saved) setenv("TZ", old.c_str(), 1); else unsetenv("TZ");
  tzset();
  EXPECT_GE(utc, 0);
  EXPECT_LE(utc, 23);
  EXPECT_EQ(plus5, (utc + 5) % 24);
}

TEST_F(WorldCommands, InventorySlotItemsAndCounts) {
  clean_inventory(inventory);
  gen[82] = 20;
  LogCapture log;
  run_body({cmd(443, {n(4), n(0)}), keep(1, add(cmd(442, {n(4)}), n(10))), cmd(443, {n(4), n(5)}),
            keep(2, cmd(440, {n(4)}))});
  EXPECT_EQ(global(1), 10);
  EXPECT_EQ(global(2), -1);
  // Setting a count of 0 on the empty slot is accepted in silence; the one message is for the
  // count of 5.
  EXPECT_EQ(log.count("can't set count for empty slot"), 1);
  EXPECT_TRUE(log.contains("set item count in slot: can't set count for empty slot 4")) << log.text();
  gen[82] = 0;
}

TEST_F(WorldCommands, DeleteHeroInSlotAndStatCaps) {
  put_heroes({{0, 0}, {1, 1}});
  LogCapture log;
  run_body({keep(1, cmd(715, {n(41)})), keep(2, cmd(715, {n(7)})), cmd(546, {n(0), n(-1)}),
            keep(3, add(cmd(545, {n(0)}), n(10)))});
  // Slot 41 is outside the range and slot 7 is inside it but empty; both give -1.
  EXPECT_EQ(global(1), -1);
  EXPECT_EQ(global(2), -1);
  EXPECT_EQ(global(3), 10);
  EXPECT_TRUE(log.contains("invalid hero party slot 41 (range 0 to 40)"));
  EXPECT_TRUE(log.contains("set hero stat cap: invalid negative cap value -1"));
}

TEST_F(WorldCommands, LastBattleFoundItemsAndBattleStatNames) {
  last_battle_rewards = {};
  last_battle_rewards.found[2] = {6, 3};
  run_body({keep(1, cmd(801, {n(17)})), keep(2, add(cmd(802, {n(17)}), n(10))), keep(3, cmd(801, {n(-1)})),
            keep(4, cmd(801, {n(2)})), keep(5, add(cmd(749, {n(0), n(16)}), n(10)))});
  EXPECT_EQ(global(1), -1);
  EXPECT_EQ(global(2), 10);
  EXPECT_EQ(global(3), 3);
  EXPECT_EQ(global(4), 6);
  EXPECT_EQ(global(5), 10);
  // The refused request for battle stat 16 leaves string 0 empty.
  EXPECT_TRUE(plotstrings[0].text.empty());
  last_battle_rewards = {};
}
