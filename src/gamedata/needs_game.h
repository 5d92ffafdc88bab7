// What the game-data library asks of the game flow and the map world
// (src/game) when a door moves the party: the caterpillar history, the
// map-entry bookkeeping, the random-battle countdown and the queued fade-in.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "gamedata/maps/tilemap.h"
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
