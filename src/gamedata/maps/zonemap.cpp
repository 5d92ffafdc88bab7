// The zone map's membership operations: sizing, testing, adding and
// removing zones of a tile, and listing a tile's zones.
#include "gamedata/maps/zonemap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/debuglog.h"

ZoneInfo::ZoneInfo(ZoneInfo&& other) noexcept
    : id(other.id), name(std::move(other.name)), numtiles(other.numtiles), extra(other.extra) {
  other.extra = nullptr;
}

ZoneInfo& ZoneInfo::operator=(ZoneInfo&& other) noexcept {
  if (this != &other) {
    array_free(&extra);
    id = other.id;
    name = std::move(other.name);
    numtiles = other.numtiles;
    extra = other.extra;
    other.extra = nullptr;
  }
  return *this;
}

ZoneInfo::~ZoneInfo() { array_free(&extra); }

namespace {

constexpr uint16_t kOwnListBit = 0x8000;
constexpr uint16_t kFullBits = 0x7FFF;

bool on_map(const ZoneMap& zmap, int32_t x, int32_t y) {
  return x >= 0 && x < zmap.wide && y >= 0 && y < zmap.high;
}

uint32_t tile_key(int32_t x, int32_t y) {
  return (static_cast<uint32_t>(x) << 16) | static_cast<uint32_t>(y);
}

size_t cell_index(const ZoneMap& zmap, int32_t x, int32_t y) {
  return static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(zmap.wide);
}

// The 15 slots the tile's cell refers to: its own list or its block's.
const uint16_t* slot_list(const ZoneMap& zmap, int32_t x, int32_t y) {
  const uint16_t cell = zmap.tiles[cell_index(zmap, x, y)];
  if (cell & kOwnListBit) {
    return static_cast<const uint16_t*>(zmap.tile_lists.get(tile_key(x, y)));
  }
  const size_t block = static_cast<size_t>(x / 4) + static_cast<size_t>(y / 4) * zmap.wide_blocks;
  return &zmap.block_ids[block * 16];
}

uint16_t* slot_list(ZoneMap& zmap, int32_t x, int32_t y) {
  return const_cast<uint16_t*>(slot_list(static_cast<const ZoneMap&>(zmap), x, y));
}

void free_slot_list(void* list) { std::free(list); }

// Moves the tile onto a list of its own holding, packed from slot 0, the
// ids of the block slots its cell had. Null when no memory.
uint16_t* give_own_list(ZoneMap& zmap, int32_t x, int32_t y, const uint16_t* block_list) {
  auto* own = static_cast<uint16_t*>(std::calloc(kZoneSlots, sizeof(uint16_t)));
  if (!own) return nullptr;
  uint16_t& cell = zmap.tiles[cell_index(zmap, x, y)];
  int k = 0;
  for (int i = 0; i < kZoneSlots; ++i)
    if (cell & (1u << i)) own[k++] = block_list[i];
  zmap.tile_lists.add(tile_key(x, y), own);
  cell = static_cast<uint16_t>(kOwnListBit | ((1u << k) - 1));
  return own;
}

// Puts id into a slot of the list for the tile; false when none can take it.
bool take_slot(uint16_t* list, uint16_t& cell, uint16_t id) {
  int vacated = -1;
  for (int i = 0; i < kZoneSlots; ++i) {
    if (list[i] == id || list[i] == 0) {
      list[i] = id;
      cell |= static_cast<uint16_t>(1u << i);
      return true;
    }
    if (list[i] == kZoneSlotVacated) {
      vacated = i;
      if (i == kZoneSlots - 1) break;
    }
  }
  if (vacated < 0) return false;
  list[vacated] = id;
  cell |= static_cast<uint16_t>(1u << vacated);
  return true;
}

}  // namespace

void clean_zonemap(ZoneMap& zmap, int32_t wide, int32_t high) {
  zmap.zones.clear();
  zmap.tile_lists.destruct();
  wide = std::max(wide, 0);
  high = std::max(high, 0);
  zmap.wide = wide;
  zmap.high = high;
  zmap.wide_blocks = (wide + 3) / 4;
  zmap.high_blocks = (high + 3) / 4;
  zmap.tiles.assign(static_cast<size_t>(wide) * static_cast<size_t>(high), 0);
  zmap.block_ids.assign(
      static_cast<size_t>(zmap.wide_blocks) * static_cast<size_t>(zmap.high_blocks) * 16, 0);
  zmap.tile_lists.construct(64);
  zmap.tile_lists.value_delete = free_slot_list;
}

ZoneInfo& zone_info_of(ZoneMap& zmap, int32_t id) {
  for (ZoneInfo& info : zmap.zones)
    if (info.id == id) return info;
  // A vector, not grow_record_list: an entry owns a name and an array, which realloc cannot move.
  return zmap.zones.emplace_back(id);
}

int CheckZoneAtTile(const ZoneMap& zmap, int32_t id, int32_t x, int32_t y) {
  if (!on_map(zmap, x, y)) return 0;
  const uint16_t cell = zmap.tiles[cell_index(zmap, x, y)];
  const uint16_t* list = slot_list(zmap, x, y);
  if (!list) return 0;
  for (int i = 0; i < kZoneSlots; ++i) {
    if (list[i] == 0) return 0;
    if (list[i] == id) return (cell & (1u << i)) ? -1 : 0;
  }
  return 0;
}

int SetZoneTile(ZoneMap& zmap, int32_t id, int32_t x, int32_t y, bool value) {
  if (!value) {
    UnsetZoneTile(zmap, id, x, y);
    return -1;
  }
  // 0 and 0xFFFF mean "empty" and "vacated" in a slot, and larger ids do not
  // fit one: storing them would break the tile's list.
  if (!on_map(zmap, x, y) || id < 1 || id > kZoneIdMax) return 0;
  if (CheckZoneAtTile(zmap, id, x, y)) return -1;
  uint16_t& cell = zmap.tiles[cell_index(zmap, x, y)];
  uint16_t* list = slot_list(zmap, x, y);
  if (!list) return 0;
  if ((cell & kFullBits) == kFullBits) {
    debug("SetZoneTile: tile too full");
    return 0;
  }
  const auto zone_id = static_cast<uint16_t>(id);
  if (!take_slot(list, cell, zone_id)) {
    // Every slot of the block holds another zone. An own list never fills
    // up that way (each of its slots is one of the tile's zones, vacated or
    // empty), so only a block tile gets here.
    if (cell & kOwnListBit) return 0;
    list = give_own_list(zmap, x, y, list);
    if (!list || !take_slot(list, cell, zone_id)) return 0;
  }
  zone_info_of(zmap, id).numtiles += 1;
  return -1;
}

void UnsetZoneTile(ZoneMap& zmap, int32_t id, int32_t x, int32_t y) {
  if (!on_map(zmap, x, y) || id < 1 || id > kZoneIdMax) return;
  uint16_t* list = slot_list(zmap, x, y);
  if (!list) return;
  int slot = -1;
  for (int i = 0; i < kZoneSlots && slot < 0; ++i)
    if (list[i] == id) slot = i;
  if (slot < 0) return;
  uint16_t& cell = zmap.tiles[cell_index(zmap, x, y)];
  const auto bit = static_cast<uint16_t>(1u << slot);
  if (!(cell & bit)) return;

  zone_info_of(zmap, id).numtiles -= 1;
  if (cell & kOwnListBit) {
    list[slot] = kZoneSlotVacated;
  } else {
    const int32_t bx = x / 4 * 4, by = y / 4 * 4;
    int users = 0;
    for (int32_t ty = by; ty < std::min(by + 4, zmap.high); ++ty)
      for (int32_t tx = bx; tx < std::min(bx + 4, zmap.wide); ++tx)
        if (zmap.tiles[cell_index(zmap, tx, ty)] & bit) ++users;
    if (users == 1) list[slot] = kZoneSlotVacated;
  }
  cell = static_cast<uint16_t>(cell & ~bit);
}

void zones_at_tile(const ZoneMap& zmap, std::vector<int32_t>& result, int32_t x, int32_t y,
                   int32_t limit) {
  result.clear();
  if (!on_map(zmap, x, y)) return;
  const uint16_t cell = zmap.tiles[cell_index(zmap, x, y)];
  const uint16_t* list = slot_list(zmap, x, y);
  if (!list) return;
  for (int i = 0; i < kZoneSlots; ++i)
    if ((cell & (1u << i)) && list[i] <= limit) result.push_back(list[i]);
}

std::vector<int32_t> zones_at_tile_sorted(const ZoneMap& zmap, int32_t x, int32_t y,
                                          int32_t limit) {
  std::vector<int32_t> result;
  zones_at_tile(zmap, result, x, y, limit);
  std::sort(result.begin(), result.end());
  return result;
}
