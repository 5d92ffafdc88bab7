// Stand-ins for the game flow and the map world, until they exist. No game
// is in progress: the party is empty, no master palette is loaded and the
// folders of a game are empty.
#include <atomic>
#include <string>
#include <vector>

#include "core/debuglog.h"
#include "core/standin.h"
#include "core/needs_game.h"
#include "backends/needs_game.h"
#include "gamedata/needs_game.h"
#include "menus/needs_game.h"
#include "gamedata/maps/map_slices.h"
#include "game/map_screen.h"
#include "game/device_setup.h"
#include "game/world_seams.h"

int vpage = 0;
int dpage = 1;
int32_t camera_x = 0;
int32_t camera_y = 0;
std::string game_lump_prefix;
int32_t current_master_palette = -1;
std::vector<int32_t> tag_bits(1001, 0);
std::vector<int32_t> onetime_bits(1001, 0);
// No map queues its music yet.
QueuedMusicChange queued_music_change;

std::string game_short_name() { return ""; }


void report_leaked_global_nodes() { NOT_YET("report_leaked_global_nodes"); }

// ---- Map-world data that slice contexts describe (core/needs_game.h) ---------
// No map is loaded and the party is empty.

int npc_instance_id(int) { return 0; }

// ---- The current map (gamedata/needs_game.h) -------------------------------------
// Plain state until the map world owns it.
std::vector<TileMap> maptiles;
TileMap passmap;
TileMap foemap;
ZoneMap zmap;
std::array<TilesetData*, 16> maptilesets{};

// ---- Map entry (gamedata/needs_game.h) ------------------------------------------------
// No vehicles, pathing, zones or map scripts run yet.
void force_dismount() { NOT_YET("force_dismount"); }
bool hero_pathing_active(int) { return false; }
void cancel_hero_pathfinding(int) { NOT_YET("cancel_hero_pathfinding"); }
void update_hero_pathing(int) { NOT_YET("update_hero_pathing"); }
void update_npc_zones(int) { NOT_YET("update_npc_zones"); }
void check_pathing_targets() { NOT_YET("check_pathing_targets"); }


// ---- The map world of the mouse controls: no map is loaded --------------------------

XYPair heropos(int) {
  NOT_YET("heropos");
  return {0, 0};
}
int32_t map_top_offset() { return 0; }
int npc_at_pixel(XYPair) {
  NOT_YET("npc_at_pixel");
  return -1;
}
bool check_npc_reachable(int, int) {
  NOT_YET("check_npc_reachable");
  return false;
}
void use_npc(int, int) { NOT_YET("use_npc"); }
void set_hero_facing(int, int) { NOT_YET("set_hero_facing"); }
bool leader_walkabout_contains(XYPair) { return false; }
int32_t textbox_choices_flag() {
  NOT_YET("textbox_choices_flag");
  return 0;
}
bool textbox_choice_box_accepts(XYPair) { return true; }
int32_t& leader_path_field(int field) {
  NOT_YET("leader_path_field");
  static int32_t fields[8] = {};
  return fields[field >= 0 && field < 8 ? field : 0];
}
int32_t& pathing_state_word() {
  static int32_t word = 0;
  return word;
}

// ---- What the menus and text boxes ask of the game (menus/needs_game.h) ----------------
// The party changes, items and tags of text boxes are not built yet.
void cancel_mouse_walk() {}
void restore_sayer_direction(int32_t) { NOT_YET("restore_sayer_direction"); }
void after_battle_map_refresh() { NOT_YET("after_battle_map_refresh"); }
int32_t leader_walk_speed() { return 4; }
// Nothing forbids leaving yet.
bool exit_allowed() { return true; }
// ---- Movement, pathing and vehicles for the script commands (game/world_seams.h) ----
// Nothing moves yet: no wall stops a step, no path is followed or found.
bool check_wall(int32_t, int32_t, int32_t&, int32_t&, bool, bool) {
  NOT_YET("check_wall");
  return false;
}
int32_t move_box_with_walls(int32_t x, int32_t y, XYPair& out, int32_t, int32_t, int32_t dx, int32_t dy,
                            bool, bool) {
  NOT_YET("move_box_with_walls");
  out = XYPair{int32_t(uint32_t(x) + uint32_t(dx)), int32_t(uint32_t(y) + uint32_t(dy))};
  return 0;
}
bool hero_is_pathing(int) { return false; }
int hero_pathing_target_npc(int) { return -1; }
void path_hero_to_tile(int, XYPair, int32_t) { NOT_YET("path_hero_to_tile"); }
void path_hero_to_npc(int, int, int32_t, int32_t) { NOT_YET("path_hero_to_npc"); }
void mount_npc_vehicle(int) { NOT_YET("mount_npc_vehicle"); }
void request_dismount() { NOT_YET("request_dismount"); }
bool astar_path_to_extra(TypedArray*, int, XYPair, XYPair, int32_t, bool, bool) {
  NOT_YET("AStarPathfinder");
  return false;
}
int32_t zones_changed_request = 0;
