// Map-state files: parts of a map kept in the temporary folder while a game
// runs, so that tile changes and NPCs survive until the map is entered
// again. A file is mapstatetempname(number, prefix) + the part's suffix; the
// prefix is "map" (the state kept per map number) or "state" (the numbered
// states 0-31 that scripts save and load).
#pragma once
#include <string>

#include "gamedata/maps/npc_defs.h"

// The parts, as flag bits, with the suffixes of their files.
enum MapStatePart : int {
  mapstate_gmap = 1,       // "_map.tmp": every gmap element as a 32-bit little-endian integer
  mapstate_npcl = 2,       // "_l.reld.tmp": the NPC instance document
  mapstate_npcd = 4,       // "_n.tmp": the local NPC definitions, as the "n" lump
  mapstate_tiles = 8,      // "_t.tmp": every tile layer, as the "t" lump
  mapstate_passmap = 16,   // "_p.tmp": the pass map, as the "p" lump
  mapstate_zonemap = 32,   // "_z.tmp": the zone map document
};

// tmpdir + prefix + the decimal number, without suffix.
std::string mapstatetempname(int map, const std::string& prefix);

// The state loaders: the part from its map-state file, or, when the file is
// missing, from the lumps of the map unless dontfallback. A saved tile map or
// pass map whose size differs from the current map's lump is not used; a
// saved zone map of another size is replaced. Either is reported.
void loadmapstate_gmap(int map, const std::string& prefix, bool dontfallback = false);
void loadmapstate_npcl(int map, const std::string& prefix, bool dontfallback = false);
void loadmapstate_npcd(int map, const std::string& prefix, bool dontfallback = false);
void loadmapstate_tilemap(int map, const std::string& prefix, bool dontfallback = false);
void loadmapstate_passmap(int map, const std::string& prefix, bool dontfallback = false);
void loadmapstate_zonemap(int map, const std::string& prefix, bool dontfallback = false);
// The parts named by flags, in bit order 1, 2, 4, 8, 16, 32.
void loadmapstate(int map, int flags, const std::string& prefix, bool dontfallback = false);

// The writers, always from the current map's data in memory. A file that
// cannot be opened is simply not written.
void savemapstate_gmap(int map, const std::string& prefix);
void savemapstate_npcd(int map, const std::string& prefix);
void savemapstate_tilemap(int map, const std::string& prefix);
void savemapstate_passmap(int map, const std::string& prefix);
void savemapstate_zonemap(int map, const std::string& prefix);
// The parts named by flags, in bit order; the NPC instances through
// save_npc_instances_tmp.
void savemapstate(int map, int flags, const std::string& prefix);

// savenpcd, which writes a definition pool as a definition file, is in
// gamedata/old_record_writers.h.
