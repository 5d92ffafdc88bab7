// Zone maps: for each tile of a map the set of zones (numbered areas drawn
// by the game's author) it belongs to, plus a record per zone (name, extra
// data), and the tree-document form they are stored in.
//
// Membership is compact: one 16-bit cell per tile. Bits 0-14 say which of
// 15 id slots the tile belongs to; the slots are those of the tile's 4 x 4
// block, or, when bit 15 is set, the tile's own list in tile_lists. A slot
// holds a zone id (1..65534), 0 (empty: readers stop there) or 0xFFFF
// (vacated: skipped, may be reused). A tile is in at most 15 zones.
//
// Document (root "zonemap"): "w", "h", "zones" (one "zone" = id each, with
// "name" and "extravec"), "rows" (one "y" = row each, holding "zone" = id
// nodes whose "spans" byte string lists (outside run, inside run) pairs
// from column 0).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/hashtable.h"
#include "core/typedarray.h"

namespace Reload {
struct Node;
}

// Zone ids a cell slot can hold.
constexpr int32_t kZoneIdMax = 65534;
constexpr uint16_t kZoneSlotVacated = 0xFFFF;
constexpr int kZoneSlots = 15;
// The largest zone map a document may ask for, in tiles: bounds the cells
// allocated for a size read from a game's file.
constexpr int64_t kZoneMapMaxTiles = 16 * 1024 * 1024;

struct ZoneInfo {
  int32_t id = 0;
  std::string name;
  int32_t numtiles = 0;        // tiles whose cell has the zone's bit
  TypedArray extra = nullptr;  // integer vector, or null when never made

  ZoneInfo() = default;
  explicit ZoneInfo(int32_t zone_id) : id(zone_id) {}
  ZoneInfo(const ZoneInfo&) = delete;
  ZoneInfo& operator=(const ZoneInfo&) = delete;
  ZoneInfo(ZoneInfo&& other) noexcept;
  ZoneInfo& operator=(ZoneInfo&& other) noexcept;
  ~ZoneInfo();
};

struct ZoneMap {
  std::vector<ZoneInfo> zones;   // in order of creation
  int32_t wide = 0, high = 0;
  int32_t wide_blocks = 0, high_blocks = 0;
  std::vector<uint16_t> tiles;       // wide * high cells, row by row
  std::vector<uint16_t> block_ids;   // 16 words per block (15 used), row of blocks by row
  HashTable tile_lists;              // key x << 16 | y; value 15 malloc'd uint16 slots

  int32_t numzones() const { return static_cast<int32_t>(zones.size()); }
};

// A rectangle of tiles.
struct ZoneRect {
  int32_t x = 0, y = 0, w = 0, h = 0;
};

// Frees everything the zone map holds and makes it an empty map of
// wide x high tiles (negative sizes count as 0).
void clean_zonemap(ZoneMap& zmap, int32_t wide, int32_t high);

// The record of zone id, appended (zeroed) when missing.
ZoneInfo& zone_info_of(ZoneMap& zmap, int32_t id);

// -1 when tile (x, y) is in zone id, else 0 (also off the map).
int CheckZoneAtTile(const ZoneMap& zmap, int32_t id, int32_t x, int32_t y);
// False when tile (x, y) is in no zone at all, or off the map: a quick test
// to put before CheckZoneAtTile where many tiles are asked about.
inline bool tile_in_some_zone(const ZoneMap& zmap, int32_t x, int32_t y) {
  if (x < 0 || y < 0 || x >= zmap.wide || y >= zmap.high) return false;
  return (zmap.tiles[size_t(x) + size_t(y) * size_t(zmap.wide)] & 0x7FFF) != 0;
}
// value true adds the tile to the zone: -1 when it is in the zone
// afterwards, 0 off the map, for an id outside 1..65534, or when the tile is
// full ("SetZoneTile: tile too full"). value false removes it and gives -1.
int SetZoneTile(ZoneMap& zmap, int32_t id, int32_t x, int32_t y, bool value = true);
void UnsetZoneTile(ZoneMap& zmap, int32_t id, int32_t x, int32_t y);

// The ids (at most limit) of the zones of tile (x, y) in slot order; empty
// off the map.
void zones_at_tile(const ZoneMap& zmap, std::vector<int32_t>& result, int32_t x, int32_t y,
                   int32_t limit = kZoneIdMax);
std::vector<int32_t> zones_at_tile_sorted(const ZoneMap& zmap, int32_t x, int32_t y,
                                          int32_t limit = kZoneIdMax);

// Writes the zone map (or the part inside rect) as a "zonemap" document.
void SaveZoneMap(const ZoneMap& zmap, const std::string& filename,
                 std::optional<ZoneRect> rect = std::nullopt);
// Appends the "rows" section for rect (the whole map when absent).
void SerializeZoneTiles(const ZoneMap& zmap, Reload::Node* parent,
                        std::optional<ZoneRect> rect = std::nullopt);
// Adds the tiles of the "rows" child of root to a zone map the caller has
// sized with clean_zonemap.
void DeserializeZoneTiles(ZoneMap& zmap, Reload::Node* root);
// Replaces the zone map by the document in filename; a document that cannot
// be loaded or is not a usable zone map leaves it unchanged (logged).
void LoadZoneMap(ZoneMap& zmap, const std::string& filename);
