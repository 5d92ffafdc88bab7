// Loading the current map's parts from the game's lumps.
#include "gamedata/maps/map_lumps.h"

#include <algorithm>
#include <vector>

#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "gamedata/maps/map_slices.h"
#include "gamedata/maps/maplumpname.h"
#include "gamedata/maps/npc_defs.h"
#include "gamedata/maps/npc_graphics.h"
#include "gamedata/maps/npc_instances.h"
#include "gamedata/maps/tilesets.h"
#include "gamedata/needs_debug.h"
#include "gamedata/needs_game.h"
#include "gamedata/record_sizes.h"
#include "storage/folders.h"
#include "storage/records.h"

std::vector<int32_t> gmap;
XYPair mapsizetiles;

// Usable before any map is loaded, when gmap is still empty: every index then gives 0.
int32_t gmap_at(int index) {
  return index >= 0 && static_cast<size_t>(index) < gmap.size() ? gmap[index] : 0;
}

namespace {

constexpr int kGmapKind = 4;      // the record-size kind of the general map data
constexpr int kMapTitleWords = 40;
constexpr int kMapTitleMaxChars = 39;
constexpr int32_t kTilePixels = 20;

void mark_loaded(LumpReloadPart& part, int64_t hash) {
  part.dirty = false;
  part.changed = false;
  part.hash = hash;
}

// The size gmap always has: every element a stored record can fill, and at
// least one record of the current format.
size_t gmap_length() { return static_cast<size_t>(std::max(dimbinsize(kGmapKind) + 1, 1)); }

// Record `map` of the ".map" lump into words (resized and zeroed first). A
// negative map has no record: without this check the record reader would
// take the file's current position.
void read_gmap_record(std::vector<int32_t>& words, int map) {
  words.assign(gmap_length(), 0);
  if (map < 0) return;
  // The record size is in bytes, so it is halved to words. The clamp keeps a bad size from going
  // negative or past the buffer.
  const int n = std::clamp(getbinsize(kGmapKind) / 2, 0, static_cast<int>(words.size()));
  loadrecord(words, game_lump_prefix + ".map", n, map);
}

}  // namespace

std::string getmaptitle(int map) {
  if (map < 0) return "";
  std::vector<int32_t> words(kMapTitleWords, 0);
  if (!loadrecord(words, game_lump_prefix + ".mn", kMapTitleWords, map)) return "";
  // Two characters share a word, low byte first. Byte 0 is the length, so a title of "Town" has 4
  // in the low half of word 0 and the T in its high half.
  auto byte_at = [&](int i) { return static_cast<uint8_t>((words[i / 2] >> (i % 2 * 8)) & 0xFF); };
  // The length byte is not taken on trust: 200 is cut to 39, which stays well inside the 80 bytes
  // read.
  const int length = std::min<int>(byte_at(0), kMapTitleMaxChars);
  std::string title;
  for (int i = 1; i <= length; ++i) title += static_cast<char>(byte_at(i));
  return title;
}

// Reads into a buffer of its own, so asking about another map leaves the current gmap alone.
XYPair load_map_gmap(int map) {
  std::vector<int32_t> words;
  read_gmap_record(words, map);
  // gmap_length guarantees no more than one word, so words 20 and 21 need their own size checks.
  return XYPair{words.size() > 20 ? words[20] : 0, words.size() > 21 ? words[21] : 0};
}

void gmap_loaded() {
  if (gmap.size() <= kGmapWalkaboutLayerWord) gmap.resize(gmap_length(), 0);
  if (gmap[kGmapWalkaboutLayerWord] == 0) gmap[kGmapWalkaboutLayerWord] = 2;
  refresh_map_slice();
  loadmaptilesets(maptilesets, gmap, true);
  refresh_map_slice_tilesets();
}

void loadmap_gmap(int map) {
  // The stored hash is passed back unchanged, so only the two flags are cleared. The general data
  // of all maps shares one lump, unlike the per-map lumps hashed below.
  mark_loaded(lump_reloading.gmap, lump_reloading.gmap.hash);
  read_gmap_record(gmap, map);
  gmap_loaded();
}

void loadmap_tilemap(int map) {
  const std::string filename = maplumpname(map, "t");
  // The hash is taken before the tiles are read, so a file rewritten in between leaves the older
  // hash on record.
  mark_loaded(lump_reloading.maptiles, file_hash_of(filename));
  LoadTilemaps(maptiles, filename);
  // The first layer gives the size of the map, and loadmap_zonemap relies on it for a blank zone
  // map. With no layers the size is 0 by 0.
  mapsizetiles = maptiles.empty() ? XYPair{0, 0} : XYPair{maptiles[0].wide, maptiles[0].high};
  update_map_layer_slices();
  // The new map may be smaller than the last, so the position of cats[0] is fitted to the size
  // just set.
  crop_map_position(cats[0].x, cats[0].y, kTilePixels);
}

void loadmap_passmap(int map) {
  const std::string filename = maplumpname(map, "p");
  mark_loaded(lump_reloading.passmap, file_hash_of(filename));
  LoadTilemap(passmap, filename);
}

void loadmap_foemap(int map) {
  const std::string filename = maplumpname(map, "e");
  mark_loaded(lump_reloading.foemap, file_hash_of(filename));
  LoadTilemap(foemap, filename);
}

void loadmap_zonemap(int map) {
  const std::string filename = maplumpname(map, "z");
  // The zone lump is optional. Without it a blank zone map is made from mapsizetiles, so the tile
  // layers must be loaded first or the blank gets the previous map's size. The hash 0 records that
  // no file was read.
  if (isfile(filename)) {
    mark_loaded(lump_reloading.zonemap, file_hash_of(filename));
    LoadZoneMap(zmap, filename);
  } else {
    mark_loaded(lump_reloading.zonemap, 0);
    clean_zonemap(zmap, mapsizetiles.w, mapsizetiles.h);
  }
}

void loadmap_npcd(int map) {
  const std::string filename = maplumpname(map, "n");
  mark_loaded(lump_reloading.npcd, file_hash_of(filename));
  loadnpcd(filename, npcs[0], true);
  // loadmap_npcl makes the same call, so the watched tags are renewed whichever of the two parts
  // is loaded alone.
  watch_npc_visibility_tags();
  reset_npc_graphics();
}

void loadmap_npcl(int map) {
  const std::string filename = maplumpname(map, "l");
  // Only changed and hash are set here; dirty keeps its value, which mark_loaded would have
  // cleared.
  lump_reloading.npcl.changed = false;
  lump_reloading.npcl.hash = file_hash_of(filename);
  loadnpcl(filename, npc);
  watch_npc_visibility_tags();
}

// Flags add up: 9 loads gmap and the tile layers. The foe map has no bit here, so a caller that
// needs it must call loadmap_foemap itself. Tile layers come before the zone map because a blank
// zone map takes its size from them; 32 without 8 uses the size already set.
void loadmap_from_lumps(int map, int flags) {
  if (flags & 1) loadmap_gmap(map);
  if (flags & 2) loadmap_npcl(map);
  if (flags & 4) loadmap_npcd(map);
  if (flags & 8) loadmap_tilemap(map);
  if (flags & 16) loadmap_passmap(map);
  if (flags & 32) loadmap_zonemap(map);
}
