// Making the current map the live map.
#include "gamedata/maps/map_preparation.h"

#include <algorithm>
#include <string>

#include "backends/needs_game.h"
#include "core/bitarray.h"
#include "core/needs_debug.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/needs_script.h"
#include "core/textcodes.h"
#include "gamedata/maps/doors.h"
#include "gamedata/maps/map_lumps.h"
#include "gamedata/maps/map_slices.h"
#include "gamedata/maps/map_state.h"
#include "gamedata/maps/npc_instances.h"
#include "gamedata/needs_debug.h"
#include "gamedata/needs_game.h"

namespace {

// Makes the map numbered doors_current_map the live one: the state of the map being left is
// written out, then gmap, tiles, NPCs and doors are replaced in memory, and party, vehicle and
// camera are adjusted. The order of steps in prepare_map matters because gmap is shared: until it
// is reloaded it describes the old map, afterwards the new one. After a battle the NPCs and slices
// stay, while gmap, tiles and doors are still read again.
constexpr int kLoadingCategory = 8;
constexpr int kSuspendWord = 44;
constexpr int kSuspendAmbientMusic = 9;
constexpr int kCameraModeWord = 45;
constexpr int kCameraArgWord = 46;
constexpr int kOptionCaterpillarShown = 1;
constexpr int kGmapMusic = 1;
constexpr int kGmapNameTicks = 4;

void queue_music(int32_t song) {
  queued_music_change.countdown = 2;
  queued_music_change.song = song;
}

// The gmap words tested are the old map's, so this must run before gmap is reloaded. Only a word
// of exactly 1 writes files; prepare_map looks for state files for words up to 1 and goes straight
// to the lumps above that.
void save_left_map(int map) {
  if (gmap_at(kGmapNPCStateWord) == 1) {
    savemapstate_npcd(map, "map");
    save_npc_instances_tmp(map, "map");
  }
  if (gmap_at(kGmapTileStateWord) == 1) {
    savemapstate_tilemap(map, "map");
    savemapstate_passmap(map, "map");
    savemapstate_zonemap(map, "map");
  }
}

// Runs after prepare_map has zeroed the followers' z and reset the leader's speed, since it
// overrides both. A vehicle speed of 3 becomes a walking speed of 10.
void fix_up_vehicle_on_entry() {
  if (!vstate.active || !keep_vehicle_on_entry) return;
  for (int rank = 0; rank < 4; ++rank) cats[herocatoffset(rank)].z = vstate.elevation;
  if (vstate.npc >= 0 && vstate.npc < kMaxNPCInstances) npc[vstate.npc].z = vstate.elevation;
  const int32_t old_speed = herow[0].speed;
  herow[0].speed = vstate.speed == 3 ? 10 : vstate.speed;
  if (herow[0].speed != old_speed) interpolatecat(old_speed);
}

}  // namespace

void prepare_map(int afterbattle, int afterload) {
  const int previous_category = frame_timer.switch_to(kLoadingCategory);
  const int map = doors_current_map;
  script_log_out_if_enabled("\nLoading map " + std::to_string(map) +
                            (afterbattle ? " (reloading after a battle)" : ""));

  // The words read here are still those of the map being left.
  if (prevmap >= 0) save_left_map(prevmap);
  if (editor_test_play()) make_map_backups();
  prevmap = map;

  loadmapstate_gmap(map, "map", false);

  if (!readbit(gen, kSuspendWord, kSuspendAmbientMusic)) {
    // The word is a song number plus one: 5 queues song 4 and 0 queues -1. A word of -1 queues
    // nothing unless afterbattle is exactly -1, when the song from before the battle returns.
    const int32_t music = gmap_at(kGmapMusic);
    if (music >= 0)
      queue_music(music - 1);
    else if (music == -1 && afterbattle == -1)
      queue_music(song_before_battle);
  }

  current_map_name = getmaptitle(map);

  // Tile map first: the pass map and zone map check their size against it.
  if (gmap_at(kGmapTileStateWord) <= 1) {
    loadmapstate_tilemap(map, "map", false);
    loadmapstate_passmap(map, "map", false);
    loadmapstate_zonemap(map, "map", false);
  } else {
    loadmap_tilemap(map);
    loadmap_passmap(map);
    loadmap_zonemap(map);
  }
  loadmap_foemap(map);

  if (!afterbattle) {
    if (hero_pathing_active(0)) cancel_hero_pathfinding(0);
    // This deletes the old NPCs' slices through npc, so it has to come before the new instances
    // are loaded into that array.
    rebuild_map_slices();
    std::string shown = current_map_name;
    embedtext(shown);
    map_name_display.text = shown;
    map_name_display.ticks = gmap_at(kGmapNameTicks);
    if (gmap_at(kGmapNPCStateWord) <= 1) {
      loadmapstate_npcd(map, "map", false);
      loadmapstate_npcl(map, "map", false);
    } else {
      loadmap_npcd(map);
      loadmap_npcl(map);
    }
  } else if (get_general_reld_bool("/mouse/move_hero/cancel_on_battle", true) &&
             hero_pathing_active(0)) {
    cancel_hero_pathfinding(0);
  }

  DeserializeDoors(game_lump_prefix + ".dox", current_map_doors, map);

  if (!afterbattle && !keep_vehicle_on_entry) force_dismount();
  if (!afterbattle && afterload == 0) {
    for (size_t i = 1; i < cats.size(); ++i) {
      cats[i].x = cats[0].x;
      cats[i].y = cats[0].y;
      cats[i].dir = cats[0].dir;
      cats[i].z = 0;
    }
  }
  if (afterload == -1) {
    herow[0].xgo = 0;
    herow[0].ygo = 0;
    herow[0].speed = 4;
  }
  fix_up_vehicle_on_entry();

  // No text box speaks for an NPC of the new map.
  textbox_speaker_npc = -1;

  // The map's autorun and after-battle scripts are started by the game
  // flow, which owns the script queue (map_entry_scripts).
  if (!afterbattle) {
    // Mode 4 is kept only while its slice handle still resolves; mode 1 is dropped on every such
    // entry.
    const int32_t mode = gen[kCameraModeWord];
    if (mode == 1 || (mode == 4 && !get_handle_slice_quick(gen[kCameraArgWord], 0))) {
      gen[kCameraModeWord] = 0;
      gen[kCameraArgWord] = 0;
    }
  }
  map_entry_scripts(afterbattle != 0);

  // Cleared only now, as the dismount check and the vehicle fix-up above both read it.
  keep_vehicle_on_entry = false;

  const int pathing_ranks = preference_bit(kOptionCaterpillarShown) ? active_party_size() : 1;
  for (int rank = 0; rank < pathing_ranks; ++rank) update_hero_pathing(rank);
  for (int i = 0; i < kMaxNPCInstances; ++i)
    if (npc[i].id > 0) update_npc_zones(i);
  check_pathing_targets();

  frame_timer.switch_to(previous_category);
}

void prepare_map_no_battle(bool, bool afterload) { prepare_map(0, afterload ? -1 : 0); }
