// NPC movement: the 16 movement types, walking a step, turning when
// blocked, pathing by A*, and the per-tick update of every instance.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "core/debuglog.h"
#include "core/needs_gamedata.h"
#include "core/random.h"
#include "game/astar.h"
#include "game/caterpillar.h"
#include "game/needs_menus.h"
#include "game/vehicles.h"
#include "game/world_map.h"
#include "game/world_seams.h"
#include "game/world_walls.h"
#include "gamedata/maps/map_lumps.h"
#include "gamedata/maps/npc_defs.h"
#include "gamedata/maps/npc_instances.h"
#include "gamedata/needs_game.h"

// Every tick recomputes the zones under every walker, so a changed zone map
// needs nothing more than the flag cleared.
int32_t zones_changed_request = 0;

namespace {

constexpr int kSuspendNPCs = 0;
constexpr int kGmapWalkaboutYOffset = 11, kGmapPathObstruction = 378;
constexpr int kDefPathObstruction = 18;
constexpr int32_t kActivationTouch = 1;
constexpr int32_t kPathLimit = 1000;

// Pixels a tick. A stored 3 was made 10 when the definitions were loaded;
// a 3 that a script sets later walks at 3.
int32_t npc_speed(const NPCDef& def) { return def.words[npcd_speed]; }

// No pixels left to go on either axis means no step is under way; npc_update asks for a new step
// only in that state.
bool standing(const NPCInst& n) { return n.xgo == 0 && n.ygo == 0; }

// The frame runs from 0 up to and including the slice's tick count: with a count of 3 it goes 0,
// 1, 2, 3, 0.
void advance_frame(NPCInst& n) {
  const int32_t most = special_slice_ticks(n.slice, n.dir);
  n.frame = n.frame + 1 > most ? 0 : n.frame + 1;
}

// Masking with 3 lets callers pass sums and differences unwrapped: 3 + 2 becomes 1, and -1 becomes
// 3. Only the facing and the distance to go are set here; npc_step later tests for obstacles and
// moves the NPC.
void start_step(NPCInst& n, int d) {
  n.dir = d & 3;
  step_vector(n.dir, n.xgo, n.ygo);
}

// Tests a step in direction d without turning or moving the NPC. The reason is passed on only when
// the caller gives somewhere to put it.
bool step_blocked_dir(const NPCInst& n, const NPCDef& def, int d, int* why = nullptr) {
  int32_t xgo = 0, ygo = 0;
  step_vector(d & 3, xgo, ygo);
  int reason = 0;
  const bool blocked = npc_step_blocked(n, def, xgo, ygo, reason, nullptr);
  if (why) *why = reason;
  return blocked;
}

// Pointer arithmetic, so n must be a reference into npc itself; a copy would give a meaningless
// index.
int index_of(const NPCInst& n) { return int(&n - npc.data()); }

// Whether the NPC should treat walkers as obstacles on its path.
bool path_obstruction(const NPCDef& def) {
  int32_t v = def.words[kDefPathObstruction];
  // A 0 in the definition defers to the map. With 0 there and 2 on the map walkers are ignored;
  // with 1 in the definition the map's value does not matter.
  if (v == 0) v = gmap_at(kGmapPathObstruction);
  return v != 2;
}

}  // namespace

// Mode 0 hands the NPC back to its own movement type, from the next tick it stands still.
void clear_npc_pathing(NPCInst& n) {
  n.pathing_mode = 0;
  n.dest_x = n.dest_y = -1;
  n.path_wait = 0;
  n.target_npc = 0;
  n.stop_beside = 0;
  n.stop_after_still_ticks = 0;
}

// Changes only the facing; for types 2 to 5 npc_movetype starts the next step that way when the
// NPC stands again. Type 3 facing 3 turns to (3 + 1) & 3 = 0. Type 5 may draw the blocked
// direction again.
void npc_blocked_turn(NPCInst& n, const NPCDef& def, int reason) {
  switch (def.words[npcd_movetype]) {
    case 2: n.dir = (n.dir + 2) & 3; break;
    case 3: n.dir = (n.dir + 1) & 3; break;
    case 4: n.dir = (n.dir + 3) & 3; break;
    case 5: n.dir = random_below(4); break;
    case 13:
    case 14:
      // Only walkers make these types wait; the flag is read and cleared in npc_follow_walls_stop.
      // A wall leaves it unset.
      if (reason == step_npc || reason == step_leader) n.stopped_for_others = -1;
      break;
    default: break;
  }
}

void npc_wander(NPCInst& n, const NPCDef&) {
  // Percent chance per standing tick of setting off. The direction is not tested here; npc_step
  // drops the step if it is blocked.
  const int chance = walkers_adjacent(n.x, n.y, cats[0].x, cats[0].y) ? 5 : 25;
  if (random_below(100) < chance) start_step(n, random_below(4));
}

namespace {

// Toward the leader along one axis (pixel positions, the map's size in tiles
// on that axis): `less` when the leader lies at a smaller coordinate, `more`
// at a larger one, turned round when the way across a wrapping map's edge is
// shorter; any direction when both are on the same line.
int chase_axis(int32_t leader, int32_t self, int32_t map_tiles, bool wraps, int less, int more) {
  if (leader == self) return random_below(4);
  // Half the map in pixels: tiles times 20, divided by 2. On a wrapping map 30 tiles wide this is
  // 300; with the leader at 580 and the NPC at 20, 20 < 580 - 300 holds, so it heads for the
  // smaller coordinate, across the edge.
  const int32_t half = map_tiles * 10;
  int d = leader < self ? less : more;
  if (wraps) {
    if (self < leader - half) d = less;
    else if (leader + half < self) d = more;
  }
  return d;
}

}  // namespace

void npc_chase_meander(NPCInst& n, const NPCDef&, bool away) {
  const bool wraps = map_wraps();
  // An even chance picks the axis, with no look at which distance is longer. Directions 0 and 2
  // are smaller and larger y, 3 and 1 smaller and larger x.
  int d = random_below(100) < 50 ? chase_axis(cats[0].y, n.y, mapsizetiles.y, wraps, 0, 2)
                                 : chase_axis(cats[0].x, n.x, mapsizetiles.x, wraps, 3, 1);
  // Two quarter turns reverse the direction; start_step wraps the sum.
  if (away) d += 2;
  start_step(n, d);
}

namespace {

void direct_move(NPCInst& n, const NPCDef& def, bool chase) {
  const XYPair me = rounded_tile(n.x, n.y), leader = herotile(0);
  // The difference points the way the NPC wants to go, to the leader or away from it, so the code
  // below serves both cases.
  const XYPair diff = chase ? XYPair{leader.x - me.x, leader.y - me.y} : XYPair{me.x - leader.x, me.y - leader.y};
  int axis;   // 0 horizontal, 1 vertical
  if (diff.x == 0) {
    axis = 1;
  } else if (diff.y == 0) {
    axis = 0;
  } else {
    // Only when both axes differ is there a choice, so only then are obstacles probed. On a
    // straight line the step is started regardless and npc_step stops it if needed.
    const int vdir = xypair_axis_direction(diff, 1, n.dir), hdir = xypair_axis_direction(diff, 0, n.dir);
    const bool vblocked = step_blocked_dir(n, def, vdir), hblocked = step_blocked_dir(n, def, hdir);
    // Chasing takes the axis with the shorter distance first, fleeing the one with the longer. For
    // a difference of (5, 2) a chaser goes vertically and a fleeing NPC horizontally; equal
    // distances give horizontal.
    const bool vertical = chase ? std::abs(diff.x) > std::abs(diff.y) : std::abs(diff.x) < std::abs(diff.y);
    axis = vertical ? 1 : 0;
    // The other axis is taken without looking at its own result; if both are blocked, npc_step
    // drops the step.
    if (vertical ? vblocked : hblocked) axis = 1 - axis;
  }
  start_step(n, xypair_axis_direction(diff, axis, n.dir));
}

// One wall-following choice; walls_only ignores walkers.
void follow_walls(NPCInst& n, const NPCDef& def, int h, bool walls_only) {
  const int d = n.dir;
  // The side the followed wall is on: h = 1 is a quarter turn clockwise from the facing, -1 the
  // opposite one.
  const int side = (d + h) & 3;
  auto blocked_from_here = [&](int dir) {
    return walls_only ? npc_wall_step(n, dir) : step_blocked_dir(n, def, dir);
  };
  auto blocked_from = [&](XYPair tile, int dir) {
    if (walls_only) return npc_wall_step_from(n, tile, dir);
    int reason = 0;
    return npc_try_step_from(n, tile, dir, reason, nullptr);
  };
  // When the way ahead is blocked, turns away from the wall without testing the new direction. In
  // a dead end the NPC therefore makes a quarter turn per standing tick until a way is free.
  auto ahead_or_turn = [&]() { return blocked_from_here(d) ? (d - h) & 3 : d; };
  int chosen;
  if (blocked_from_here(side)) {
    chosen = ahead_or_turn();
  } else {
    // An open side alone does not mean a corner; the NPC may be in open space. The tiles beside
    // and diagonally behind it are checked for the end of a wall it has just passed.
    XYPair side_tile = rounded_tile(n.x, n.y);
    move_xy_ahead(side_tile, side, 1, 1);
    const int around = (side + h) & 3;
    // Facing 0 with h = 1, this asks whether a step in direction 2 from the tile on the right is
    // blocked. If so, the wall ended here and the NPC turns round its corner.
    if (blocked_from(side_tile, around)) {
      chosen = side;
    } else {
      XYPair behind = side_tile;
      move_xy_ahead(behind, around, 1, 1);
      // The last probe looks from the diagonal tile towards the tile behind the NPC, which catches
      // a wall on the edge between them. With nothing found there is no wall to follow, so it
      // walks on.
      chosen = blocked_from(behind, (d - h) & 3) ? side : ahead_or_turn();
    }
  }
  start_step(n, chosen);
}

}  // namespace

void npc_chase_direct(NPCInst& n, const NPCDef& def) { direct_move(n, def, true); }
void npc_avoid_direct(NPCInst& n, const NPCDef& def) { direct_move(n, def, false); }

void npc_follow_walls(NPCInst& n, const NPCDef& def, int hand) { follow_walls(n, def, hand, false); }

// The route is chosen from walls alone, so a walker in the way does not turn the NPC. npc_step
// then finds the step blocked, and npc_blocked_turn sets the flag that makes it wait here.
void npc_follow_walls_stop(NPCInst& n, const NPCDef& def, int hand) {
  if (n.stopped_for_others) {
    int reason = 0;
    if (step_blocked_dir(n, def, n.dir, &reason) && (reason == step_npc || reason == step_leader)) return;
    n.stopped_for_others = 0;
    // The facing still holds the choice made before the wait, so it is resumed; choosing again
    // could add a second turn at the same corner.
    start_step(n, n.dir);
    return;
  }
  follow_walls(n, def, hand, true);
}

void npc_pathfind_move(NPCInst& n, const NPCDef& def) {
  // Tested before the wait below, so ticks spent waiting count towards giving up. npc_update keeps
  // still_ticks; a limit of 0 means no limit.
  if (n.stop_after_still_ticks > 0 && n.still_ticks >= n.stop_after_still_ticks) {
    if (npc_speed(def) == 0)
      debug("warning: gave up NPC pathfinding because NPC has zero speed and stop_after_stillticks specified");
    clear_npc_pathing(n);
    return;
  }
  // A wait of 10 skips ten calls and searches again on the eleventh.
  if (n.path_wait > 0) {
    --n.path_wait;
    return;
  }
  const XYPair start = rounded_tile(n.x, n.y);
  XYPair dest;
  bool leader_blocks = true;
  // Through npc_movetype, mode 0 gets here only for type 15, which heads for the leader. The
  // leader is then the destination and must not count as an obstacle.
  if (n.pathing_mode == 0) {
    dest = herotile(0);
    leader_blocks = false;
  } else if (n.pathing_mode == 1) {
    // Checked at every step, since the target may have been removed or hidden since the last one.
    // The range test must come before the array access.
    if (n.target_npc < 0 || n.target_npc >= kMaxNPCInstances || npc[size_t(n.target_npc)].id <= 0) {
      clear_npc_pathing(n);
      return;
    }
    const NPCInst& t = npc[size_t(n.target_npc)];
    dest = rounded_tile(t.x, t.y);
    int32_t squared = 0;
    // Without stop_beside, reaching the target does not end the pathing, so the NPC keeps
    // following it.
    if (n.stop_beside && xypair_wrapped_distance(start, dest, squared) < 2) {
      clear_npc_pathing(n);
      return;
    }
  } else {
    dest = XYPair{n.dest_x, n.dest_y};
    if (dest == start) {
      clear_npc_pathing(n);
      return;
    }
  }
  AStarPathfinder pf(start, dest, kPathLimit);
  pf.calculate(index_of(n), leader_blocks, false, path_obstruction(def));
  // A step needs the start tile and one more. With a still-tick limit set no wait is added, so the
  // search is repeated each standing tick until the limit ends it.
  if (pf.path.size() < 2) {
    if (n.stop_after_still_ticks == 0) n.path_wait = 10;
    return;
  }
  // Only the first step of the path is used. The next one is searched afresh, which lets the route
  // follow a moving target.
  start_step(n, xypair_direction_to(pf.path[0], pf.path[1], n.dir));
}

void npc_movetype(NPCInst& n, const NPCDef& def) {
  // Pathing overrides the movement type and comes before the speed test, so an NPC with zero speed
  // can still reach the give-up check.
  if (n.pathing_mode != 0) {
    npc_pathfind_move(n, def);
    return;
  }
  const int32_t type = def.words[npcd_movetype];
  // Type 8 animates on the spot, so it is handled before zero speed ends the choice.
  if (type == 8) {
    advance_frame(n);
    return;
  }
  if (npc_speed(def) == 0) return;
  switch (type) {
    case 1: npc_wander(n, def); break;
    // These four all walk straight on; they differ only in how npc_blocked_turn turns them.
    case 2: case 3: case 4: case 5: start_step(n, n.dir); break;
    case 6: npc_chase_meander(n, def, false); break;
    case 7: npc_chase_meander(n, def, true); break;
    case 9: npc_chase_direct(n, def); break;
    case 10: npc_avoid_direct(n, def); break;
    case 11: npc_follow_walls(n, def, 1); break;
    case 12: npc_follow_walls(n, def, -1); break;
    case 13: npc_follow_walls_stop(n, def, 1); break;
    case 14: npc_follow_walls_stop(n, def, -1); break;
    case 15: npc_pathfind_move(n, def); break;
    default: break;
  }
}

// Moves an NPC one tick along its step and returns true when it stands on a whole number of tiles
// from the step's end. A blocked step returns false but still goes on to the touch test.
bool npc_step(int index, NPCInst& n, const NPCDef& def) {
  advance_frame(n);
  bool done = false;
  bool walked = true;
  // Obstacles are tested only at the start of a step; one already begun is not stopped halfway by
  // a walker.
  if (is_step_start(n.xgo) || is_step_start(n.ygo)) {
    int reason = 0;
    if (npc_step_blocked(n, def, n.xgo, n.ygo, reason, nullptr)) {
      n.xgo = n.ygo = 0;
      if (!n.suspend_move && n.pathing_mode == 0) npc_blocked_turn(n, def, reason);
      walked = false;
    }
  }
  if (walked) {
    const int32_t speed = npc_speed(def);
    if (speed == 0) {
      n.xgo = n.ygo = 0;
      clear_npc_pathing(n);
      return false;
    }
    walk_component(n.xgo, n.x, speed);
    walk_component(n.ygo, n.y, speed);
    done = n.xgo % kTileSize == 0 && n.ygo % kTileSize == 0;
    // A position cropped at the map's limits counts as hitting a wall. Suspended and pathing NPCs
    // keep their facing.
    if (crop_walker_position(n.x, n.y, n.xgo, n.ygo) && !n.suspend_move && n.pathing_mode == 0)
      npc_blocked_turn(n, def, step_wall);
  }
  if (!textbox_showing() && def.words[npcd_activation] == kActivationTouch &&
      walkers_adjacent(n.x, n.y, cats[0].x, cats[0].y))
    usenpc(1, index);
  return done;
}

void update_npc_zones(int index) {
  if (index < 0 || index >= kMaxNPCInstances) return;
  NPCInst& n = npc[size_t(index)];
  // Dividing truncates, so the zone changes with the top left pixel: walking right from 40, tile 2
  // lasts through 59, while walking left from 60 enters it at 59.
  const std::vector<int32_t> zones = zones_at_tile_sorted(zmap, n.x / kTileSize, n.y / kTileSize, 65534);
  array_new(&n.zones, int(zones.size()), 0, &type_table_integer);
  for (size_t i = 0; i < zones.size(); ++i) *static_cast<int32_t*>(array_index(n.zones, int(i))) = zones[i];
}

// Per NPC the order is to choose a step, walk it, count stillness, then read the zones, so the
// last two see the new position. Empty and hidden instances are skipped whole.
void npc_update() {
  zones_changed_request = 0;
  for (int i = 0; i < kMaxNPCInstances; ++i) {
    NPCInst& n = npc[size_t(i)];
    if (n.id <= 0) continue;
    const NPCDef& def = *npc_def_of(n);
    const int32_t ox = n.x, oy = n.y;
    if (vstate.active && i == vstate.npc) {
      // A ridden vehicle copies the leader instead of walking. During mounting, clean-up and the
      // like it is not copied, but a step already set is still walked below.
      if (!vstate.mounting && !vstate.trigger_cleanup && !vstate.ahead) {
        n.x = cats[0].x;
        n.y = cats[0].y;
        n.z = cats[0].z;
        n.dir = cats[0].dir;
        n.frame = herow[0].frame;
      }
    } else if ((i == textbox_speaker_npc && textbox_showing()) || world_suspended(kSuspendNPCs) ||
               n.suspend_move) {
      // Held NPCs start no step of their own, except those with pathing set.
      if (n.pathing_mode != 0 && standing(n)) npc_movetype(n, def);
    } else if (standing(n)) {
      npc_movetype(n, def);
    }
    // Asked again rather than in an else branch, so a step chosen above starts in the same tick,
    // and a step under way is finished even when NPCs are suspended.
    if (!standing(n)) npc_step(i, n, def);
    n.still_ticks = (n.x == ox && n.y == oy) ? n.still_ticks + 1 : 0;
    update_npc_zones(i);
  }
}

// Returns match number `copy`, counting from 0, so a caller can raise it until -1 to visit all
// NPCs stacked there. An id of 0 is an empty instance, a negative one a hidden NPC.
int find_npc_at_pixel(XYPair p, int copy, bool include_hidden) {
  int seen = 0;
  for (int i = 0; i < kMaxNPCInstances; ++i) {
    const NPCInst& n = npc[size_t(i)];
    if (include_hidden ? n.id == 0 : n.id <= 0) continue;
    // Widened to 64 bits so the differences cannot overflow. The vertical offset matches where the
    // sprite is drawn, not where the NPC stands.
    const int64_t dx = int64_t(p.x) - n.x, dy = int64_t(p.y) - gmap_at(kGmapWalkaboutYOffset) - n.y;
    if (dx < 0 || dx >= 20 || dy < 0 || dy >= 20) continue;
    if (seen++ == copy) return i;
  }
  return -1;
}

// Matches the tile under the NPC's top left pixel, so a walking NPC is found on one tile only.
// Hidden NPCs do not count.
int find_npc_at_tile(XYPair tile, int copy) {
  int seen = 0;
  for (int i = 0; i < kMaxNPCInstances; ++i) {
    const NPCInst& n = npc[size_t(i)];
    if (n.id <= 0 || n.x / kTileSize != tile.x || n.y / kTileSize != tile.y) continue;
    if (seen++ == copy) return i;
  }
  return -1;
}

