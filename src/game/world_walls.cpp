// Walls, map edges and collisions between walkers.
#include "game/world_walls.h"

#include "game/needs_debug.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/bitarray.h"
#include "core/needs_gamedata.h"
#include "game/caterpillar.h"
#include "game/game_state.h"
#include "game/vehicles.h"
#include "game/world_seams.h"
#include "gamedata/maps/map_lumps.h"
#include "gamedata/maps/npc_defs.h"
#include "gamedata/maps/npc_instances.h"
#include "gamedata/needs_game.h"

namespace {

// Decides whether a walker on the map may begin a step, and supplies the position arithmetic
// around that decision. A step is a pair (xgo, ygo) of pixels still to go, positive toward the
// left and up, so position minus step is the destination that the zone and collision tests look
// at. The blocked tests for NPCs and heroes run walls first, then zones, then other walkers, and
// report the first obstacle as the reason. The try functions place a walker on another tile for
// the length of one test, while the step rules gather the same conditions once for a search, so a
// change to either must be matched in the other.
constexpr int kGenSuspend = 44;
// Each bit switches off one group of tests: collisions between walkers, or the walls together with
// the zones of heroes or of NPCs.
constexpr int kSuspendObstruction = 2, kSuspendHeroWalls = 3, kSuspendNPCWalls = 4;
constexpr int kGmapEdgeMode = 5;
constexpr int kGmapNPCZone = 32, kGmapNPCAvoidZone = 33;
constexpr int kGmapHeroZone = 380, kGmapHeroAvoidZone = 381;
constexpr int32_t kZoneLeaveThroughWalls = 10000;
constexpr int kDefWallsAsEdges = 17, kDefZone = 15, kDefAvoidZone = 16;
constexpr int32_t kActivationStepOn = 2;

// The % operator keeps the sign of v, so a negative remainder is lifted by m: -1 on a map 50 wide
// gives 49. A modulus of 0 or less returns v unchanged instead of dividing by zero.
int32_t wrap_mod(int64_t v, int64_t m) {
  if (m <= 0) return int32_t(v);
  int64_t r = v % m;
  return int32_t(r < 0 ? r + m : r);
}

bool inside_map(int32_t x, int32_t y) {
  return x >= 0 && y >= 0 && x < mapsizetiles.x && y < mapsizetiles.y;
}

// The tile a step ends on, from pixel (x, y) moved by (xgo, ygo).
XYPair grid_tile_of_step(int32_t x, int32_t y, int32_t xgo, int32_t ygo) {
  // Position minus step is the destination: x = 40 with xgo = -20 gives 60 / 20 = tile 3.
  XYPair t{int32_t(std::nearbyint((double(x) - xgo) / kTileSize)),
           int32_t(std::nearbyint((double(y) - ygo) / kTileSize))};
  if (map_wraps()) {
    t.x = wrap_mod(t.x, mapsizetiles.x);
    t.y = wrap_mod(t.y, mapsizetiles.y);
  }
  return t;
}

bool grid_blocks(const ObstructionGrid& grid, XYPair t) { return grid.occupied(t.x, t.y); }

// One shared definition with every word 0. In the step tests its zones fall back to the map's
// defaults and its walls count as walls.
const NPCDef& empty_npc_def() {
  static const NPCDef def = [] {
    NPCDef d;
    d.words.fill(0);
    return d;
  }();
  return def;
}

}  // namespace

bool ObstructionGrid::occupied(int32_t x, int32_t y) const {
  // The range check also keeps x == wide from matching the first tile of the next row, which has
  // the same index.
  if (x < 0 || y < 0 || x >= wide || y >= high) return false;
  // The binary search needs tiles sorted in ascending order; whoever fills the grid must keep
  // that.
  return std::binary_search(tiles.begin(), tiles.end(), int64_t(y) * wide + x);
}

bool map_wraps() { return gmap_at(kGmapEdgeMode) == 1; }

bool world_suspended(int bit) { return readbit(gen, kGenSuspend, bit) != 0; }

int pass_byte(int32_t x, int32_t y, int def) {
  if (x < 0 || y < 0 || x >= passmap.wide || y >= passmap.high) return def;
  const size_t i = size_t(y) * size_t(passmap.wide) + size_t(x);
  return i < passmap.data.size() ? passmap.data[i] : def;
}

// The result is never null. Id 0, a pool other than 0 and 1, or a number past the pool's end gives
// the shared all-zero definition, which is why callers here dereference without a test. Ids count
// from 1, so id 1 is entry 0 of its pool.
const NPCDef* npc_def_of(const NPCInst& n) {
  const int id = std::abs(n.id);
  if (id < 1 || n.pool < 0 || n.pool > 1) return &empty_npc_def();
  const NPCDefPool& pool = npcs[size_t(n.pool)];
  if (id - 1 >= static_cast<int>(pool.size())) return &empty_npc_def();
  return &pool[size_t(id - 1)];
}

XYPair rounded_tile(int32_t x, int32_t y) {
  return XYPair{int32_t(std::nearbyint(double(x) / kTileSize)),
                int32_t(std::nearbyint(double(y) / kTileSize))};
}

// True for 20 or -40, false for 0 and for a partly walked 12, so walls are tested only when a step
// begins and not again in the middle of it.
bool is_step_start(int32_t c) { return c != 0 && c % kTileSize == 0; }

void step_vector(int d, int32_t& xgo, int32_t& ygo) {
  XYPair v{0, 0};
  xypair_move(v, d, kTileSize);
  // A step's components count toward the left and upward.
  xgo = -v.x;
  ygo = -v.y;
}

// Position and remaining step change by the same amount, so pos - go, the destination, stays
// constant during a step. With go = 20 and speed 6 the moves are 6, 6, 6 and 2; the minimum keeps
// the last one from overshooting the tile.
void walk_component(int32_t& go, int32_t& pos, int32_t speed) {
  const int32_t s = std::min(std::abs(go), speed);
  if (go > 0) {
    go -= s;
    pos -= s;
  } else if (go < 0) {
    go += s;
    pos += s;
  }
}

// Value 1 allows all four directions, 2 only directions 0 and 2, and 3 only 1 and 3. From 4 to 7 a
// single direction is allowed, p - 4.
bool push_allows(int32_t p, int d) {
  switch (d) {
    case 0: return p == 1 || p == 2 || p == 4;
    case 2: return p == 1 || p == 2 || p == 6;
    case 3: return p == 1 || p == 3 || p == 7;
    case 1: return p == 1 || p == 3 || p == 5;
    default: return false;
  }
}

bool check_wall_edge(int32_t x, int32_t y, int d, bool vehicle_test, bool outside_is_wall,
                     bool edges_only) {
  // 15 sets all four wall bits, so a tile off the map blocks from every side; 0 leaves it open.
  const int def = outside_is_wall ? 15 : 0;
  const bool wraps = map_wraps();
  if (wraps) {
    x = wrap_mod(x, mapsizetiles.x);
    y = wrap_mod(y, mapsizetiles.y);
  }
  d &= 3;
  if (!edges_only) {
    // Bit d of the walker's own tile is the wall on the side it leaves by. The zone lifts only
    // this wall; the neighbour's facing wall is still tested below.
    if (!CheckZoneAtTile(zmap, kZoneLeaveThroughWalls, x, y) && (pass_byte(x, y, def) & (1 << d)))
      return true;
  } else if (!inside_map(x, y)) {
    return true;
  }
  int32_t nx = x, ny = y;
  move_xy_by_direction(nx, ny, d, 1);
  if (wraps) {
    nx = wrap_mod(nx, mapsizetiles.x);
    ny = wrap_mod(ny, mapsizetiles.y);
  }
  const int there = pass_byte(nx, ny, def);
  // This comes before the edges-only result, so a vehicle's blocking tiles count in both modes.
  if (vehicle_test && vstate.active && vehicle_tile_test(vstate.dat.blocked_by, there, false))
    return true;
  // The neighbour's wall on the shared side has the opposite direction: leaving by d = 1 tests bit
  // 3, value 8, over there.
  if (!edges_only) return (there & (1 << ((d + 2) & 3))) != 0;
  return !inside_map(nx, ny);
}

// Both components are tested from the same tile, and only those that start a step, so one axis may
// be stopped while the other goes on.
bool check_wall(int32_t x, int32_t y, int32_t& xgo, int32_t& ygo, bool vehicle_test, bool edges_only) {
  bool hit = false;
  if (is_step_start(ygo)) {
    if (check_wall_edge(x, y, ygo > 0 ? 0 : 2, vehicle_test, true, edges_only)) {
      ygo = 0;
      hit = true;
    }
  }
  if (is_step_start(xgo)) {
    if (check_wall_edge(x, y, xgo > 0 ? 3 : 1, vehicle_test, true, edges_only)) {
      xgo = 0;
      hit = true;
    }
  }
  return hit;
}

// Compares the tiles the two walkers are heading for, not the ones they stand on; a standing
// walker has step 0 and counts with its own tile.
bool walkers_collide(int32_t x1, int32_t y1, int32_t xgo1, int32_t ygo1, int32_t x2, int32_t y2,
                     int32_t xgo2, int32_t ygo2) {
  // A longer move counts only with its next tile: x = 40 with xgo = -60 is taken as heading for
  // 60, tile 3, not tile 5.
  xgo1 = std::clamp(xgo1, -20, 20);
  ygo1 = std::clamp(ygo1, -20, 20);
  xgo2 = std::clamp(xgo2, -20, 20);
  ygo2 = std::clamp(ygo2, -20, 20);
  const int64_t tx1 = (int64_t(x1) - xgo1) / kTileSize, ty1 = (int64_t(y1) - ygo1) / kTileSize;
  const int64_t tx2 = (int64_t(x2) - xgo2) / kTileSize, ty2 = (int64_t(y2) - ygo2) / kTileSize;
  // On a wrapping map, tiles that differ by a whole map width or height are the same tile. The
  // sign of the remainder doesn't matter, as only 0 is accepted.
  if (map_wraps() && mapsizetiles.x > 0 && mapsizetiles.y > 0)
    return (tx1 - tx2) % mapsizetiles.x == 0 && (ty1 - ty2) % mapsizetiles.y == 0;
  return tx1 == tx2 && ty1 == ty2;
}

// Diagonal neighbours and walkers at the same position count as adjacent too.
bool walkers_adjacent(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  int64_t dx = int64_t(x1) - x2, dy = int64_t(y1) - y2;
  if (map_wraps()) {
    // The first and last columns are one tile less than the width apart, so that distance is the
    // modulus: with 50 tiles, 0 and 980 differ by 980, which leaves 0 and counts as adjacent.
    const int64_t mw = int64_t(mapsizetiles.x) * kTileSize - kTileSize;
    const int64_t mh = int64_t(mapsizetiles.y) * kTileSize - kTileSize;
    if (mw > 0) dx %= mw;
    if (mh > 0) dy %= mh;
  }
  return std::llabs(dx) <= kTileSize && std::llabs(dy) <= kTileSize;
}

bool step_dest_in_zone(int32_t zone, int32_t x, int32_t y, int32_t xgo, int32_t ygo) {
  // The wrapped value is not negative, so the division below finds the right tile: x = 0 with xgo
  // = 20 on 50 tiles gives 980, tile 49.
  const int32_t px = wrap_mod(int64_t(x) - xgo, int64_t(mapsizetiles.x) * kTileSize);
  const int32_t py = wrap_mod(int64_t(y) - ygo, int64_t(mapsizetiles.y) * kTileSize);
  return CheckZoneAtTile(zmap, zone, px / kTileSize, py / kTileSize) != 0;
}

// Walkers are tested last, so step_npc or step_leader also means that no wall or zone stopped the
// step; the wall-only tests below rely on this order.
bool npc_step_blocked(const NPCInst& n, const NPCDef& def, int32_t xgo, int32_t ygo, int& reason,
                      const ObstructionGrid* grid) {
  reason = step_free;
  if (!world_suspended(kSuspendNPCWalls) && !n.ignore_walls) {
    // Adding half a tile picks the nearest tile: 46 gives 2, 50 gives 3.
    const int32_t tx = (n.x + 10) / kTileSize, ty = (n.y + 10) / kTileSize;
    // check_wall zeroes the components it stops, so it works on copies.
    int32_t wx = xgo, wy = ygo;
    if (check_wall(tx, ty, wx, wy, false, def.words[kDefWallsAsEdges] != 0)) {
      reason = step_wall;
      return true;
    }
    int32_t zone = def.words[kDefZone];
    // Only 0 takes the map's default. A negative value in the definition stays and fails the test
    // for > 0, which leaves the NPC without a zone limit; the avoided zone works the same way.
    if (zone == 0) zone = gmap_at(kGmapNPCZone);
    if (zone > 0 && !step_dest_in_zone(zone, tx * kTileSize, ty * kTileSize, xgo, ygo)) {
      reason = step_outside_zone;
      return true;
    }
    int32_t avoid = def.words[kDefAvoidZone];
    if (avoid == 0) avoid = gmap_at(kGmapNPCAvoidZone);
    if (avoid > 0 && step_dest_in_zone(avoid, tx * kTileSize, ty * kTileSize, xgo, ygo)) {
      reason = step_in_avoided_zone;
      return true;
    }
  }
  if (!world_suspended(kSuspendObstruction) && !n.not_obstruction) {
    if (!grid) {
      for (const NPCInst& other : npc) {
        // An NPC is recognised as itself by address, so n must be the element of npc and not a
        // copy, or it would be tested against its own original.
        if (&other == &n || other.id <= 0 || other.not_obstruction) continue;
        if (walkers_collide(other.x, other.y, other.xgo, other.ygo, n.x, n.y, xgo, ygo)) {
          reason = step_npc;
          return true;
        }
      }
    } else if (grid_blocks(*grid, grid_tile_of_step(n.x, n.y, xgo, ygo))) {
      reason = step_npc;
      return true;
    }
    // The leader is tested here with or without a grid. Step-on NPCs skip the test and may walk
    // onto the leader.
    if (def.words[npcd_activation] != kActivationStepOn && active_party_size() > 0 &&
        walkers_collide(n.x, n.y, xgo, ygo, cats[0].x, cats[0].y, herow[0].xgo, herow[0].ygo)) {
      reason = step_leader;
      return true;
    }
  }
  return false;
}

bool hero_ignores_walls(int rank) {
  // The debug switch (F11 or the debug menu).
  if (gam.walk_through_walls || walk_through_walls) return true;
  if (!vstate.active) return false;
  if (vstate.dat.flags[0]) return true;
  const XYPair t = herotile(rank);
  // The tile the hero stands on decides, not the one being entered.
  return vehicle_tile_test(vstate.dat.override_walls, pass_byte(t.x, t.y, 0), false);
}

bool hero_step_blocked(int rank, int32_t xgo, int32_t ygo, int& reason, const ObstructionGrid* grid) {
  reason = step_free;
  const int32_t hx = herox(rank), hy = heroy(rank);
  if (!world_suspended(kSuspendHeroWalls)) {
    const XYPair t = herotile(rank);
    int32_t wx = xgo, wy = ygo;
    // Ignoring walls lifts only this test; the zone limits below still hold.
    if (check_wall(t.x, t.y, wx, wy, false, false) && !hero_ignores_walls(rank)) {
      reason = step_wall;
      return true;
    }
    const int32_t zone = gmap_at(kGmapHeroZone), avoid = gmap_at(kGmapHeroAvoidZone);
    if (zone > 0 && !step_dest_in_zone(zone, t.x * kTileSize, t.y * kTileSize, xgo, ygo)) {
      reason = step_outside_zone;
      return true;
    }
    if (avoid > 0 && step_dest_in_zone(avoid, t.x * kTileSize, t.y * kTileSize, xgo, ygo)) {
      reason = step_in_avoided_zone;
      return true;
    }
  }
  if (!world_suspended(kSuspendObstruction)) {
    if (!grid) {
      for (const NPCInst& other : npc) {
        if (other.id <= 0 || other.not_obstruction) continue;
        // Step-on NPCs must not block, or the hero could not step onto them. The grid branch has
        // no such filter, so the grid's contents decide there.
        if (npc_def_of(other)->words[npcd_activation] == kActivationStepOn) continue;
        if (walkers_collide(other.x, other.y, other.xgo, other.ygo, hx, hy, xgo, ygo)) {
          reason = step_npc;
          return true;
        }
      }
    } else if (grid_blocks(*grid, grid_tile_of_step(hx, hy, xgo, ygo))) {
      reason = step_npc;
      return true;
    }
  }
  return false;
}

// The walker is really moved for the test and put back before returning, so its state is unchanged
// afterwards. An early return added in between would leave it on the trial tile.
bool npc_try_step_from(NPCInst& n, XYPair tile, int d, int& reason, const ObstructionGrid* grid) {
  const int32_t sx = n.x, sy = n.y, sxgo = n.xgo, sygo = n.ygo;
  n.x = tile.x * kTileSize;
  n.y = tile.y * kTileSize;
  n.xgo = n.ygo = 0;
  int32_t xgo = 0, ygo = 0;
  step_vector(d, xgo, ygo);
  const bool blocked = npc_step_blocked(n, *npc_def_of(n), xgo, ygo, reason, grid);
  n.x = sx;
  n.y = sy;
  n.xgo = sxgo;
  n.ygo = sygo;
  return blocked;
}

bool npc_wall_step_from(NPCInst& n, XYPair tile, int d) {
  int reason = 0;
  const bool blocked = npc_try_step_from(n, tile, d, reason, nullptr);
  return blocked && reason != step_npc && reason != step_leader;
}

// Tests from the NPC's present position. A step stopped only by another walker counts as free,
// which lets wall followers tell walls from walkers.
bool npc_wall_step(NPCInst& n, int d) {
  int32_t xgo = 0, ygo = 0;
  step_vector(d, xgo, ygo);
  int reason = 0;
  const bool blocked = npc_step_blocked(n, *npc_def_of(n), xgo, ygo, reason, nullptr);
  return blocked && reason != step_npc && reason != step_leader;
}

// hero_step_blocked reads the position through herox, heroy and herotile, so the trial tile has to
// be written into the shared hero state and restored afterwards.
bool hero_try_step_from(int rank, XYPair tile, int d, int& reason, const ObstructionGrid* grid) {
  int32_t& x = herox(rank);
  int32_t& y = heroy(rank);
  HeroWalker& w = herow[size_t(std::clamp(rank, 0, 3))];
  const int32_t sx = x, sy = y, sxgo = w.xgo, sygo = w.ygo;
  x = tile.x * kTileSize;
  y = tile.y * kTileSize;
  w.xgo = w.ygo = 0;
  int32_t xgo = 0, ygo = 0;
  step_vector(d, xgo, ygo);
  const bool blocked = hero_step_blocked(rank, xgo, ygo, reason, grid);
  x = sx;
  y = sy;
  w.xgo = sxgo;
  w.ygo = sygo;
  return blocked;
}

StepRules npc_step_rules(const NPCInst& n) {
  StepRules r;
  const NPCDef& def = *npc_def_of(n);
  // When the walls are suspended or ignored, the rules keep their defaults, where false and 0 mean
  // no test.
  if (!world_suspended(kSuspendNPCWalls) && !n.ignore_walls) {
    // Walls as edges: only the map's edge blocks, and a search never steps
    // off the map.
    r.walls = def.words[kDefWallsAsEdges] == 0;
    r.zone = def.words[kDefZone] != 0 ? def.words[kDefZone] : gmap_at(kGmapNPCZone);
    r.avoid = def.words[kDefAvoidZone] != 0 ? def.words[kDefAvoidZone] : gmap_at(kGmapNPCAvoidZone);
  }
  if (!world_suspended(kSuspendObstruction) && !n.not_obstruction) {
    r.obstruction = true;
    if (def.words[npcd_activation] != kActivationStepOn && active_party_size() > 0) {
      // The tile walkers_collide gives the leader.
      const int64_t lx = (int64_t(cats[0].x) - std::clamp(herow[0].xgo, -20, 20)) / kTileSize;
      const int64_t ly = (int64_t(cats[0].y) - std::clamp(herow[0].ygo, -20, 20)) / kTileSize;
      r.leader = true;
      // Wrapped so that it can be compared directly with a search's wrapped neighbour tile.
      r.leader_tile = map_wraps() ? XYPair{wrap_mod(lx, mapsizetiles.x), wrap_mod(ly, mapsizetiles.y)}
                                  : XYPair{int32_t(lx), int32_t(ly)};
    }
  }
  return r;
}

StepRules hero_step_rules() {
  StepRules r;
  if (!world_suspended(kSuspendHeroWalls)) {
    const bool ignores = gam.walk_through_walls || walk_through_walls || (vstate.active && vstate.dat.flags[0]);
    // Set when a vehicle is in use and nothing switches walls off outright, because
    // hero_ignores_walls then depends on the tile.
    r.per_tile_walls = !ignores && vstate.active;
    r.walls = !ignores;
    r.zone = gmap_at(kGmapHeroZone);
    r.avoid = gmap_at(kGmapHeroAvoidZone);
  }
  r.obstruction = !world_suspended(kSuspendObstruction);
  return r;
}

// Clamping cancels the rest of the step on that axis only. On 50 tiles the largest x is 980, so
// 985 becomes 980 with xgo = 0. Wrapping leaves the step alone and returns false.
bool crop_walker_position(int32_t& x, int32_t& y, int32_t& xgo, int32_t& ygo) {
  const int64_t w = int64_t(mapsizetiles.x) * kTileSize, h = int64_t(mapsizetiles.y) * kTileSize;
  // Without a map size the upper clamp bound would fall below the lower one.
  if (w <= 0 || h <= 0) return false;
  if (map_wraps()) {
    x = wrap_mod(x, w);
    y = wrap_mod(y, h);
    return false;
  }
  bool clamped = false;
  const int32_t cx = std::clamp<int32_t>(x, 0, int32_t(w - kTileSize));
  const int32_t cy = std::clamp<int32_t>(y, 0, int32_t(h - kTileSize));
  if (cx != x) {
    x = cx;
    xgo = 0;
    clamped = true;
  }
  if (cy != y) {
    y = cy;
    ygo = 0;
    clamped = true;
  }
  return clamped;
}

// unit is the length of a tile in the caller's coordinates: on 50 tiles the largest x is 980 with
// unit 20 and 49 with unit 1.
void crop_map_position(int32_t& x, int32_t& y, int32_t unit) {
  const int64_t w = int64_t(mapsizetiles.x) * unit, h = int64_t(mapsizetiles.y) * unit;
  if (w <= 0 || h <= 0) return;
  if (map_wraps()) {
    x = wrap_mod(x, w);
    y = wrap_mod(y, h);
  } else {
    x = std::clamp<int32_t>(x, 0, int32_t(w - unit));
    y = std::clamp<int32_t>(y, 0, int32_t(h - unit));
  }
}

// Positions are wrapped but not clamped here, so on a map without wrapping a caller must check or
// crop the result itself.
void move_xy_ahead2(int32_t& x, int32_t& y, int d, int32_t distance, int32_t unit) {
  move_xy_by_direction(x, y, d, distance);
  if (map_wraps()) {
    x = wrap_mod(x, int64_t(mapsizetiles.x) * unit);
    y = wrap_mod(y, int64_t(mapsizetiles.y) * unit);
  }
}

void move_xy_ahead(XYPair& pos, int d, int32_t distance, int32_t unit) {
  move_xy_ahead2(pos.x, pos.y, d, distance, unit);
}
