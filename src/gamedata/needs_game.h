// What the game-data library asks of the game flow and the map world
// (src/game): the caterpillar history, the map-entry bookkeeping, the
// random-battle countdown, the queued fade-in, the map screen's slices and
// the party and vehicle state that entering a map fixes up.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "gamedata/maps/tilemap.h"
#include "gamedata/vehicles.h"
#include "gamedata/maps/zonemap.h"

struct TilesetData;

// One entry of the party's position history; entry 0 is the leader.
struct CatEntry {
  int32_t x = 0, y = 0;   // pixels
  int32_t z = 0;          // height above the ground, pixels
  int32_t dir = 0;        // 0 up, 1 right, 2 down, 3 left
};
extern std::array<CatEntry, 61> cats;

// True when the map is entered without leaving the vehicle (a door to the
// same map, a loaded game); map preparation clears it.
extern bool keep_vehicle_on_entry;
// Steps before the next random-battle check.
extern int32_t random_battle_countdown;
// Asks the main loop to fade the screen in after delay_ticks ticks;
// cancelable lets a script's screen fade-out drop the request.
void queue_fade_in(int delay_ticks, bool cancelable);

// A hero's 64 elemental damage multipliers, its own combined with its
// equipment's; hero is a party slot.
void calc_hero_elementals(std::array<float, 64>& elementals, int hero);

// Saves what the program keeps at its end and ends it (a quit asked for
// while the game is opened).
[[noreturn]] void exit_saving_settings(int exit_code);

// Re-evaluates every NPC instance's presence from its definition's tag
// conditions and one-time bit (hidden NPCs get a negative id) and creates
// or deletes their walkabouts to match.
void watch_npc_visibility_tags();

// ---- The current map (filled by the map loaders, gamedata/maps/map_lumps.h) ----
// Its tile layers (layer 0 first), pass map (wall bits), foe map (random-
// battle formation sets), zone map and the tilesets of its 16 layers (owned,
// null when not loaded).
extern std::vector<TileMap> maptiles;
extern TileMap passmap;
extern TileMap foemap;
extern ZoneMap zmap;
extern std::array<TilesetData*, 16> maptilesets;
// The number of the map being shown (also declared for the back ends).
int32_t current_map_number();
// Creates or removes map-layer slices to match the layers of maptiles.
void update_map_layer_slices();
// Wraps or clamps a pixel position to the current map (tile size in pixels).
void crop_map_position(int32_t& x, int32_t& y, int32_t tile_size);

// ---- The game's slice tree, as the map slices see it -------------------------------
struct Slice;
// The well-known slices of the map screen (built when a game opens); a
// member is null while its slice does not exist.
struct SliceTableType {
  Slice* Root = nullptr;
  Slice* MapRoot = nullptr;
  std::array<Slice*, 16> MapLayer{};
  Slice* ObsoleteOverhead = nullptr;
  Slice* MapOverlay = nullptr;
  Slice* Walkabout = nullptr;
  Slice* HeroLayer = nullptr;
  Slice* NPCLayer = nullptr;
  Slice* Backdrop = nullptr;
  Slice* ScriptLayer = nullptr;
  Slice* TextboxLayer = nullptr;
  Slice* StringLayer = nullptr;
  Slice* Reserve = nullptr;
};
extern SliceTableType SliceTable;
// Makes the map-layer slices 0..layers-1, the overhead slice, the map
// overlay and the walkabout, hero and NPC layers under the existing map root.
void create_map_slices(int layers);
// The walkabout container of a party slot 0..40 (null when it has none);
// a reference so that the map slices can move and clear it.
Slice*& hero_walkabout_container(int slot);
// The parent slice of the walkabout of caterpillar rank; null (reported)
// when its layer is missing.
Slice* hero_layer(int rank);

// ---- The map in play, as map preparation changes it ----------------------------
// The current map's number is doors_current_map (gamedata/maps/doors.h).
// The map prepared last, -1 after a reset; and the current map's name.
extern int32_t prevmap;
extern std::string current_map_name;
// The map name shown over the map for `ticks` more ticks.
struct MapNameDisplay {
  std::string text;
  int32_t ticks = 0;
};
extern MapNameDisplay map_name_display;
// The song that played before the last battle (-1 none).
extern int32_t song_before_battle;
// One caterpillar rank (0..3): the party slot it shows (-1 none) and that
// hero's walkabout container, the part of a step still to walk (positive x
// toward the left, positive y upward), the walk frame counter, the speed in
// pixels per tick (0: cannot move) and the sorted zone ids under the hero.
struct HeroWalker {
  int32_t party_slot = -1;
  Slice* sl = nullptr;
  int32_t xgo = 0, ygo = 0;
  int32_t frame = 0;
  int32_t speed = 4;
  std::vector<int32_t> zones;
};
extern std::array<HeroWalker, 4> herow;
// The party's vehicle: riding flag (-1/0), its NPC instance, its elevation
// in pixels and its definition's speed (copies of dat's), then the vehicle
// number (-1 none), its definition, the leader's speed before mounting and
// the phases of mounting and dismounting (booleans -1/0), with the pixel
// position the party walks to while `ahead` is set.
struct VehicleState {
  int32_t active = 0;
  int32_t npc = 0;
  int32_t elevation = 0;
  int32_t speed = 0;
  int32_t id = -1;
  VehicleDef dat;
  int32_t old_speed = 0;
  int32_t mounting = 0;
  int32_t rising = 0;
  int32_t falling = 0;
  int32_t init_dismount = 0;
  int32_t trigger_cleanup = 0;
  int32_t ahead = 0;
  int32_t dismount_x = 0, dismount_y = 0;
};
extern VehicleState vstate;
// The number of heroes in the four active party slots.
int active_party_size();
// The history entry that caterpillar rank reads.
int herocatoffset(int rank);
// Re-spaces the caterpillar history after the leader's speed changed from
// old_speed (-1: unchanged, only fill the gaps).
void interpolatecat(int old_speed);
// Leaves the vehicle when the party rides one.
void force_dismount();
// Per-map refreshes of the pathing and zone state.
void cancel_hero_pathfinding(int rank);
bool hero_pathing_active(int rank);
void update_hero_pathing(int rank);
void update_npc_zones(int npc_index);
void check_pathing_targets();
// The NPC that text boxes speak for; -1 none.
extern int32_t textbox_speaker_npc;
// Starts the scripts a map entry asks for: after a battle the map's (or the
// game's default) after-battle script, else its autorun script.
void map_entry_scripts(bool afterbattle);
