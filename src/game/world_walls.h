// Walkabout movement rules shared by the party and the NPCs: walls in the
// pass map, the map's wrapping or cropped edges, the tests that decide
// whether a step may begin, and collisions between walkers. Booleans are
// -1 / 0 where they reach scripts; here plain bool.
#pragma once
#include <cstdint>
#include <vector>

#include "core/xypair.h"

struct NPCInst;
struct NPCDef;

constexpr int kTileSize = 20;
// Pass-map bits.
constexpr uint8_t kPassVehicleA = 16, kPassVehicleB = 32, kPassHarm = 64, kPassOverhead = 128;

// Reasons the step tests give.
enum StepBlock : int {
  step_free = 0,
  step_wall = 1,
  step_outside_zone = 2,
  step_in_avoided_zone = 3,
  step_npc = 4,
  step_leader = 5,
};

// The tiles walkers occupy, as the pathfinder marks them: at most one entry
// per NPC instance, so a search never needs a grid the size of the map.
struct ObstructionGrid {
  int32_t wide = 0, high = 0;
  std::vector<int64_t> tiles;   // y * wide + x, sorted
  bool occupied(int32_t x, int32_t y) const;
};

bool map_wraps();
// The pass-map byte of a tile, def outside the map.
int pass_byte(int32_t x, int32_t y, int def);
// Whether suspend bit n of gen(44) is set.
bool world_suspended(int bit);
// Walkers with wall bits given by tile position.
bool check_wall_edge(int32_t x, int32_t y, int d, bool vehicle_test, bool outside_is_wall,
                     bool edges_only);
bool walkers_collide(int32_t x1, int32_t y1, int32_t xgo1, int32_t ygo1, int32_t x2, int32_t y2,
                     int32_t xgo2, int32_t ygo2);
bool walkers_adjacent(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
bool step_dest_in_zone(int32_t zone, int32_t x, int32_t y, int32_t xgo, int32_t ygo);
bool npc_step_blocked(const NPCInst& n, const NPCDef& def, int32_t xgo, int32_t ygo, int& reason,
                      const ObstructionGrid* grid);
bool hero_step_blocked(int rank, int32_t xgo, int32_t ygo, int& reason, const ObstructionGrid* grid);
bool hero_ignores_walls(int rank);
bool npc_try_step_from(NPCInst& n, XYPair tile, int d, int& reason, const ObstructionGrid* grid);
bool npc_wall_step_from(NPCInst& n, XYPair tile, int d);
bool npc_wall_step(NPCInst& n, int d);
bool hero_try_step_from(int rank, XYPair tile, int d, int& reason, const ObstructionGrid* grid);

// What npc_try_step_from or hero_try_step_from (rank 0) checks for a walker
// standing on a whole tile, gathered once so that a search trying thousands
// of steps asks only the tile-dependent questions. A step from tile t in
// direction d to the neighbour n (on the map, wrapped) is blocked when
//   walls and the wall test of (t, d) blocks (zone 10000 at t lets the
//     walker leave through t's own walls),
//   zone > 0 and n is outside it, avoid > 0 and n is in it,
//   obstruction and a walker occupies n,
//   leader and n is leader_tile.
// per_tile_walls: the hero's vehicle decides per tile whether walls count,
// which these rules cannot say; use the step test itself.
struct StepRules {
  bool walls = false;
  int32_t zone = 0, avoid = 0;
  bool obstruction = false;
  bool leader = false;
  XYPair leader_tile;
  bool per_tile_walls = false;
};
StepRules npc_step_rules(const NPCInst& n);
StepRules hero_step_rules();
// True when the position had to be clamped to a cropped map.
bool crop_walker_position(int32_t& x, int32_t& y, int32_t& xgo, int32_t& ygo);
void move_xy_ahead(XYPair& pos, int d, int32_t distance, int32_t unit);
void move_xy_ahead2(int32_t& x, int32_t& y, int d, int32_t distance, int32_t unit);
bool is_step_start(int32_t component);
// The step (xgo, ygo) of a one-tile step in direction d.
void step_vector(int d, int32_t& xgo, int32_t& ygo);
// One axis of a step in progress: at most speed pixels of what is left to
// go, moved from go into the position.
void walk_component(int32_t& go, int32_t& pos, int32_t speed);
// Whether pushability p lets a walker facing d push.
bool push_allows(int32_t p, int d);
// The definition of an NPC instance (by |id|), null when its pool or
// number is outside the loaded tables.
const NPCDef* npc_def_of(const NPCInst& n);
// Pixel position rounded to a tile (round half to even).
XYPair rounded_tile(int32_t x, int32_t y);
