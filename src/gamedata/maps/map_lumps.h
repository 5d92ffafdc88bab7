// The lumps that make up a map, and loading the current map's parts from
// them. A map's per-map lumps are named by maplumpname; the general map data
// (".map"), the map names (".mn") and the doors (".dox") hold one record per
// map in one lump of the game.
//
// Each loader fills one part of the current map (gmap, the tile layers, the
// pass map, the foe map, the zone map, the local NPC definitions or the NPC
// instances) and marks that part as freshly loaded for the live reload.
#pragma once
#include <cstdint>
#include <string>

#include "core/xypair.h"

// General-map-data words that loading relies on.
constexpr int kGmapNPCStateWord = 17;    // 0 not saved, 1 saved on leaving, 2 never read back
constexpr int kGmapTileStateWord = 18;   // the same for tile layers, pass map and zones
constexpr int kGmapWalkaboutLayerWord = 31;

// Word `index` of the current map's general data; 0 past its end (a map
// lump may be short) and for a negative index.
int32_t gmap_at(int index);

// The map's name from the ".mn" lump, or "" when its record cannot be read.
std::string getmaptitle(int map);
// Words 20 and 21 of any map's general data: the offset in tiles by which
// NPC positions read from saved games are moved.
XYPair load_map_gmap(int map);

// The lump loaders of the current map's parts.
void loadmap_gmap(int map);
void loadmap_tilemap(int map);
void loadmap_passmap(int map);
void loadmap_foemap(int map);
void loadmap_zonemap(int map);
void loadmap_npcd(int map);
void loadmap_npcl(int map);
// What follows a new gmap: a walkabout layer of 0 is read as 2, then the map
// slices and the layers' tilesets follow gmap.
void gmap_loaded();
// The parts named by the flag bits (map_state.h), from the lumps, in the order
// gmap, NPC instances, NPC definitions, tile layers, pass map, zone map.
void loadmap_from_lumps(int map, int flags);
