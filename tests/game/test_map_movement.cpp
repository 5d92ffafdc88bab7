// The party and the NPCs moving over a small map in process: the hero step
// and its events, the caterpillar, NPC movement types, NPC activation and
// vehicles.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/bitarray.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/random.h"
#include "core/tags.h"
#include "fixtures/game_data.h"
#include "fixtures/lumps.h"
#include "game/caterpillar.h"
#include "game/game_state.h"
#include "game/hero_pathing.h"
#include "game/world_seams.h"
#include "game/main_loop_requests.h"
#include "game/map_screen.h"
#include "game/vehicles.h"
#include "game/walkabouts.h"
#include "game/world_map.h"
#include "game/world_walls.h"
#include "gamedata/maps/npc_defs.h"
#include "gamedata/maps/npc_instances.h"
#include "gamedata/maps/zonemap.h"
#include "gamedata/needs_game.h"
#include "script/fibres.h"
#include "support/log_capture.h"
#include "support_world.h"

namespace {

class Movement : public WorldTest {
 protected:
  void TearDown() override {
    free_fibre_group();
    death_check_request = false;
    harm_tile_flash = false;
    WorldTest::TearDown();
  }
  // The fibres queued so far, by trigger type.
  int fibres(const std::string& type) const {
    int count = 0;
    for (const ScriptFibre* f : mainFibreGroup) count += f->trigger_type == type;
    return count;
  }
  void tick() {
    hero_step(0);
    npc_update();
  }
};

TEST_F(Movement, TheLeaderWalksFourPixelsATickAndStopsBeforeAWall) {
  party_at(2, 3, 1);
  wall_between(4, 3, 1);
  std::vector<int32_t> xs;
  for (int t = 0; t < 14; ++t) {
    if (herow[0].xgo == 0 && herow[0].ygo == 0) herow[0].xgo = -20;   // holding Right
    hero_step(0);
    xs.push_back(cats[0].x);
  }
  EXPECT_EQ(xs, (std::vector<int32_t>{44, 48, 52, 56, 60, 64, 68, 72, 76, 80, 80, 80, 80, 80}));
  EXPECT_EQ(still_ticks[0], 4);
  // The history shifted once per walking tick only.
  EXPECT_EQ(cats[1].x, 76);
}

TEST_F(Movement, WithTheCaterpillarSuspendedFollowersKeepTheirOwnSteps) {
  party_at(2, 3, 1, 2);
  suspend(5);
  herow[0].xgo = -20;
  hero_step(0);
  EXPECT_EQ(cats[0].x, 44);
  EXPECT_EQ(cats[5].x, 40);   // no shift: rank 1 (entry 5) stays
  herow[1].ygo = -20;
  hero_step(0);
  EXPECT_EQ(heroy(1), 64);
  EXPECT_EQ(herox(1), 40);
}

TEST_F(Movement, CaterpillarSpacing) {
  party_at(2, 3, 1, 4);
  struct Case {
    bool by_speed;
    int speed, spacing;
  } cases[] = {{true, 20, 1}, {true, 7, 3}, {true, 4, 5}, {false, 20, 5}, {true, 1, 20}};
  for (const Case& c : cases) {
    option(41, c.by_speed);
    herow[0].speed = c.speed;
    EXPECT_EQ(herocatoffset(1), c.spacing) << c.speed;
    EXPECT_EQ(herocatoffset(3), 3 * c.spacing) << c.speed;
  }
  cats[0].x = -5;
  EXPECT_EQ(herotile(0).x, 0);
  for (HeroState& h : gam.hero) h.id = -1;
  gam.hero[2].id = 0;
  EXPECT_EQ(loop_active_party_slot(2, 1), 2);
  gam.hero[0].id = 0;
  EXPECT_EQ(loop_active_party_slot(2, 1), 0);
  EXPECT_EQ(loop_active_party_slot(0, -1), 2);
}

TEST_F(Movement, APushableNPCStopsTheLeaderAndStepsAwayTheSameTick) {
  party_at(2, 3, 1);
  NPCInst& n = place(0, 0, 3, 3);
  def(0).words[npcd_pushable] = 1;
  herow[0].xgo = -20;
  hero_step(0);
  EXPECT_EQ(herow[0].xgo, 0);
  EXPECT_EQ(cats[0].x, 40);
  EXPECT_EQ(n.xgo, -20);
  // Against a wall the push is cancelled, unless the old bug is simulated.
  n.xgo = 0;
  wall_between(3, 3, 1);
  herow[0].xgo = -20;
  hero_step(0);
  EXPECT_EQ(n.xgo, 0);
  option(16);
  herow[0].xgo = -20;
  hero_step(0);
  EXPECT_EQ(n.xgo, -20);
  // "Up only" cannot be pushed sideways.
  n.xgo = 0;
  def(0).words[npcd_pushable] = 4;
  herow[0].xgo = -20;
  hero_step(0);
  EXPECT_EQ(n.xgo, 0);
}

TEST_F(Movement, StepOnFiresAtTheEndOfAStepAndWithForceButNotMidStep) {
  party_at(2, 3, 1);
  def(0).words[npcd_activation] = 2;
  def(0).words[npcd_script] = 7;
  place(0, 0, 3, 3);
  herow[0].xgo = -20;
  for (int t = 0; t < 4; ++t) hero_step(0);
  EXPECT_EQ(fibres("NPC"), 0);   // mid-step
  hero_step(0);
  EXPECT_EQ(cats[0].x, 60);
  EXPECT_EQ(fibres("NPC"), 1);
  hero_step(0);   // standing still fires nothing
  EXPECT_EQ(fibres("NPC"), 1);
  gmap[14] = 9;   // each-step script
  hero_step(-1);
  EXPECT_EQ(fibres("NPC"), 2);
  EXPECT_EQ(fibres("eachstep"), 1);
  const ScriptFibre* each = mainFibreGroup.back();
  EXPECT_EQ(each->trigger_loc, "map " + std::to_string(current_map_number()));
  EXPECT_EQ(each->argc, 3);
  EXPECT_EQ(each->args[0], 3);
  EXPECT_EQ(each->args[1], 3);
  EXPECT_EQ(each->args[2], 1);
}

TEST_F(Movement, AHarmTileHurtsWhenAStepEndsOnIt) {
  party_at(2, 3, 1);
  set_pass(3, 3, kPassHarm);
  gmap[9] = 7;
  gmap[10] = 5;
  herow[0].xgo = -20;
  for (int t = 0; t < 4; ++t) hero_step(0);
  EXPECT_FALSE(harm_tile_flash);
  hero_step(0);
  EXPECT_EQ(gam.hero[0].cur[0], 93);
  EXPECT_TRUE(harm_tile_flash);
  EXPECT_TRUE(death_check_request);
}

TEST_F(Movement, APaceNPCWalksAndTurnsRoundAtWalls) {
  party_at(0, 0);
  def(0).words[npcd_movetype] = 2;
  NPCInst& n = place(0, 0, 2, 4, 1);
  wall_between(4, 4, 1);
  wall_between(2, 4, 3);
  std::vector<int32_t> xs;
  for (int t = 0; t < 30; ++t) {
    npc_update();
    xs.push_back(n.x);
  }
  // Right to tile 4, blocked, back left to tile 2.
  EXPECT_EQ(xs[9], 80);
  EXPECT_EQ(*std::max_element(xs.begin(), xs.end()), 80);
  EXPECT_EQ(*std::min_element(xs.begin(), xs.end()), 40);
  EXPECT_LT(xs[20], 80);
}

TEST_F(Movement, NPCsOfSpeedZeroNeverStepAndStandStillNeverMoves) {
  party_at(0, 0);
  def(0).words[npcd_movetype] = 1;
  def(0).words[npcd_speed] = 0;
  NPCInst& w = place(0, 0, 4, 4);
  def(1).words[npcd_movetype] = 0;
  NPCInst& s = place(1, 1, 6, 4);
  reseed_random(7);
  for (int t = 0; t < 200; ++t) npc_update();
  EXPECT_EQ(w.x, 80);
  EXPECT_EQ(w.y, 80);
  EXPECT_EQ(s.x, 120);
  EXPECT_GE(w.still_ticks, 200);
}

// A meandering chaser picks one axis at random and steps toward the leader
// on it, an avoider away; on a wrapping map the way across the edge counts
// when it is shorter.
TEST_F(Movement, ChaseMeanderStepsTowardTheLeaderOnEitherAxis) {
  struct Case {
    bool wrap;
    int32_t movetype;
    std::set<int> dirs;
  };
  const Case cases[] = {
      {false, 6, {0, 3}},   // leader up and left
      {false, 7, {1, 2}},   // away: down and right
      {true, 6, {1, 2}},    // across the edges the leader is nearer down and right
  };
  for (const Case& c : cases) {
    make_map(10, 10, c.wrap);
    party_at(0, 0);
    def(0).words[npcd_movetype] = c.movetype;
    reseed_random(3);
    std::set<int> seen;
    for (int t = 0; t < 40; ++t) {
      NPCInst& n = place(0, 0, 8, 8);
      n.xgo = n.ygo = 0;
      npc_update();
      seen.insert(n.dir);
    }
    EXPECT_EQ(seen, c.dirs) << "wrap " << c.wrap << " movetype " << c.movetype;
  }
}

TEST_F(Movement, ChaseDirectClosesTheSmallerGapFirst) {
  party_at(2, 3);
  def(0).words[npcd_movetype] = 9;
  NPCInst& n = place(0, 0, 7, 4);
  npc_update();
  EXPECT_EQ(n.dir, 0);   // leader 5 left, 1 up: up first
  EXPECT_GT(n.ygo, 0);
  def(0).words[npcd_movetype] = 10;   // avoiding grows the larger gap
  NPCInst& m = place(1, 0, 5, 5);
  m.xgo = m.ygo = 0;
  npc_update();
  EXPECT_EQ(m.dir, 1);
}

TEST_F(Movement, AWallFollowerThatStopsForOthersWaitsForTheLeader) {
  party_at(5, 4);
  def(0).words[npcd_movetype] = 13;
  NPCInst& n = place(0, 0, 3, 4, 1);
  // A wall to its right (south side) so that it walks east along it.
  for (int x = 0; x < 10; ++x) wall_between(x, 4, 2);
  for (int t = 0; t < 10; ++t) npc_update();
  EXPECT_EQ(n.x, 80);   // one tile, then the leader is ahead
  EXPECT_TRUE(n.stopped_for_others);
  for (int t = 0; t < 10; ++t) npc_update();
  EXPECT_EQ(n.x, 80);
  cats[0].y = 60;   // the leader steps away
  reset_cats();
  for (int t = 0; t < 5; ++t) npc_update();
  EXPECT_GT(n.x, 80);
  EXPECT_FALSE(n.stopped_for_others);
}

TEST_F(Movement, AnNPCThatIgnoresWallsIsClampedAtTheEdgeAndAPacerTurns) {
  party_at(0, 7);
  def(0).words[npcd_movetype] = 2;
  NPCInst& n = place(0, 0, 8, 2, 1);
  n.ignore_walls = -1;
  for (int t = 0; t < 15; ++t) npc_update();
  EXPECT_LE(n.x, 180);
  EXPECT_EQ(n.dir, 3);
}

TEST_F(Movement, APathfindingNPCReachesTheLeaderRoundAUWall) {
  party_at(5, 1);
  def(0).words[npcd_movetype] = 15;
  NPCInst& n = place(0, 0, 5, 6);
  // A U open to the south around the chaser's way up.
  for (int x = 3; x <= 7; ++x) wall_between(x, 3, 0);
  wall_between(3, 4, 3);
  wall_between(7, 4, 1);
  for (int t = 0; t < 200 && !walkers_adjacent(n.x, n.y, cats[0].x, cats[0].y); ++t) npc_update();
  EXPECT_TRUE(walkers_adjacent(n.x, n.y, cats[0].x, cats[0].y)) << n.x << "," << n.y;
}

TEST_F(Movement, APathfindingNPCWithoutAWayWaitsTenTicksBetweenAttempts) {
  party_at(5, 1);
  def(0).words[npcd_movetype] = 15;
  NPCInst& n = place(0, 0, 5, 6);
  for (int d = 0; d < 4; ++d) wall_between(5, 6, d);
  npc_update();
  EXPECT_EQ(n.path_wait, 10);
  for (int t = 0; t < 10; ++t) npc_update();
  EXPECT_EQ(n.path_wait, 0);
  npc_update();
  EXPECT_EQ(n.path_wait, 10);
}

TEST_F(Movement, UsingAnNPCInOrder) {
  party_at(2, 3, 1);
  NPCInst& n = place(0, 0, 3, 3, 0);
  def(0).words[npcd_script] = 4;
  def(0).words[npcd_scriptarg] = 33;
  def(0).words[npcd_usetag] = 12;
  EXPECT_TRUE(usenpc(0, 0));
  EXPECT_EQ(n.dir, 3);   // faces the leader
  ASSERT_EQ(fibres("NPC"), 1);
  const ScriptFibre* f = mainFibreGroup.back();
  EXPECT_EQ(f->trigger_loc, "NPC ID 0 at 60,60");
  EXPECT_EQ(f->argc, 2);
  EXPECT_EQ(f->args[0], 33);
  EXPECT_EQ(f->args[1], -1);   // npcref of instance 0
  EXPECT_TRUE(readbit(onetime_bits, 0, 12));
  // Without a text box the one-time NPC is hidden at once.
  EXPECT_LT(n.id, 0);
  setbit(onetime_bits, 0, 12, 0);
  watch_npc_visibility_tags();
  EXPECT_GT(n.id, 0);
  // suspend_use refuses the player but not a script, which does not turn it.
  n.suspend_use = -1;
  n.dir = 0;
  def(0).words[npcd_usetag] = 0;
  EXPECT_FALSE(usenpc(0, 0));
  EXPECT_TRUE(usenpc(2, 0));
  EXPECT_EQ(n.dir, 0);
}

TEST_F(Movement, UseFindsTheNPCInFrontAndTurnsBackOneWalkingAway) {
  party_at(2, 3, 1);
  NPCInst& n = place(0, 0, 3, 3);
  EXPECT_EQ(npc_in_front_of_leader(), 0);
  // Half-way to (4, 3): the tile it leaves is the tile ahead.
  n.x = 70;
  n.xgo = -10;
  EXPECT_EQ(npc_in_front_of_leader(), 0);
  EXPECT_EQ(n.xgo, 10);
  def(0).words[npcd_activation] = 2;
  n.x = 60;
  n.xgo = 0;
  EXPECT_EQ(npc_in_front_of_leader(), -1);
}

TEST_F(Movement, VehicleTerrainTest) {
  struct Case {
    int terrain, byte;
    bool result;
  } cases[] = {{1, 16, true}, {1, 32, false}, {2, 32, true}, {3, 16, false}, {3, 48, true},
               {4, 32, true}, {4, 0, false},  {5, 0, true},   {6, 32, false}, {7, 0, true},
               {7, 16, false}, {8, 0, true}};
  for (const Case& c : cases) EXPECT_EQ(vehicle_tile_test(c.terrain, c.byte, false), c.result) << c.terrain;
  EXPECT_TRUE(vehicle_tile_test(0, 0, true));
  EXPECT_FALSE(vehicle_tile_test(9, 255, false));
}

class Vehicles : public Movement {
 protected:
  void SetUp() override {
    Movement::SetUp();
    saved_prefix_ = game_lump_prefix;
    game_lump_prefix = dir_.at("v");
  }
  void TearDown() override {
    game_lump_prefix = saved_prefix_;
    Movement::TearDown();
  }
  // Vehicle 0: speed, elevation, mount-from, dismount-to, flags.
  void write_vehicle(int speed, int elevation, int mount_from, int dismount_to, int flags = 0) {
    std::vector<int16_t> w(40, 0);
    w[8] = int16_t(speed);
    w[9] = int16_t(flags);
    w[12] = 0;   // use button: dismount
    w[19] = int16_t(mount_from);
    w[20] = int16_t(dismount_to);
    w[21] = int16_t(elevation);
    fixtures::write_file_bytes(game_lump_prefix + ".veh", fixtures::word_bytes(w));
  }
  fixtures::TempDir dir_{"qnd_vehicles"};
  std::string saved_prefix_;
};

TEST_F(Vehicles, AMountFromTestThatFailsLeavesTheIdSet) {
  write_vehicle(3, 0, 1, 8);
  party_at(2, 3, 1);
  place(0, 0, 3, 3);
  mount_vehicle(0, 0, false);
  EXPECT_FALSE(vstate.active);
  EXPECT_EQ(vstate.id, 0);
}

TEST_F(Vehicles, RisingToElevationTenThenRidingAtSpeedTenAndDismountingOnlyOnLand) {
  write_vehicle(3, 10, 8, 7);
  party_at(2, 3, 1);
  NPCInst& boat = place(0, 0, 3, 3);
  mount_vehicle(0, 0, false);
  ASSERT_TRUE(vstate.active);
  EXPECT_EQ(herow[0].speed, 10);
  for (int t = 0; t < 20 && vstate.mounting; ++t) {
    update_vehicle();
    hero_step(0);
  }
  ASSERT_FALSE(vstate.mounting);
  EXPECT_EQ(cats[0].x, 60);
  EXPECT_EQ(herow[0].speed, 10);   // the vehicle's speed 3 means 10
  // The tick that ends the mounting rises first: 4, 3, 2 and 1 pixels.
  std::vector<int32_t> zs{heroz(0)};
  for (int t = 0; t < 4; ++t) {
    update_vehicle();
    zs.push_back(heroz(0));
  }
  EXPECT_EQ(zs, (std::vector<int32_t>{4, 7, 9, 10, 10}));
  EXPECT_FALSE(vstate.rising);
  EXPECT_EQ(boat.z, 10);
  // Over a tile with vehicle bit B the dismount is refused: it rises again.
  set_pass(3, 3, kPassVehicleB);
  request_dismount();
  for (int t = 0; t < 12; ++t) update_vehicle();
  EXPECT_TRUE(vstate.active);
  EXPECT_EQ(heroz(0), 10);
  set_pass(3, 3, 0);
  request_dismount();
  for (int t = 0; t < 12 && vstate.active; ++t) update_vehicle();
  EXPECT_FALSE(vstate.active);
  EXPECT_EQ(heroz(0), 0);
  EXPECT_EQ(boat.z, 0);
  EXPECT_EQ(herow[0].speed, 4);
}

TEST_F(Vehicles, DismountAheadWalksTheLeaderOnByItself) {
  write_vehicle(4, 0, 8, 8, 1 << 6);
  party_at(2, 3, 1);
  place(0, 0, 3, 3);
  mount_vehicle(0, 0, false);
  for (int t = 0; t < 20 && vstate.mounting; ++t) {
    update_vehicle();
    hero_step(0);
  }
  request_dismount();
  update_vehicle();   // the test passes, the party stands on the target already
  EXPECT_TRUE(vstate.trigger_cleanup);
  for (int t = 0; t < 5 && vstate.active; ++t) update_vehicle();
  EXPECT_FALSE(vstate.active);
  EXPECT_EQ(herow[0].xgo, -20);   // one tile ahead, by itself
}

}  // namespace
