// The riding state machine, the vehicle buttons and the terrain test.
#include "game/vehicles.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "backends/input_settings.h"
#include "backends/keyqueries.h"
#include "backends/map_mouse.h"
#include "backends/sfx.h"
#include "core/debuglog.h"
#include "core/needs_game.h"
#include "core/needs_backends.h"
#include "core/needs_gamedata.h"
#include "core/random.h"
#include "core/tags.h"
#include "game/caterpillar.h"
#include "game/game_flow.h"
#include "game/game_state.h"
#include "game/needs_menus.h"
#include "game/needs_script.h"
#include "game/walkabouts.h"
#include "game/world_map.h"
#include "game/world_seams.h"
#include "game/world_walls.h"
#include "gamedata/maps/doors.h"
#include "gamedata/maps/map_lumps.h"
#include "gamedata/maps/npc_defs.h"
#include "gamedata/maps/npc_instances.h"
#include "gamedata/needs_game.h"
#include "slices/slice.h"
#include "slices/slice_lookup_codes.h"
#include "slices/slice_search.h"

namespace {

// Carries the party onto an NPC vehicle, along on it and off again, one tick at a time. The whole
// ride lives in the shared vstate: mounting sets a phase flag there, and update_vehicle works such
// flags off through gathering, rising, falling, the terrain test and the cleanup. The dismount
// button only raises a flag for that same update, while dismount_vehicle_now skips the phases.
// Both ways out read the vehicle record in vstate.dat, so they clear the state only after their
// last use of it.
constexpr int kGmapNoMenu = 379;
constexpr int kGenMenuSound = 173;
constexpr int kSuspendDoors = 10;
constexpr int kFlagStepOnNPCs = 2, kFlagDoors = 3, kFlagAhead = 6, kFlagOntoAhead = 7;

NPCInst* vehicle_npc() {
  if (vstate.npc < 0 || vstate.npc >= kMaxNPCInstances) return nullptr;
  return &npc[size_t(vstate.npc)];
}

int32_t riding_speed() { return vstate.dat.speed == 3 ? 10 : vstate.dat.speed; }

// A positive number opens that text box, a negative one runs the script of the opposite number and
// 0 does nothing: 12 opens box 12, -5 runs script 5.
void vehicle_action(int32_t action, const char* trigger_name) {
  if (action > 0) {
    loadshowtextbox(action);
  } else if (action < 0) {
    trigger_script(-action, 0, true, trigger_name, "", mainFibreGroup, 0);
  }
}

void set_riding_tag(bool on) {
  if (vstate.dat.riding_tag != 0) set_tag(vstate.dat.riding_tag, on ? 1 : 0);
}

// Both directions pass the distance from one above full height. With elevation 20 a rise goes 0,
// 4, 8, 12, 16, 18, 19, 20; it cannot overshoot, since for d of 2 or more the step is at most d -
// 1.
int32_t rise_step(int32_t d) { return d >= 8 ? 4 : (d >= 4 ? d / 2 : 1); }

void start_leader_step_ahead() { start_rank_step(0); }

void delete_walkabout_shadow(Slice* container) {
  if (!container) {
    debug("delete_walkabout_shadow: null walkabout container");
    return;
  }
  Slice* shadow = LookupSlice(SL_SHADOW, container);
  if (!shadow) {
    debug("delete_walkabout_shadow: no shadow to delete");
    return;
  }
  DeleteSlice(&shadow, 0);
}

void finish_dismount() {
  vehicle_action(vstate.dat.on_dismount, "vehicle dismount");
  set_riding_tag(false);
  if (vstate.dat.flags[kFlagAhead] && !vstate.dat.flags[kFlagOntoAhead]) start_leader_step_ahead();
  change_hero_speed(0, vstate.old_speed);
  if (NPCInst* n = vehicle_npc()) {
    n->xgo = n->ygo = 0;
    n->z = 0;
    delete_walkabout_shadow(n->slice);
  }
  // Wipes dat, npc and old_speed, which the lines above still need.
  clear_vehicle_state();
  reset_cats();
  random_battle_countdown = random_vary_percent(100, 60);
}

void dismount_test() {
  vstate.init_dismount = 0;
  int32_t tx = herotile(0).x, ty = herotile(0).y;
  // With both flags set the tile ahead is judged, otherwise the leader's own.
  if (vstate.dat.flags[kFlagAhead] && vstate.dat.flags[kFlagOntoAhead]) {
    move_xy_by_direction(tx, ty, herodir(0), 1);
    if (map_wraps()) {
      // A remainder keeps its sign, so the width is added back: on a map 30 tiles wide, -1 becomes
      // 29.
      tx = ((tx % mapsizetiles.x) + mapsizetiles.x) % std::max(mapsizetiles.x, 1);
      ty = ((ty % mapsizetiles.y) + mapsizetiles.y) % std::max(mapsizetiles.y, 1);
    } else {
      tx = std::clamp(tx, 0, std::max(mapsizetiles.x - 1, 0));
      ty = std::clamp(ty, 0, std::max(mapsizetiles.y - 1, 0));
    }
  }
  if (!vehicle_tile_test(vstate.dat.dismount_to, pass_byte(tx, ty, 0), true)) {
    // A refused vehicle with elevation has already come down, so it climbs again; one without
    // simply stays ridden.
    if (vstate.dat.elevation > 0) vstate.rising = -1;
    return;
  }
  reset_cats();
  if (vstate.dat.flags[kFlagAhead]) {
    // The state must outlive this call: update_vehicle first walks the party to this pixel
    // position, then raises trigger_cleanup.
    vstate.ahead = -1;
    vstate.dismount_x = tx * kTileSize;
    vstate.dismount_y = ty * kTileSize;
  } else {
    finish_dismount();
  }
}

bool menu_input() {
  if (world_suspended(13)) return false;
  return menu_key_or_right_click();
}

}  // namespace

// A byte with only bit A set passes terrains 1, 4, 6 and 8 and fails 2, 3, 5 and 7.
bool vehicle_tile_test(int32_t terrain, int byte, bool def) {
  const bool a = byte & kPassVehicleA, b = byte & kPassVehicleB;
  switch (terrain) {
    case 1: return a;
    case 2: return b;
    case 3: return a && b;
    case 4: return a || b;
    case 5: return !a;
    case 6: return !b;
    case 7: return !a && !b;
    case 8: return true;
    default: return def;
  }
}

void clear_vehicle_state() {
  vstate = VehicleState{};
  // Vehicle numbers start at 0, so "no vehicle" needs a value below that.
  vstate.id = -1;
}

bool vehicle_busy() {
  return vstate.mounting || vstate.rising || vstate.falling || vstate.init_dismount || vstate.ahead ||
         vstate.trigger_cleanup;
}

void mount_vehicle(int32_t v, int npc_index, bool force) {
  clear_vehicle_state();
  vstate.id = v;
  load_vehicle_data(game_lump_prefix + ".veh", vstate.dat, v);
  vstate.elevation = vstate.dat.elevation;
  vstate.speed = vstate.dat.speed;
  if (!force) {
    const XYPair t = herotile(0);
    // A refusal leaves id and the loaded record in vstate, but active stays cleared, and active is
    // what the riding code checks.
    if (!vehicle_tile_test(vstate.dat.mount_from, pass_byte(t.x, t.y, 0), true)) return;
  }
  vstate.active = -1;
  vstate.npc = npc_index;
  // Saved before the mounting speed of 10 replaces it; dismounting restores it.
  vstate.old_speed = herow[0].speed;
  change_hero_speed(0, 10);
  vstate.mounting = -1;
  set_riding_tag(true);
  if (NPCInst* n = vehicle_npc()) create_walkabout_shadow(n->slice);
}

void mount_npc_vehicle(int index) {
  if (index < 0 || index >= kMaxNPCInstances) return;
  const NPCInst& n = npc[size_t(index)];
  if (n.id <= 0) return;
  const int32_t word = npc_def_of(n)->words[npcd_vehicle];
  if (word <= 0) return;
  // The old ride must end first: mount_vehicle clears vstate, and with it the saved speed and the
  // riding tag to switch off.
  if (vstate.active) dismount_vehicle_now();
  mount_vehicle(word - 1, index, true);
}

bool gather_party_at(int32_t x, int32_t y) {
  bool all = true;
  const int ranks = std::min(active_party_size(), 4);
  for (int r = 0; r < ranks; ++r) {
    HeroWalker& w = herow[size_t(r)];
    const int32_t s = std::max(w.speed, 4);
    int32_t& hx = herox(r);
    int32_t& hy = heroy(r);
    // Within one step of the target a hero snaps onto it, as whole steps could otherwise keep
    // jumping past. An empty party counts as arrived.
    if (std::abs(hx - x) < s) {
      hx = x;
      w.xgo = w.ygo = 0;
    }
    if (std::abs(hy - y) < s) {
      hy = y;
      w.xgo = w.ygo = 0;
    }
    if (hx == x && hy == y) continue;
    all = false;
    if (hx != x && w.xgo == 0) w.xgo = hx > x ? 20 : -20;
    if (hy != y && w.ygo == 0) w.ygo = hy > y ? 20 : -20;
    if (map_wraps()) {
      const int32_t mw = mapsizetiles.x * kTileSize, mh = mapsizetiles.y * kTileSize;
      // Past half the map the way over the seam is shorter. On a map 600 pixels wide, a hero at
      // 580 heading for 20 is first given 20, then -20.
      if (w.xgo != 0 && std::abs(hx - x) > mw / 2) w.xgo = -w.xgo;
      if (w.ygo != 0 && std::abs(hy - y) > mh / 2) w.ygo = -w.ygo;
    }
  }
  if (!all) return false;
  vehicle_action(vstate.dat.on_mount, "vehicle on-mount");
  change_hero_speed(0, riding_speed());
  for (HeroWalker& w : herow) w.xgo = w.ygo = 0;
  return true;
}

void request_dismount() {
  herow[0].xgo = herow[0].ygo = 0;
  if (vstate.dat.elevation > 0)
    vstate.falling = -1;
  else
    vstate.init_dismount = -1;
}

void update_vehicle() {
  NPCInst* n = vehicle_npc();
  // The NPC must have finished its own step, or the party would chase a moving target.
  if (vstate.mounting && n && n->xgo == 0 && n->ygo == 0 && gather_party_at(n->x, n->y)) {
    vstate.mounting = 0;
    if (vstate.dat.elevation > 0) vstate.rising = -1;
  }
  if (vstate.rising) {
    bool done = true;
    for (int r = 0; r < 4; ++r) {
      int32_t& z = heroz(r);
      if (z < vstate.dat.elevation) z += rise_step(vstate.dat.elevation + 1 - z);
      if (z < vstate.dat.elevation) done = false;
    }
    if (done) vstate.rising = 0;
  }
  bool test_now = vstate.init_dismount != 0;
  if (vstate.falling) {
    bool done = true;
    for (int r = 0; r < 4; ++r) {
      int32_t& z = heroz(r);
      // The same easing starts slowly here: from 20 it goes 19, 18, 17, 15, 12, 8, 4, 0. Other
      // elevations can end below 0, hence the reset once all are down.
      if (z > 0) z -= rise_step(vstate.dat.elevation + 1 - z);
      if (z > 0) done = false;
    }
    if (done) {
      for (int r = 0; r < 4; ++r) heroz(r) = 0;
      vstate.falling = 0;
      test_now = true;
    }
  }
  if (test_now) dismount_test();
  // dismount_test may have finished the dismount and cleared vstate.
  if (!vstate.active) return;
  // Tested before the gathering below raises it, so the cleanup runs on the next update and
  // vehicle_busy stays true until then.
  if (vstate.trigger_cleanup) {
    finish_dismount();
    return;
  }
  if (vstate.ahead && gather_party_at(vstate.dismount_x, vstate.dismount_y)) {
    vstate.ahead = 0;
    vstate.trigger_cleanup = -1;
  }
  // The vehicle copies the leader's height, so both rise and sink together.
  if (vstate.active && (n = vehicle_npc())) n->z = heroz(0);
}

void vehicle_button_action(int32_t v) {
  if (v == -2) return;
  if (v == -1) {
    if (gmap_at(kGmapNoMenu) >= 1 || open_menu_prevents_main_menu()) return;
    add_open_menu(0, false);
    if (gen[kGenMenuSound] != 0) {
      // The setting holds the sound number plus one, 0 meaning none.
      stopsfx(gen[kGenMenuSound] - 1);
      play_sfx_by_id(gen[kGenMenuSound] - 1, 0, 1.0f);
    }
  } else if (v == 0) {
    request_dismount();
  } else {
    trigger_script(v, 0, true, "vehicle button", "", mainFibreGroup, 0);
  }
}

void vehicle_keys() {
  if (!vstate.active || player_is_busy()) return;
  // Buttons wait until the leader has finished the current step.
  if (herow[0].xgo != 0 || herow[0].ygo != 0) return;
  if (use_key_or_leader_click()) vehicle_button_action(vstate.dat.use_button);
  if (menu_input()) vehicle_button_action(vstate.dat.menu_button);
}

void dismount_vehicle_now() {
  if (vstate.dat.flags[kFlagAhead] && !vstate.dat.flags[kFlagOntoAhead]) start_leader_step_ahead();
  vehicle_action(vstate.dat.on_dismount, "vehicle dismount");
  set_riding_tag(false);
  change_hero_speed(0, vstate.old_speed);
  clear_vehicle_state();
  reset_cats();
  random_battle_countdown = random_vary_percent(100, 60);
}

void force_dismount() {
  if (vstate.active) dismount_vehicle_now();
}

void use_door_at_leader() {
  if (world_suspended(kSuspendDoors)) return;
  if (vstate.active && !vstate.dat.flags[kFlagDoors]) return;
  const int32_t tx = cats[0].x / kTileSize, ty = cats[0].y / kTileSize;
  // Should two doors share a tile, the lower index wins.
  for (int d = 0; d < kDoorsPerMap; ++d) {
    const Door& door = current_map_doors[size_t(d)];
    if (door.exists && door.x == tx && door.y == ty) {
      usedoor(d, true);
      return;
    }
  }
}

// Unlike mount_npc_vehicle, this leaves force off, so the leader's tile must pass the vehicle's
// mounting terrain.
void mount_vehicle_of_npc(int index) {
  if (index < 0 || index >= kMaxNPCInstances) return;
  const int32_t word = npc_def_of(npc[size_t(index)])->words[npcd_vehicle];
  if (word > 0) mount_vehicle(word - 1, index, false);
}
