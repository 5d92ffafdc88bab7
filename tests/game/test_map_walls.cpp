// Walls, map edges, zones and collisions: the step tests that every walker
// on the map shares, and a box moved through the walls.
#include <gtest/gtest.h>

#include "core/needs_gamedata.h"
#include "game/caterpillar.h"
#include "game/world_seams.h"
#include "game/world_walls.h"
#include "gamedata/maps/npc_defs.h"
#include "gamedata/maps/npc_instances.h"
#include "gamedata/maps/zonemap.h"
#include "gamedata/needs_game.h"
#include "support_world.h"

namespace {

using MapWalls = WorldTest;

TEST_F(MapWalls, AZoneTenThousandTileIsLeftThroughItsOwnWallsButNotTheNeighboursFacingOnes) {
  set_pass(4, 4, 0x0F);
  for (int d = 0; d < 4; ++d) EXPECT_TRUE(check_wall_edge(4, 4, d, false, true, false)) << d;
  SetZoneTile(zmap, 10000, 4, 4);
  for (int d = 0; d < 4; ++d) EXPECT_FALSE(check_wall_edge(4, 4, d, false, true, false)) << d;
  set_pass(5, 4, 8);   // the east neighbour's west wall still stops the step
  EXPECT_TRUE(check_wall_edge(4, 4, 1, false, true, false));
  // Entering the walled tile is stopped by its own walls.
  EXPECT_TRUE(check_wall_edge(3, 4, 1, false, true, false));
}

TEST_F(MapWalls, MapEdgesAreWallsOnACroppedMapAndWrapOnAWrappingOne) {
  EXPECT_TRUE(check_wall_edge(0, 3, 3, false, true, false));
  EXPECT_TRUE(check_wall_edge(9, 3, 1, false, true, false));
  EXPECT_FALSE(check_wall_edge(0, 3, 3, false, false, false));   // outside reads 0 without the flag
  int32_t xgo = 20, ygo = 0;
  EXPECT_TRUE(check_wall(0, 3, xgo, ygo, false, false));
  EXPECT_EQ(xgo, 0);
  make_map(10, 8, true);
  EXPECT_FALSE(check_wall_edge(0, 3, 3, false, true, false));
  set_pass(9, 3, 2);   // the wrapped neighbour's east wall
  EXPECT_TRUE(check_wall_edge(0, 3, 3, false, true, false));
  // Edges-only mode ignores the wall bits but not a cropped edge.
  make_map(10, 8);
  set_pass(4, 4, 0x0F);
  EXPECT_FALSE(check_wall_edge(4, 4, 0, false, true, true));
  EXPECT_TRUE(check_wall_edge(0, 0, 0, false, true, true));
}

TEST_F(MapWalls, CheckWallTestsOnlyStepStartsAndZeroesTheStoppedComponent) {
  wall_between(3, 3, 0);
  int32_t xgo = -20, ygo = 20;
  EXPECT_TRUE(check_wall(3, 3, xgo, ygo, false, false));
  EXPECT_EQ(ygo, 0);
  EXPECT_EQ(xgo, -20);
  xgo = 0;
  ygo = 12;   // mid-step: no test
  EXPECT_FALSE(check_wall(3, 3, xgo, ygo, false, false));
  EXPECT_EQ(ygo, 12);
}

TEST_F(MapWalls, WrapAdjacencyAndCollisions) {
  EXPECT_FALSE(walkers_adjacent(0, 40, 180, 40));
  make_map(10, 8, true);
  EXPECT_TRUE(walkers_adjacent(0, 40, 180, 40));
  EXPECT_TRUE(walkers_adjacent(20, 20, 40, 40));   // diagonal
  EXPECT_FALSE(walkers_adjacent(20, 20, 60, 20));
  // Destinations on the same tile collide, also across the wrapped edge.
  EXPECT_TRUE(walkers_collide(0, 0, 20, 0, 180, 0, 0, 0));
  make_map(10, 8);
  EXPECT_FALSE(walkers_collide(0, 0, 20, 0, 180, 0, 0, 0));
  EXPECT_TRUE(walkers_collide(40, 40, -20, 0, 60, 40, 0, 0));
  EXPECT_FALSE(walkers_collide(40, 40, 20, 0, 60, 40, 0, 0));
}

TEST_F(MapWalls, NPCZonesAndAMinusOneZoneWordIgnoringTheMapDefault) {
  party_at(0, 0);
  NPCInst& n = place(0, 0, 4, 4);
  for (int x = 3; x <= 5; ++x) SetZoneTile(zmap, 5, x, 4);
  gmap[32] = 5;   // the map's default allowed zone
  int reason = 0;
  EXPECT_TRUE(npc_step_blocked(n, def(0), 0, 20, reason, nullptr));
  EXPECT_EQ(reason, step_outside_zone);
  EXPECT_FALSE(npc_step_blocked(n, def(0), -20, 0, reason, nullptr));
  def(0).words[15] = -1;
  EXPECT_FALSE(npc_step_blocked(n, def(0), 0, 20, reason, nullptr));
  EXPECT_EQ(reason, step_free);
  def(0).words[16] = 5;   // avoided
  EXPECT_TRUE(npc_step_blocked(n, def(0), -20, 0, reason, nullptr));
  EXPECT_EQ(reason, step_in_avoided_zone);
}

TEST_F(MapWalls, WalkersBlockUnlessObstructionIsSuspended) {
  party_at(5, 4);
  NPCInst& a = place(0, 0, 3, 4);
  place(1, 0, 3, 5);
  int reason = 0;
  EXPECT_TRUE(npc_step_blocked(a, def(0), 0, -20, reason, nullptr));
  EXPECT_EQ(reason, step_npc);
  a.x = 4 * 20;   // now beside the leader
  EXPECT_TRUE(npc_step_blocked(a, def(0), -20, 0, reason, nullptr));
  EXPECT_EQ(reason, step_leader);
  EXPECT_TRUE(hero_step_blocked(0, 20, 0, reason, nullptr));
  EXPECT_EQ(reason, step_npc);
  def(0).words[npcd_activation] = 2;   // Step On: the leader walks onto it and it onto the leader
  EXPECT_FALSE(hero_step_blocked(0, 20, 0, reason, nullptr));
  EXPECT_FALSE(npc_step_blocked(a, def(0), -20, 0, reason, nullptr));
  def(0).words[npcd_activation] = 0;
  suspend(2);
  EXPECT_FALSE(npc_step_blocked(a, def(0), -20, 0, reason, nullptr));
  EXPECT_FALSE(hero_step_blocked(0, 20, 0, reason, nullptr));
  a.x = 3 * 20;
  EXPECT_FALSE(npc_step_blocked(a, def(0), 0, -20, reason, nullptr));
}

TEST_F(MapWalls, TheFromVariantsRestoreTheWalkerAndSeeHiddenNPCs) {
  party_at(0, 0);
  NPCInst& n = place(0, 0, 2, 2);
  n.xgo = 8;
  wall_between(6, 6, 1);
  int reason = 0;
  EXPECT_TRUE(npc_try_step_from(n, {6, 6}, 1, reason, nullptr));
  EXPECT_EQ(reason, step_wall);
  EXPECT_EQ(n.x, 40);
  EXPECT_EQ(n.xgo, 8);
  n.id = -1;
  EXPECT_TRUE(npc_wall_step_from(n, {6, 6}, 1));
  EXPECT_TRUE(hero_try_step_from(0, {6, 6}, 1, reason, nullptr));
  EXPECT_EQ(herox(0), 0);
}

TEST_F(MapWalls, CropWalkerPositionClampsAndStopsOrWraps) {
  int32_t x = -4, y = 150, xgo = 20, ygo = -20;
  EXPECT_TRUE(crop_walker_position(x, y, xgo, ygo));
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 140);
  EXPECT_EQ(xgo, 0);
  EXPECT_EQ(ygo, 0);
  make_map(10, 8, true);
  x = -4;
  y = 165;
  xgo = 20;
  EXPECT_FALSE(crop_walker_position(x, y, xgo, ygo));
  EXPECT_EQ(x, 196);
  EXPECT_EQ(y, 5);
  EXPECT_EQ(xgo, 20);
  int32_t tx = -1, ty = 9;
  crop_map_position(tx, ty, 1);
  EXPECT_EQ(tx, 9);
  EXPECT_EQ(ty, 1);
}

TEST_F(MapWalls, MoveBoxWithWalls) {
  // A wall between columns 4 and 5 along row 2, and one under tile (2, 5).
  wall_between(4, 2, 1);
  wall_between(2, 5, 2);
  struct Case {
    int32_t x, y, w, h, dx, dy;
    int32_t result, out_x, out_y;
  } cases[] = {
      {60, 40, 20, 20, 15, 0, 0, 75, 40},      // no wall crossed
      {60, 40, 20, 20, 20, 0, 0, 80, 40},      // reaching the line exactly is no crossing
      {60, 40, 20, 20, 35, 0, 2, 80, 40},      // stopped at the wall's line, right bit
      {65, 40, 10, 10, 30, 0, 2, 90, 40},      // a smaller box stops with its right edge on the line
      {110, 40, 20, 20, -30, 0, 8, 100, 40},   // moving left onto the wall from the other side
      {60, 55, 20, 20, 30, 0, 2, 80, 55},      // a box spanning rows 2 and 3 still meets it
      {60, 70, 20, 20, 30, 0, 0, 90, 70},      // row 3 has no wall
      {40, 90, 20, 20, 0, 25, 4, 40, 100},     // the wall under (2, 5)
      {40, 130, 20, 20, 0, -25, 1, 40, 120},   // from below: up bit
      {60, 40, 20, 20, 40, 10, 2, 80, 45},     // diagonal: the other coordinate interpolated
      {0, 0, 20, 20, -5, 0, 8, 0, 0},          // the map's edge is a wall
  };
  for (const Case& c : cases) {
    XYPair out;
    EXPECT_EQ(move_box_with_walls(c.x, c.y, out, c.w, c.h, c.dx, c.dy, false, true), c.result)
        << c.x << "," << c.y << " by " << c.dx << "," << c.dy;
    EXPECT_EQ(out, (XYPair{c.out_x, c.out_y})) << c.x << "," << c.y << " by " << c.dx << "," << c.dy;
  }
  // A diagonal through a corner whose diagonal tile faces the motion with a wall.
  make_map(10, 8);
  set_pass(3, 3, 8 | 1);   // west and north walls of (3, 3)
  XYPair out;
  EXPECT_EQ(move_box_with_walls(40, 40, out, 20, 20, 10, 10, false, true), (2 | 4) << 24);
  EXPECT_EQ(out, (XYPair{40, 40}));
}

}  // namespace
