// Reading and writing the current map's map-state files.
#include "gamedata/maps/map_state.h"

#include "gamedata/old_record_writers.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/debuglog.h"
#include "core/needs_gamedata.h"
#include "core/needs_script.h"
#include "gamedata/maps/map_lumps.h"
#include "gamedata/maps/maplumpname.h"
#include "gamedata/maps/npc_graphics.h"
#include "gamedata/maps/npc_instances.h"
#include "gamedata/maps/tilemap.h"
#include "gamedata/maps/zonemap.h"
#include "gamedata/needs_debug.h"
#include "gamedata/needs_game.h"
#include "gamedata/record_sizes.h"
#include "storage/filelayer.h"
#include "storage/folders.h"

namespace {

// Stores parts of the current map in temporary files and reads them back, one load and save
// function per part, with loadmapstate and savemapstate running several by flag bits. A load looks
// for the state file first and falls back to the map's lump unless told not to. Tile layers and
// pass map are checked for size before they are read in, the zone map afterwards. Loading replaces
// shared globals such as gmap and maptiles, and tiles should come before zones, which are checked
// against the size the tiles set.
constexpr int kNPCDefKind = 9;   // the record-size kind of NPC definitions
constexpr int32_t kTilePixels = 20;

// Called just before a state file replaces the part in memory, so marks set for the earlier data
// do not carry over.
void clear_marks(LumpReloadPart& part) {
  part.dirty = false;
  part.changed = false;
}

// Returns 0 when the file cannot be opened, which the caller must test before writing.
int open_for_writing(const std::string& filename) {
  int fnum = 0;
  if (OPENFILE(filename, FOR_BINARY | ACCESS_WRITE, fnum) != FILE_OK) return 0;
  return fnum;
}

// A size disagreement: a level-4 script error inside a script command,
// otherwise a debug line naming the reader and its file.
void report_size_mismatch(const std::string& reader, const std::string& filename,
                          const std::string& message) {
  const std::string command = interpreter_active ? interpreter_context_name() : "";
  if (!command.empty())
    scripterr_filtered(command + message, 4);
  else
    debug(reader + "(" + filename + "): " + message);
}

// The size a tile-map file states; -1 by -1 when it is not a usable tile map.
XYPair tilemap_file_size(const std::string& filename) {
  TilemapInfo info;
  if (!GetTilemapInfo(filename, info)) return XYPair{-1, -1};
  return XYPair{info.wide, info.high};
}

// The map's size follows layer 0 alone; without layers it becomes 0 by 0.
void set_size_from_layer0() {
  mapsizetiles = maptiles.empty() ? XYPair{0, 0} : XYPair{maptiles[0].wide, maptiles[0].high};
}

}  // namespace

std::string mapstatetempname(int map, const std::string& prefix) {
  return tmpdir + prefix + std::to_string(map);
}

// ---- Readers -------------------------------------------------------------------------

void loadmapstate_gmap(int map, const std::string& prefix, bool dontfallback) {
  const std::string filename = mapstatetempname(map, prefix) + "_map.tmp";
  if (!isfile(filename)) {
    if (!dontfallback) loadmap_gmap(map);
    return;
  }
  clear_marks(lump_reloading.gmap);
  // Elements the file does not hold read as 0, never as the previous map's.
  gmap.assign(static_cast<size_t>(std::max(dimbinsize(4) + 1, 1)), 0);
  int fnum = 0;
  // If the file exists but cannot be opened, gmap stays all zero and gmap_loaded still runs.
  if (OPENFILE(filename, FOR_BINARY | ACCESS_READ, fnum) == FILE_OK) {
    std::vector<uint8_t> bytes(gmap.size() * 4, 0);
    const int64_t got = file_read(fnum, 1, bytes.data(), static_cast<int64_t>(bytes.size()));
    file_close(fnum);
    // Only whole words are taken: with 10 bytes read, words 0 and 1 are set and word 2 stays 0
    // although two of its bytes arrived. The top byte is made unsigned before its shift, so it
    // does not run into the sign bit of an int.
    for (size_t i = 0; i < gmap.size() && static_cast<int64_t>(i * 4 + 3) < got; ++i)
      gmap[i] = static_cast<int32_t>(bytes[i * 4] | bytes[i * 4 + 1] << 8 | bytes[i * 4 + 2] << 16 |
                                     static_cast<uint32_t>(bytes[i * 4 + 3]) << 24);
  }
  gmap_loaded();
}

void loadmapstate_npcd(int map, const std::string& prefix, bool dontfallback) {
  const std::string filename = mapstatetempname(map, prefix) + "_n.tmp";
  if (!isfile(filename)) {
    if (!dontfallback) loadmap_npcd(map);
    return;
  }
  // Only pool 0, the map's own definitions, is replaced; the global ones in pool 1 stay. NPCs
  // already placed then take their pictures from the new definitions.
  loadnpcd(filename, npcs[0], true);
  watch_npc_visibility_tags();
  reset_npc_graphics();
}

void loadmapstate_npcl(int map, const std::string& prefix, bool dontfallback) {
  const std::string filename = mapstatetempname(map, prefix) + "_l.reld.tmp";
  if (!isfile(filename)) {
    if (!dontfallback) loadmap_npcl(map);
    return;
  }
  load_npc_instances(filename, npc);
  watch_npc_visibility_tags();
}

namespace {

// A saved tile-map file (layers or pass map) is used only when its size is
// that of the current map's lump of the same letter: the map being shown is
// checked, whatever number the state has. Otherwise the size is reported
// and, unless dontfallback, the lump of the map argument is loaded.
template <typename Load, typename Fallback>
void load_sized_state(int map, const std::string& prefix, bool dontfallback,
                      const std::string& letter, const std::string& reader,
                      const std::string& message, Load load, Fallback fallback) {
  const std::string filename = mapstatetempname(map, prefix) + "_" + letter + ".tmp";
  if (!isfile(filename)) {
    if (!dontfallback) fallback(map);
    return;
  }
  const XYPair lump_size = tilemap_file_size(maplumpname(current_map_number(), letter));
  const XYPair file_size = tilemap_file_size(filename);
  // An unusable file has size -1 by -1, so without the test for w >= 0 two unusable files would
  // count as a match.
  if (file_size.w >= 0 && file_size.w == lump_size.w && file_size.h == lump_size.h) {
    load(filename);
    return;
  }
  report_size_mismatch(reader, filename,
                       message + xypair_size_str(file_size) + ", while the map is size " +
                           xypair_size_str(lump_size));
  if (!dontfallback) fallback(map);
}

}  // namespace

void loadmapstate_tilemap(int map, const std::string& prefix, bool dontfallback) {
  load_sized_state(map, prefix, dontfallback, "t", "loadmapstate_tilemap",
                   " Tried to load saved tilemap state which is size ",
                   [](const std::string& filename) {
                     // Reached only after the sizes matched. mapsizetiles is set from the new
                     // layers before the slices are updated and the leader's position is cropped,
                     // in tiles of 20 pixels.
                     clear_marks(lump_reloading.maptiles);
                     LoadTilemaps(maptiles, filename);
                     set_size_from_layer0();
                     update_map_layer_slices();
                     crop_map_position(cats[0].x, cats[0].y, kTilePixels);
                   },
                   loadmap_tilemap);
}

void loadmapstate_passmap(int map, const std::string& prefix, bool dontfallback) {
  // The pass map is compared with its own "p" lump, not with mapsizetiles, so this check does not
  // depend on the tile map having been loaded.
  load_sized_state(map, prefix, dontfallback, "p", "loadmapstate_passmap",
                   "tried to load saved passmap state which is size ",
                   [](const std::string& filename) {
                     clear_marks(lump_reloading.passmap);
                     LoadTilemap(passmap, filename);
                   },
                   loadmap_passmap);
}

void loadmapstate_zonemap(int map, const std::string& prefix, bool dontfallback) {
  const std::string base = mapstatetempname(map, prefix);
  const std::string filename = base + "_z.tmp";
  if (!isfile(filename)) {
    if (!dontfallback) loadmap_zonemap(map);
    return;
  }
  clear_marks(lump_reloading.zonemap);
  // Unlike the tile layers, zmap is overwritten before its size is known. On a mismatch the former
  // zones are therefore gone, and zmap is either cleaned to the map's size or read from the lump.
  LoadZoneMap(zmap, filename);
  if (zmap.wide == mapsizetiles.w && zmap.high == mapsizetiles.h) return;
  report_size_mismatch("loadmapstate_zonemap", base + "_z.tmp",
                       "tried to load saved zonemap state which is size " +
                           xypair_size_str(XYPair{zmap.wide, zmap.high}) +
                           ", while the map is size " + xypair_size_str(mapsizetiles));
  if (dontfallback)
    clean_zonemap(zmap, mapsizetiles.w, mapsizetiles.h);
  else
    loadmap_zonemap(map);
}

// The order matters: instances come before definitions, so the graphics reset after reading a
// definition file works on the new instances, and tiles come before zones because the zone check
// uses mapsizetiles. Flags of 40 load tiles (8), then zones (32).
void loadmapstate(int map, int flags, const std::string& prefix, bool dontfallback) {
  if (flags & mapstate_gmap) loadmapstate_gmap(map, prefix, dontfallback);
  if (flags & mapstate_npcl) loadmapstate_npcl(map, prefix, dontfallback);
  if (flags & mapstate_npcd) loadmapstate_npcd(map, prefix, dontfallback);
  if (flags & mapstate_tiles) loadmapstate_tilemap(map, prefix, dontfallback);
  if (flags & mapstate_passmap) loadmapstate_passmap(map, prefix, dontfallback);
  if (flags & mapstate_zonemap) loadmapstate_zonemap(map, prefix, dontfallback);
}

// ---- Writers -------------------------------------------------------------------------

void savemapstate_gmap(int map, const std::string& prefix) {
  const int fnum = open_for_writing(mapstatetempname(map, prefix) + "_map.tmp");
  if (!fnum) return;
  std::vector<uint8_t> bytes;
  bytes.reserve(gmap.size() * 4);
  for (int32_t word : gmap) {
    const uint32_t u = static_cast<uint32_t>(word);
    // The lowest byte goes first whatever the machine's own order, as loadmapstate_gmap expects:
    // 300 becomes 44, 1, 0, 0. Going through unsigned keeps negative words intact, so -1 is four
    // bytes of 255.
    for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<uint8_t>(u >> (8 * b)));
  }
  if (!bytes.empty()) file_write(fnum, 1, bytes.data(), static_cast<int64_t>(bytes.size()));
  file_close(fnum);
}

void savemapstate_npcd(int map, const std::string& prefix) {
  savenpcd(mapstatetempname(map, prefix) + "_n.tmp", npcs[0]);
}

void savemapstate_tilemap(int map, const std::string& prefix) {
  SaveTilemaps(maptiles, mapstatetempname(map, prefix) + "_t.tmp");
}

void savemapstate_passmap(int map, const std::string& prefix) {
  SaveTilemap(passmap, mapstatetempname(map, prefix) + "_p.tmp");
}

void savemapstate_zonemap(int map, const std::string& prefix) {
  SaveZoneMap(zmap, mapstatetempname(map, prefix) + "_z.tmp");
}

// Call this while the map's data are still in memory: the number only picks the file names, so
// after another map is loaded, that map's data would be stored under the old number.
void savemapstate(int map, int flags, const std::string& prefix) {
  if (flags & mapstate_gmap) savemapstate_gmap(map, prefix);
  if (flags & mapstate_npcl) save_npc_instances_tmp(map, prefix);
  if (flags & mapstate_npcd) savemapstate_npcd(map, prefix);
  if (flags & mapstate_tiles) savemapstate_tilemap(map, prefix);
  if (flags & mapstate_passmap) savemapstate_passmap(map, prefix);
  if (flags & mapstate_zonemap) savemapstate_zonemap(map, prefix);
}
