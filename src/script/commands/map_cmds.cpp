// Map, camera, tile and map-state commands: what the player sees of the
// current map, its tiles and walls, the general data of game and map, the
// layers' tilesets and animations, and map state kept in temporary files.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/bitarray.h"
#include "core/errors.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/needs_script.h"
#include "game/map_screen.h"
#include "game/needs_menus.h"
#include "gamedata/maps/map_lumps.h"
#include "gamedata/maps/map_slices.h"
#include "gamedata/maps/map_state.h"
#include "gamedata/maps/maplumpname.h"
#include "gamedata/maps/npc_instances.h"
#include "gamedata/maps/tilemap.h"
#include "gamedata/maps/tilesetdata.h"
#include "gamedata/maps/tilesets.h"
#include "gamedata/needs_debug.h"
#include "gamedata/needs_game.h"
#include "script/command_support.h"
#include "script/command_table.h"
#include "script/commands/families.h"
#include "script/handles.h"
#include "script/script_errors.h"
#include "script/world_checks.h"
#include "storage/folders.h"
#include "storage/records.h"   // writeblock

namespace {

// Serves the script commands that steer the camera and read or change the current map. A handler
// takes its arguments through command_arg, works on shared globals such as gen, gmap, maptiles,
// passmap and maptilesets, and leaves an answer, if it has one, in command_result. Arguments that
// are refused leave command_result unassigned. Edits to tiles, passability or gmap also set the
// matching dirty flag in lump_reloading. gen is reached mostly through gen_word and set_gen, which
// read a word past its end as 0 and drop a write there.
int32_t gen_word(size_t word) { return word < gen.size() ? gen[word] : 0; }
void set_gen(size_t word, int32_t value) {
  if (word < gen.size()) gen[word] = value;
}
// Layer 0 stands for the size of the whole map; with no layers loaded both dimensions are 0.
int32_t map_wide() { return maptiles.empty() ? 0 : maptiles[0].wide; }
int32_t map_high() { return maptiles.empty() ? 0 : maptiles[0].high; }
// Gives -1 when no layers are loaded, so the range tests in cmd_readmapblock and cmd_writemapblock
// then refuse every layer number.
int32_t last_layer() { return int32_t(maptiles.size()) - 1; }
// An omitted layer argument means layer 0, so a script that passes only coordinates works on that
// layer.
int32_t layer_arg(int i) { return command_argc > i ? command_arg(i) : 0; }

// gen(50) holds the backdrop number plus one, because 0 is what cmd_showmap stores to bring the
// map back. Argument 4 is stored as 5, and -1 gives 0, the same as showing the map. The upper
// limit is gen(100).
void cmd_showbackdrop() { set_gen(50, std::clamp(add_wrap(command_arg(0), 1), 0, std::max(0, gen_word(100)))); }
void cmd_showmap() { set_gen(50, 0); }

// gen(45) holds the camera mode and the words from gen(46) on hold that mode's operands: 0 follows
// a hero, 1 an NPC, 2 pans, 3 focuses on a point and -1 is set by cmd_putcamera. The operands
// change meaning with the mode, so both must be written together.
void cmd_camerafollowshero() {
  set_gen(45, 0);
  set_gen(46, std::clamp(command_arg(0), 0, 3));
}

void cmd_camerafollowsnpc() {
  const int index = npcref_index(command_arg(0), 0, 0);
  // A reference that gives no usable index leaves the camera in the mode it already had.
  if (index < 0 || index >= kMaxNPCInstances) return;
  set_gen(45, 1);
  set_gen(46, index);
}

void cmd_pancamera() {
  // A speed of at least 1 keeps the division below from dividing by zero, and a negative distance
  // becomes no movement.
  const int32_t speed = std::max(command_arg(2), 1), distance = std::max(command_arg(1), 0);
  set_gen(45, 2);
  set_gen(46, std::clamp(command_arg(0), 0, 3));
  // Turns a distance in 20-pixel tiles into a number of steps of speed pixels. Speed 4 over 3
  // tiles gives 15 steps; speed 3 over 1 tile gives 6.67, rounded to 7.
  set_gen(47, round_saturate(20.0 / speed * distance));
  set_gen(48, speed);
}

// Takes the target in pixels as the camera's top left corner. The target passes through
// limitcamera before it is stored, and the speed loses its sign and is stored once for each axis.
void focus_on(double x, double y, int32_t speed) {
  int32_t cx = round_saturate(x), cy = round_saturate(y);
  set_gen(45, 3);
  limitcamera(cx, cy);
  set_gen(46, cx);
  set_gen(47, cy);
  set_gen(48, abs_wrap(speed));
  set_gen(49, abs_wrap(speed));
}

void cmd_focuscamera() {
  const XYPair screen = get_resolution();
  // Converts a tile position to the camera corner that puts the tile in the middle of the screen.
  // On a screen 320 wide, tile 10 starts at pixel 200 and (320 - 20) / 2 is 150, so the camera
  // goes to 50 and leaves 150 pixels on each side of the tile.
  focus_on(double(command_arg(0)) * 20 - (screen.x - 20) * 0.5, double(command_arg(1)) * 20 - (screen.y - 20) * 0.5,
           command_arg(2));
}

void cmd_currentmap() { command_result = current_map_number(); }
void cmd_92() { command_result = gen_word(51); }
void cmd_93() { command_result = gen_word(52); }
void cmd_94() { command_result = gen_word(53); }

int32_t tile_of(const TileMap& map, int32_t x, int32_t y) {
  // An empty map must be turned away before the clamps, since std::clamp needs its upper bound to
  // be no lower than its lower one and a width of 0 would give -1.
  if (map.data.empty() || map.wide <= 0 || map.high <= 0) return 0;
  // Coordinates off the map read the nearest edge tile: on a map 64 wide, x = -5 reads column 0
  // and x = 100 reads column 63.
  x = std::clamp(x, 0, map.wide - 1);
  y = std::clamp(y, 0, map.high - 1);
  return readblock(map.data.data(), map.wide, map.high, x, y);
}
// Clamps as tile_of does, so a write off the map changes the nearest edge tile and is not dropped.
void set_tile(TileMap& map, int32_t x, int32_t y, int32_t value) {
  if (map.data.empty() || map.wide <= 0 || map.high <= 0) return;
  x = std::clamp(x, 0, map.wide - 1);
  y = std::clamp(y, 0, map.high - 1);
  writeblock(map.data.data(), map.wide, map.high, x, y, value);
}

void cmd_readmapblock() {
  const int32_t layer = layer_arg(2);
  if (layer < 0 || layer > last_layer()) return;
  command_result = tile_of(maptiles[size_t(layer)], command_arg(0), command_arg(1));
}

void cmd_writemapblock() {
  const int32_t tile = command_arg(2), layer = layer_arg(3);
  // A tile outside 0 to 255 cancels the write here, while cmd_writepassblock clamps its value, so
  // 300 becomes 255 there.
  if (layer < 0 || layer > last_layer() || tile < 0 || tile > 255) return;
  set_tile(maptiles[size_t(layer)], command_arg(0), command_arg(1), tile);
  lump_reloading.maptiles.dirty = true;
}

void cmd_readpassblock() { command_result = tile_of(passmap, command_arg(0), command_arg(1)); }
void cmd_writepassblock() {
  set_tile(passmap, command_arg(0), command_arg(1), std::clamp(command_arg(2), 0, 255));
  lump_reloading.passmap.dirty = true;
}

void cmd_putcamera() {
  set_gen(45, -1);
  camera_x = command_arg(0);
  // The requested position goes into the live camera first, and limitcamera then works on those
  // same globals.
  camera_y = command_arg(1);
  limitcamera(camera_x, camera_y);
}
void cmd_camerapixelx() { command_result = camera_x; }
void cmd_camerapixely() { command_result = camera_y; }

void refresh_layers() { refresh_map_slice(); }

// Loads tilesets for display without changing gmap, unlike cmd_changetileset, so a later load from
// gmap undoes it. Without a layer, a negative tileset reloads what gmap names. The highest tileset
// accepted is gen(33).
void cmd_loadtileset() {
  const int32_t tileset = command_arg(0);
  const int32_t layer = command_argc >= 2 ? command_arg(1) : -1;
  if (tileset > gen_word(33)) return;
  if (layer < 0) {
    if (tileset < 0) {
      loadmaptilesets(maptilesets, gmap, false);
    } else {
      for (int l = 0; l < kMapLayers; ++l) {
        // A zero word marks a layer without a tileset of its own; only those layers take the new
        // default, and layers with their own keep it.
        const size_t word = size_t(layer_tileset_index(l));
        if (word < gmap.size() && gmap[word] == 0) loadtilesetdata(maptilesets, l, tileset);
      }
    }
  } else if (check_map_layer(layer, serrWarn) && tileset >= 0 && layer < kMapLayers) {
    loadtilesetdata(maptilesets, layer, tileset);
  }
  refresh_layers();
}

// Records the choice in gmap and then loads all tilesets from it, so the gmap write has to come
// before loadmaptilesets.
void cmd_changetileset() {
  const int32_t tileset = command_arg(0);
  const int32_t layer = command_argc >= 2 ? command_arg(1) : -1;
  if (tileset > gen_word(33)) return;
  if (layer >= 0) {
    if (!check_map_layer(layer, serrWarn) || layer >= kMapLayers) return;
    const size_t word = size_t(layer_tileset_index(layer));
    // A layer's word holds the tileset plus one, with 0 left for no tileset of its own: tileset 5
    // is stored as 6, and -1 is stored as 0. The map-wide default in gmap[0] below is stored
    // without the offset.
    if (word < gmap.size()) gmap[word] = std::max(add_wrap(tileset, 1), 0);
  } else if (tileset >= 0 && !gmap.empty()) {
    gmap[0] = tileset;
  }
  lump_reloading.maptiles.dirty = true;
  loadmaptilesets(maptilesets, gmap, false);
  refresh_layers();
}

void cmd_readgeneral() {
  const int32_t index = command_arg(0);
  if (index >= 0 && size_t(index) < gen.size()) command_result = gen[size_t(index)];
}
void cmd_writegeneral() {
  const int32_t index = command_arg(0);
  if (index < 0 || size_t(index) >= gen.size()) return;
  gen[size_t(index)] = command_arg(1);
}

// Scripts can reach only these gmap words. Reading and writing share the test so that they accept
// the same indices, and the size comparison comes after the sign has been settled.
bool gmap_index_allowed(int32_t index) {
  return ((index >= 0 && index <= 19) || index == 32 || index == 33 || index == 378) && size_t(index) < gmap.size();
}
void cmd_readgmap() {
  if (gmap_index_allowed(command_arg(0))) command_result = gmap[size_t(command_arg(0))];
}
void cmd_writegmap() {
  const int32_t index = command_arg(0);
  if (!gmap_index_allowed(index)) return;
  gmap[size_t(index)] = command_arg(1);
  // State that depends on a gmap word is brought up to date here, after the store, so that it sees
  // the new value.
  if (index == 2 || index == 3) update_menu_items();
  // gmap(4) is how long the map's name shows on entry; writing it ends the
  // showing already running.
  if (index == 4) map_name_display.ticks = 0;
  if (index == 16) setup_walkabout_layers();
  if (index == 19) refresh_map_slice();
  lump_reloading.gmap.dirty = true;
}

// Without an argument, with -1 or with the current map's number, the answer comes from the loaded
// layers; for another map it is read from that map's tilemap lump.
void map_size(bool width) {
  const int32_t map = command_argc >= 1 ? command_arg(0) : -1;
  if (map == -1 || map == current_map_number()) {
    command_result = width ? map_wide() : map_high();
    return;
  }
  if (!bounds_check_arg(map, 0, gen_word(0), "map number", "", serrBadOp)) return;
  TilemapInfo info;
  GetTilemapInfo(maplumpname(map, "t"), info);
  command_result = width ? info.wide : info.high;
}
void cmd_mapwidth() { map_size(true); }
void cmd_mapheight() { map_size(false); }

// Slots 0 to 31 are saved under the "state" prefix. Slot 255 stands for the current map, saved
// under "map" with its own number, and other slots do nothing. Loading and deleting follow the
// same numbering.
void cmd_savemapstate() {
  const int32_t parts = command_arg(0), slot = command_arg(1);
  if (slot >= 0 && slot <= 31) savemapstate(slot, parts, "state");
  if (slot == 255) savemapstate(current_map_number(), parts, "map");
}
void cmd_loadmapstate() {
  const int32_t parts = command_arg(0), slot = command_arg(1);
  if (slot >= 0 && slot <= 31) loadmapstate(slot, parts, "state", true);
  if (slot == 255) loadmapstate(current_map_number(), parts, "map", false);
}
void cmd_resetmapstate() { loadmap_from_lumps(current_map_number(), command_arg(0)); }

// parts is a bit mask, and each bit that is set removes one temporary file. The suffixes must
// match the names used when the state is saved.
void delete_cached_map_state(int map, int parts, const std::string& prefix) {
  static const std::pair<int, const char*> suffixes[] = {
      {mapstate_gmap, "_map.tmp"}, {mapstate_npcl, "_l.reld.tmp"}, {mapstate_npcd, "_n.tmp"},
      {mapstate_tiles, "_t.tmp"}, {mapstate_passmap, "_p.tmp"},  {mapstate_zonemap, "_z.tmp"}};
  const std::string base = mapstatetempname(map, prefix);
  for (const auto& [bit, suffix] : suffixes)
    if (parts & bit) killfile(base + suffix);
}
void cmd_deletemapstate() {
  const int32_t parts = command_arg(0);
  // Leaving out the slot means 255, the current map's own saved state.
  const int32_t slot = command_argc >= 2 ? command_arg(1) : 255;
  if (slot >= 0 && slot <= 31) delete_cached_map_state(slot, parts, "state");
  if (slot == 255) delete_cached_map_state(current_map_number(), parts, "map");
}

// Gives null for a layer out of range, and the entry may itself be null, so callers test the
// pointer before using it.
TilesetData* layer_tileset(int32_t layer) {
  if (layer < 0 || layer >= kMapLayers) return nullptr;
  return maptilesets[size_t(layer)];
}

void cmd_settileanimationoffset() {
  const int32_t animation = command_arg(0), layer = layer_arg(2);
  if (!check_map_layer(layer, serrBound)) return;
  TilesetData* ts = layer_tileset(layer);
  // Only animations 0 and 1 exist in state, and the remainder keeps the offset below 160, so 170
  // is stored as 10.
  if (ts && (animation == 0 || animation == 1)) ts->state[animation].cycle = command_arg(1) % 160;
}
void cmd_gettileanimationoffset() {
  const int32_t animation = command_arg(0), layer = layer_arg(1);
  if (!check_map_layer(layer, serrBound)) return;
  TilesetData* ts = layer_tileset(layer);
  if (ts && (animation == 0 || animation == 1)) command_result = ts->state[animation].cycle;
}
void cmd_animationstarttile() {
  const int32_t tile = command_arg(0), layer = layer_arg(1);
  if (!check_map_layer(layer, serrBound) || tile < 0 || tile > 255) return;
  TilesetData* ts = layer_tileset(layer);
  // Without a tileset there is no animation state to consult: tiles below 160 are answered as
  // themselves and higher ones as 0.
  if (!ts) {
    command_result = tile < 160 ? tile : 0;
    return;
  }
  command_result = animated_tile_now(tile, ts->state);
}
void cmd_layertileset() {
  const int32_t layer = command_arg(0);
  if (!check_map_layer(layer, serrBound)) return;
  if (TilesetData* ts = layer_tileset(layer)) command_result = ts->num;
}

}  // namespace

// The handlers are local to this file, so a command can be reached by scripts only through its id
// here.
void register_map_commands() {
  register_command(32, cmd_showbackdrop);
  register_command(33, cmd_showmap);
  register_command(38, cmd_camerafollowshero);
  register_command(39, cmd_camerafollowsnpc);
  register_command(40, cmd_pancamera);
  register_command(41, cmd_focuscamera);
  register_command(80, cmd_currentmap);
  register_command(92, cmd_92);
  register_command(93, cmd_93);
  register_command(94, cmd_94);
  register_command(97, cmd_readmapblock);
  register_command(98, cmd_writemapblock);
  register_command(99, cmd_readpassblock);
  register_command(100, cmd_writepassblock);
  register_command(137, cmd_putcamera);
  register_command(142, cmd_camerapixelx);
  register_command(143, cmd_camerapixely);
  register_command(144, cmd_loadtileset);
  register_command(147, cmd_readgeneral);
  register_command(148, cmd_writegeneral);
  register_command(178, cmd_readgmap);
  register_command(179, cmd_writegmap);
  register_command(180, cmd_mapwidth);
  register_command(181, cmd_mapheight);
  register_command(245, cmd_savemapstate);
  register_command(246, cmd_loadmapstate);
  register_command(247, cmd_resetmapstate);
  register_command(248, cmd_deletemapstate);
  register_command(253, cmd_settileanimationoffset);
  register_command(254, cmd_gettileanimationoffset);
  register_command(255, cmd_animationstarttile);
  register_command(305, cmd_changetileset);
  register_command(306, cmd_layertileset);
}
