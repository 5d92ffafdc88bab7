// Walking a rank to a destination tile by tile, and the map-world services
// the mouse controls of the map call.
#include "game/hero_pathing.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "backends/input_settings.h"
#include "backends/keyqueries.h"
#include "backends/needs_game.h"
#include "core/bitarray.h"
#include "core/debuglog.h"
#include "core/needs_game.h"
#include "core/needs_backends.h"
#include "core/needs_gamedata.h"
#include "game/astar.h"
#include "game/caterpillar.h"
#include "game/game_state.h"
#include "game/needs_script.h"
#include "game/vehicles.h"
#include "game/world_map.h"
#include "game/world_seams.h"
#include "game/world_walls.h"
#include "gamedata/maps/map_lumps.h"
#include "gamedata/maps/npc_defs.h"
#include "gamedata/maps/npc_instances.h"
#include "gamedata/needs_game.h"
#include "slices/slice.h"
#include "slices/slice_search.h"
#include "slices/types/ellipse_slice.h"

// Moves the leader or another rank towards a tile or an NPC, one tile step at a time. The
// path_hero_to functions fill a rank's HeroPathing; hero_pathing_step then tests the reasons to
// stop, searches a new path and starts its first step, until cancel_hero_pathfinding resets the
// record. Ranks 1 to 3 can path only while the caterpillar is suspended. The later functions serve
// the mouse and keys: pushing NPCs, finding the one in front of the leader, and running the on-key
// script.
std::array<HeroPathing, 4> hero_paths{};
double map_click_seconds = 0;

// Modes and destinations are left as they are; this does not stop a walk.
void reset_mouse_pathing_state() {
  map_click_seconds = 0;
  for (HeroPathing& p : hero_paths) p.menu_cancelled = 0;
}

namespace {

constexpr int kSuspendPlayer = 1, kSuspendCaterpillar = 5, kSuspendWorld = 13;
constexpr int kGmapWalkaboutYOffset = 11, kGmapOnKey = 15;
constexpr int kGenDefaultOnKey = 215;
constexpr int32_t kActivationStepOn = 2;
constexpr int32_t kPathLimit = 1000;
constexpr int32_t kMarkerLookup = -102100;
constexpr int kOptionPushBug = 16;

bool valid_npc(int i) { return i >= 0 && i < kMaxNPCInstances; }

// Integer division, so an NPC between two tiles counts as standing on the left or upper one.
XYPair npc_tile(const NPCInst& n) { return XYPair{n.x / kTileSize, n.y / kTileSize}; }

int32_t sign(int32_t v) { return (v > 0) - (v < 0); }

}  // namespace

// Returns a reference, so callers can write fields by number. An index outside 0..7 lands on
// menu_cancelled, and the marker has no number.
int32_t& HeroPathing::word(int index) {
  switch (index) {
    case 0: return mode;
    case 1: return dest_x;
    case 2: return dest_y;
    case 3: return target_npc;
    case 4: return map;
    case 5: return stop_after_still_ticks;
    case 6: return stop_beside;
    case 7: return by_mouse;
    default: return menu_cancelled;
  }
}

void cancel_hero_pathfinding(int rank, bool only_mouse) {
  if (rank < 0 || rank > 3) return;
  HeroPathing& p = hero_paths[size_t(rank)];
  // With only_mouse set, a walk that was not started by the mouse carries on.
  if (only_mouse && !p.by_mouse) return;
  p.mode = 0;
  p.by_mouse = 0;
  p.map = -1;
  p.stop_after_still_ticks = 0;
  p.stop_beside = 0;
  if (p.marker) DeleteSlice(&p.marker, 0);
}

void cancel_hero_pathfinding(int rank) { cancel_hero_pathfinding(rank, false); }

bool hero_is_pathing(int rank) {
  if (rank < 0 || rank > 3) return false;
  // Without the suspension a mode left in a follower's record does not count as pathing.
  if (rank > 0 && !world_suspended(kSuspendCaterpillar)) return false;
  return hero_paths[size_t(rank)].mode != 0;
}
bool hero_pathing_active(int rank) { return hero_is_pathing(rank); }
int hero_pathing_target_npc(int rank) {
  // target_npc keeps its old value after a cancel, so the mode decides whether it means anything.
  if (rank < 0 || rank > 3 || hero_paths[size_t(rank)].mode != 1) return -1;
  return hero_paths[size_t(rank)].target_npc;
}

void path_hero_to_npc(int rank, int target, int32_t stop_beside, int32_t stop_after) {
  if (rank < 0 || rank > 3) return;
  HeroPathing& p = hero_paths[size_t(rank)];
  p.mode = 1;
  p.target_npc = target;
  p.stop_beside = stop_beside;
  p.stop_after_still_ticks = stop_after;
  // Ticks already spent standing would otherwise count against the new walk and could end it on
  // its first step.
  if (stop_after != 0) still_ticks[size_t(rank)] = 0;
  // A walk ordered by the mouse has to set by_mouse again after this call.
  p.by_mouse = 0;
  p.map = current_map_number();
}

// stop_beside is not touched, since the step reads it only when walking to an NPC.
void path_hero_to_tile(int rank, XYPair tile, int32_t stop_after) {
  if (rank < 0 || rank > 3) return;
  HeroPathing& p = hero_paths[size_t(rank)];
  p.mode = 2;
  p.dest_x = tile.x;
  p.dest_y = tile.y;
  p.stop_after_still_ticks = stop_after;
  if (stop_after != 0) still_ticks[size_t(rank)] = 0;
  p.by_mouse = 0;
  p.map = current_map_number();
}

void check_pathing_targets() {
  for (int r = 0; r < 4; ++r) {
    // Followers are passed over here; hero_pathing_step cancels their walks once the caterpillar
    // is not suspended.
    if (r > 0 && !world_suspended(kSuspendCaterpillar)) continue;
    HeroPathing& p = hero_paths[size_t(r)];
    if (p.mode == 0 || p.map == current_map_number()) continue;
    debug("Cancelled pathing for rank " + std::to_string(r) + " because of changing from map " +
          std::to_string(p.map) + " to map " + std::to_string(current_map_number()));
    cancel_hero_pathfinding(r, false);
  }
}

void hero_pathing_step(int r) {
  if (r < 0 || r > 3) return;
  HeroPathing& p = hero_paths[size_t(r)];
  if (p.mode == 0) {
    // The mode can be set to 0 through word(), which bypasses the cancel, so a leftover marker is
    // removed here.
    if (p.marker) DeleteSlice(&p.marker, 0);
    return;
  }
  // Suspending the player ends walks made by the mouse, while other walks continue.
  if (p.by_mouse && world_suspended(kSuspendPlayer)) {
    cancel_hero_pathfinding(r, false);
    return;
  }
  // The dismount-when-stuck option exists in no vehicle record: it stays off.
  if ((p.stop_after_still_ticks > 0 && still_ticks[size_t(r)] >= p.stop_after_still_ticks) ||
      (r > 0 && !world_suspended(kSuspendCaterpillar))) {
    // A limit of 0 switches the stuck test off; a limit of 10 cancels once the rank has 10 still
    // ticks.
    cancel_hero_pathfinding(r, false);
    return;
  }
  // Must come before the destination is used: the tile and the NPC index belong to the map the
  // walk began on.
  if (p.map != current_map_number()) {
    debug("Cancelled pathing for rank " + std::to_string(r) + " because of changing from map " +
          std::to_string(p.map) + " to map " + std::to_string(current_map_number()));
    cancel_hero_pathfinding(r, false);
    return;
  }
  const XYPair here = herotile(r);
  XYPair dest{p.dest_x, p.dest_y};
  if (p.mode == 2) {
    if (here == dest) {
      cancel_hero_pathfinding(r, false);
      return;
    }
  } else {
    // Tested on each step, because the NPC may have gone since the last one.
    if (!valid_npc(p.target_npc) || npc[size_t(p.target_npc)].id <= 0) {
      cancel_hero_pathfinding(r, false);
      return;
    }
    const NPCInst& target = npc[size_t(p.target_npc)];
    // Read anew each step, so the walk follows an NPC that moves.
    dest = npc_tile(target);
    // A leader sent by the mouse turns to the NPC once beside it and, unless in a vehicle, uses
    // whatever NPC is found in front.
    if (r == 0 && p.by_mouse && xypair_manhattan_distance(here, dest) == 1) {
      herodir(0) = xypair_direction_to(here, dest, herodir(0));
      if (!vstate.active) {
        const int front = npc_in_front_of_leader();
        if (front >= 0) player_use_npc(front);
      }
      // Using the NPC may have removed it, so its record is checked again before more is read from
      // it.
      if (npc[size_t(p.target_npc)].id <= 0) {
        cancel_hero_pathfinding(r, false);
        return;
      }
    }
    int32_t squared = 0;
    // Step-on NPCs are exempt, so the walk goes on to their own tile. The distance is the wrapped
    // one, so neighbours across a map edge count.
    if (p.stop_beside && npc_def_of(target)->words[npcd_activation] != kActivationStepOn &&
        xypair_wrapped_distance(here, dest, squared) <= 1) {
      cancel_hero_pathfinding(r, false);
      return;
    }
  }
  // Searching again for each step lets the route adapt to what has moved meanwhile.
  AStarPathfinder pf(here, dest, kPathLimit);
  pf.calculate(-1, false, true, true);
  // The path includes the starting tile, so fewer than two entries leave no step to take. The walk
  // is not cancelled and is tried again on the next call.
  if (pf.path.size() < 2) return;
  if (p.by_mouse) {
    const int32_t most = get_general_reld_int("/mouse/move_hero/max_path_length");
    // The starting tile is not counted: 7 entries are 6 steps, too many for a limit of 5. A limit
    // of 0 means none, and a path too long also leaves the walk pending.
    if (most != 0 && int64_t(pf.path.size()) - 1 > most) return;
  }
  herodir(r) = xypair_direction_to(pf.path[0], pf.path[1], herodir(r));
  start_rank_step(r);
  show_pathing_dest(dest.x, dest.y, r);
}

void show_pathing_dest(int32_t x, int32_t y, int rank) {
  if (rank != 0) return;
  HeroPathing& p = hero_paths[0];
  if (!p.by_mouse || !get_general_reld_bool("/mouse/move_hero/display_dest")) return;
  // Made on first use and then only moved, until a cancel deletes it.
  if (!p.marker) {
    Slice* parent = SliceTable.MapOverlay ? SliceTable.MapOverlay : SliceTable.Walkabout;
    p.marker = NewSliceByType(slEllipse, parent, kMarkerLookup);
    p.marker->Width = p.marker->Height = 25;
    p.marker->AnchorHoriz = p.marker->AnchorVert = alignCenter;
    ChangeEllipseSlice(p.marker, uilook[7], -999);
  }
  int32_t px, py;
  // An NPC's pixel position is used so that the marker glides with it instead of jumping from tile
  // to tile.
  if (p.mode == 1 && valid_npc(p.target_npc) && npc[size_t(p.target_npc)].slice) {
    px = npc[size_t(p.target_npc)].x + 10;
    py = npc[size_t(p.target_npc)].y + gmap_at(kGmapWalkaboutYOffset) + 10;
  } else {
    px = x * kTileSize + 10;
    py = y * kTileSize + 10;
    // Picks the copy of the destination nearest the camera. On a map 1000 pixels wide with the
    // camera at 900, x = 110 is 790 away, more than 500, so it becomes 1110. The size tests keep
    // the loops from running forever on a zero size.
    if (map_wraps()) {
      const int32_t mw = mapsizetiles.x * kTileSize, mh = mapsizetiles.y * kTileSize;
      if (mw > 0) while (px - camera_x > mw / 2) px -= mw;
      if (mw > 0) while (camera_x - px > mw / 2) px += mw;
      if (mh > 0) while (py - camera_y > mh / 2) py -= mh;
      if (mh > 0) while (camera_y - py > mh / 2) py += mh;
    }
    py += gmap_at(kGmapWalkaboutYOffset);
  }
  p.marker->X = px;
  p.marker->Y = py;
}

void cancel_pathing_for_menu() {
  HeroPathing& p = hero_paths[0];
  if (p.mode == 0 || world_suspended(kSuspendWorld)) return;
  const bool menu = menu_key_or_right_click();
  if (!menu || !get_general_reld_bool("/mouse/move_hero/cancel_on_menu")) return;
  // Recorded for any walk of the leader, though only one made by the mouse is cancelled.
  p.menu_cancelled = -1;
  if (p.by_mouse) cancel_hero_pathfinding(0, false);
}

bool npc_pushable_toward(int i, int d, bool forced) {
  if (!valid_npc(i)) return false;
  NPCInst& n = npc[size_t(i)];
  // An NPC already in the middle of a step cannot be pushed.
  if (n.id <= 0 || n.xgo != 0 || n.ygo != 0) return false;
  const NPCDef& def = *npc_def_of(n);
  // An NPC with a textbox, item or script is not pushed unless forced.
  if (!forced && (def.words[npcd_textbox] || def.words[npcd_item] || def.words[npcd_script])) return false;
  if (!push_allows(def.words[npcd_pushable], d)) return false;
  // With this option set, the test for obstacles is skipped.
  if (!preference_bit(kOptionPushBug)) {
    int32_t xgo = 0, ygo = 0;
    step_vector(d, xgo, ygo);
    int reason = 0;
    if (npc_step_blocked(n, def, xgo, ygo, reason, nullptr)) return false;
  }
  return true;
}

bool check_npc_reachable(int i, int rank) {
  if (!valid_npc(i) || rank < 0 || rank > 3) return false;
  // It is the leader who must be standing still, whichever rank is asked about.
  if (herow[0].xgo != 0 || herow[0].ygo != 0) return false;
  const XYPair from = herotile(rank), to = npc_tile(npc[size_t(i)]);
  if (xypair_manhattan_distance(from, to) > 1) return false;
  MouseInfo* mouse = readmousestate();
  // Releasing the button over the leader's own picture forces the push, so a textbox, item or
  // script no longer prevents it.
  const bool forced = (mouse->release & 1) && herow[0].sl &&
                      SliceCollidePoint(herow[0].sl, mouse->x, mouse->y);
  return npc_pushable_toward(i, xypair_direction_to(from, to, herodir(rank)), forced);
}

void mouse_push_npc(int i, int rank) {
  if (!valid_npc(i) || rank < 0 || rank > 3) return;
  const XYPair from = herotile(rank), to = npc_tile(npc[size_t(i)]);
  if (xypair_manhattan_distance(from, to) > 1) return;
  const int d = xypair_direction_to(from, to, herodir(rank));
  if (!npc_pushable_toward(i, d, true)) return;
  // The direction is measured from the given rank, but the leader is the one turned and moved.
  // Leader and NPC receive the same step and so move together.
  herodir(0) = d;
  step_vector(d, herow[0].xgo, herow[0].ygo);
  step_vector(d, npc[size_t(i)].xgo, npc[size_t(i)].ygo);
}

int npc_in_front_of_leader() {
  int32_t ax = cats[0].x, ay = cats[0].y;
  move_xy_ahead2(ax, ay, cats[0].dir, kTileSize, kTileSize);
  for (int i = 0; i < kMaxNPCInstances; ++i) {
    NPCInst& n = npc[size_t(i)];
    if (n.id <= 0 || (vstate.active && i == vstate.npc) || n.suspend_use) continue;
    if (npc_def_of(n)->words[npcd_activation] == kActivationStepOn) continue;
    if (n.x == ax && n.y == ay) return i;
    const bool x_mid = n.x % kTileSize != 0, y_mid = n.y % kTileSize != 0;
    // On both axes aligned, the exact comparison above has already failed; off on both, the NPC is
    // not considered.
    if (x_mid == y_mid) continue;
    // xgo and ygo hold the distance left with the opposite sign, so subtracting them gives the
    // tile where the step ends.
    int32_t dx = n.x - n.xgo, dy = n.y - n.ygo;
    crop_map_position(dx, dy, kTileSize);
    if (dx == ax && dy == ay) return i;
    if (dx + sign(n.xgo) * kTileSize == ax && dy + sign(n.ygo) * kTileSize == ay) {
      // The NPC is leaving the tile in front, so it is sent back there. With 20-pixel tiles, one
      // going from 100 to 120 and now at 105 has xgo -15; it becomes 5, which leads back to 100.
      n.xgo = (kTileSize - std::abs(n.xgo)) * sign(-n.xgo);
      n.ygo = (kTileSize - std::abs(n.ygo)) * sign(-n.ygo);
      return i;
    }
  }
  return -1;
}

void trigger_onkey_script() {
  const bool mouse_keys = get_general_reld_bool("/mouse/click_keys") ||
                          get_general_reld_bool("/mouse/move_hero") || gam.mouse_enabled;
  // The key that ends the wait is the script's, not a trigger of the on-key script.
  if (current_script_waits_for_key()) return;
  const bool pressed = any_key_scancode(true, mouse_keys, 2) != 0;
  if (!pressed && keyval(56) <= 0) return;
  const int32_t script = trigger_or_default(gmap_at(kGmapOnKey), gen[kGenDefaultOnKey]);
  if (script <= 0) return;
  trigger_script(script, 1, true, "on-key", "", mainFibreGroup, 0);
}

// ---- The map world of the mouse controls (backends/needs_game.h) ----

XYPair heropos(int rank) { return XYPair{herox(rank), heroy(rank)}; }
int32_t map_top_offset() { return gmap_at(kGmapWalkaboutYOffset); }
int npc_at_pixel(XYPair pixel) { return find_npc_at_pixel(pixel, 0, false); }
void use_npc(int i, int) {
  if (valid_npc(i)) player_use_npc(i);
}
void set_hero_facing(int rank, int direction) {
  if (rank >= 0 && rank <= 3 && direction >= 0 && direction <= 3) herodir(rank) = direction;
}
bool leader_walkabout_contains(XYPair p) {
  return herow[0].sl && SliceCollidePoint(herow[0].sl, p.x, p.y);
}
// The clamp to 0..7 keeps menu_cancelled out of reach. Writing the mode here does not do the rest
// of a cancel.
int32_t& leader_path_field(int field) { return hero_paths[0].word(std::clamp(field, 0, 7)); }
// Hands out the leader's still-tick count, which stop_after_still_ticks is compared with.
int32_t& pathing_state_word() { return still_ticks[0]; }

// ---- What map preparation and the menus ask (gamedata/ and menus/needs_game.h) ----
void update_hero_pathing(int rank) { update_hero_zones(rank); }
void cancel_mouse_walk() { cancel_hero_pathfinding(0, true); }
int32_t leader_walk_speed() { return herow[0].speed; }
