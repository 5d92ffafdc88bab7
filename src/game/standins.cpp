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
#include "game/device_setup.h"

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

// ---- What a door changes (gamedata/needs_game.h) ------------------------------
// Plain state until the map world owns it; no main loop carries out a fade-in.

std::array<CatEntry, 61> cats{};
bool keep_vehicle_on_entry = false;
void queue_fade_in(int, bool) { NOT_YET("queue_fade_in"); }
// No hero carries equipment yet: every element deals normal damage.
void calc_hero_elementals(std::array<float, 64>& elementals, int) {
  NOT_YET("calc_hero_elementals");
  elementals.fill(1.0f);
}

// ---- NPC presence (gamedata/needs_game.h) ----------------------------------------
// No map world shows NPCs yet, so their presence is never re-evaluated.
void watch_npc_visibility_tags() { NOT_YET("watch_npc_visibility_tags"); }

// ---- The current map (gamedata/needs_game.h) -------------------------------------
// Plain state until the map world owns it; no map slices exist to follow it.
std::vector<TileMap> maptiles;
TileMap passmap;
TileMap foemap;
ZoneMap zmap;
std::array<TilesetData*, 16> maptilesets{};
void update_map_layer_slices() { NOT_YET("update_map_layer_slices"); }
void crop_map_position(int32_t&, int32_t&, int32_t) { NOT_YET("crop_map_position"); }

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
int32_t current_map_number() { return 0; }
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

// ---- Opening a game (game/device_setup.h) ------------------------------------------
// Nothing can open a game yet: the chosen game ends the run.
void open_chosen_game() {
  NOT_YET("open_chosen_game");
  debugline("Chosen game " + game_path + " cannot be opened yet");
  exitprogram(false, 0);
}
