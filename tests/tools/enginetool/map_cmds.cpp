// "enginetool map-info GAME MAP": the map as the player's map preparation
// loads it, one fact a line. "enginetool map-render GAME MAP OUT.bmp": the
// map's layers, overhead layer and NPC walkabouts at camera 0,0 and tick 0
// on a page the size of the whole map, as an 8-bit BMP in the game's master
// palette. GAME is a ".rpg" file or a game folder, opened as game-info does.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "core/debuglog.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/needs_gfx.h"
#include "core/os.h"
#include "game/game_slices.h"
#include "game/map_layer_draw.h"
#include "game/map_screen.h"
#include "gamedata/upgrader.h"
#include "gamedata/game_opening.h"
#include "gamedata/general_settings.h"
#include "gamedata/maps/doors.h"
#include "gamedata/maps/map_lumps.h"
#include "gamedata/maps/map_preparation.h"
#include "gamedata/maps/maplumpname.h"
#include "gamedata/maps/npc_defs.h"
#include "gamedata/maps/npc_instances.h"
#include "gamedata/maps/tilesetdata.h"
#include "gamedata/maps/tilesets.h"
#include "gamedata/needs_game.h"
#include "gamedata/palettes.h"
#include "gfx/frame.h"
#include "gfx/font.h"
#include "gfx/frame_files.h"
#include "gfx/gfxio.h"
#include "gfx/palette.h"
#include "gfx/spritecache.h"
#include "gfx/vpages.h"
#include "slices/slice.h"
#include "slices/slice_layout.h"
#include "slices/slice_lookup_codes.h"
#include "storage/folders.h"
#include "support/open_game_data.h"
#include "tools/enginetool/enginetool.h"

namespace {

constexpr int kGenMasterPalette = 78;

// Opens the game as the player does up to the upgrader, its log in the
// current folder and its lumps in a temporary folder of its own.
void open_tool_game(const std::string& path) {
  log_dir = os_get_cwd() + "/";
  debug_in_startup = false;
  tmpdir = create_temp_dir();
  workingdir = tmpdir + "playing.tmp/";
  open_game_data(path);
  // The player plays its upgraded copy; the map is shown as it sees it.
  upgrade_options = UpgradeOptions{};
  upgrade(false);
}

void close_tool_game() {
  delete_game_slices();
  unloadmaptilesets(maptilesets);
  palette16_empty_cache();
  close_general_reld();
  killdir(tmpdir, true);
  tmpdir.clear();
}

bool parse_map(const std::string& text, int& map) {
  try {
    size_t used = 0;
    map = std::stoi(text, &used);
    return used == text.size() && map >= 0;
  } catch (...) {
    return false;
  }
}

// The game's palettes and NPCs, its slice tree, then map preparation as a
// new game runs it.
bool load_tool_map(const std::string& game, const std::string& map_arg, int& map) {
  if (!parse_map(map_arg, map)) return false;
  open_tool_game(game);
  if (map > gen[0]) return false;
  set_gfxio_defaults();
  // As the player's opening does: nothing cached from before the game.
  sprite_empty_cache();
  palette16_reload_cache();
  // The game's font, as the opening sets it before anything draws text.
  setfont(game_font_bits);
  load_master_and_uicolors(gen[kGenMasterPalette]);
  setdrawpalette(master_palette);
  load_global_npcs();
  setup_game_slices();
  doors_current_map = map;
  prevmap = -1;
  camera_x = camera_y = 0;
  prepare_map_no_battle();
  return true;
}

std::string lookup_name(const Slice* sl) {
  const std::string name = SpecialLookupCodeName(sl->Lookup, false);
  return name.empty() ? std::to_string(sl->Lookup) : name;
}

int cmd_map_info(const EngineArgs& args) {
  int map = 0;
  if (!load_tool_map(args[0], args[1], map)) {
    if (!tmpdir.empty()) close_tool_game();
    return engine_fail("no map " + args[1] + " in " + args[0]);
  }
  std::printf("name=%s\n", current_map_name.c_str());
  std::printf("width=%d\nheight=%d\nlayers=%d\n", mapsizetiles.x, mapsizetiles.y,
              static_cast<int>(maptiles.size()));
  for (size_t i = 0; i < gmap.size(); ++i) std::printf("gmap%zu=%d\n", i, gmap[i]);
  for (size_t i = 0; i < maptiles.size() && i < maptilesets.size(); ++i)
    std::printf("layer%zu_tileset=%d\n", i, maptilesets[i] ? maptilesets[i]->num : -1);
  int index = 0;
  for (Slice* ch = SliceTable.MapRoot ? SliceTable.MapRoot->FirstChild : nullptr; ch;
       ch = ch->NextSibling, ++index)
    std::printf("sort%d=%s %d\n", index, lookup_name(ch).c_str(), ch->Sort);
  for (int i = 0; i < kMaxNPCInstances; ++i) {
    const NPCInst& n = npc[i];
    if (n.id == 0) continue;
    std::printf("npc %d id=%d pool=%d x=%d y=%d dir=%d\n", i, n.id, n.pool, n.x, n.y, n.dir);
  }
  for (int i = 0; i < kDoorsPerMap; ++i)
    if (current_map_doors[i].exists)
      std::printf("door %d x=%d y=%d\n", i, current_map_doors[i].x, current_map_doors[i].y);
  MapDoorLinks links{};
  DeserializeDoorLinks(maplumpname(map, "d"), links);
  // A link that leads nowhere at all (door 0 to door 0 of map 0 from a map
  // without door 0) is an unused entry.
  for (int i = 0; i < kDoorLinksPerMap; ++i) {
    const DoorLink& l = links[i];
    const bool used = l.source != 0 || l.dest != 0 || l.dest_map != 0 ||
                      (current_map_doors[0].exists && i == 0);
    if (used) std::printf("link %d src=%d dest=%d map=%d\n", i, l.source, l.dest, l.dest_map);
  }
  close_tool_game();
  return 0;
}

int cmd_map_render(const EngineArgs& args) {
  int map = 0;
  if (!load_tool_map(args[0], args[1], map)) {
    if (!tmpdir.empty()) close_tool_game();
    return engine_fail("no map " + args[1] + " in " + args[0]);
  }
  const int page = allocatepage(std::max(mapsizetiles.x * 20, 1), std::max(mapsizetiles.y * 20, 1), 8);
  if (page < 0) {
    close_tool_game();
    return engine_fail("cannot make a page the size of map " + args[1]);
  }
  // The whole map is the screen: the camera stays at 0,0.
  vpage = dpage = page;
  UpdateSliceTreeRootSize(false);
  draw_game_screen();
  std::error_code ec;
  std::filesystem::remove(args[2], ec);
  frame_export_bmp8(args[2], vpage_frame(page), master_palette);
  free_page(page);
  close_tool_game();
  if (!std::filesystem::is_regular_file(args[2], ec)) return engine_fail("cannot write " + args[2]);
  return 0;
}

const EngineCommand map_info_command(
    "map-info", "GAME MAP  (the map as map preparation loads it, one fact a line)", 2, cmd_map_info);
const EngineCommand map_render_command(
    "map-render",
    "GAME MAP OUT.bmp  (layers, overhead layer and NPCs at camera 0,0 and tick 0 on a page of "
    "the whole map; 8-bit, master palette)",
    3, cmd_map_render);

}  // namespace
