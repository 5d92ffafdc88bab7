// Starting again: the per-game start values, the wipe of the game in
// progress, and closing the game after its last reset.
#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

#include "backends/audio.h"
#include "backends/input_state.h"
#include "backends/mouse.h"
#include "backends/sfx.h"
#include "backends/window_settings.h"
#include "core/debuglog.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/needs_gfx.h"
#include "core/needs_script.h"
#include "core/os.h"
#include "core/paths.h"
#include "core/random.h"
#include "game/needs_debug.h"
#include "game/needs_menus.h"
#include "game/needs_savegame.h"
#include "game/needs_script.h"
#include "game/caterpillar.h"
#include "game/exit.h"
#include "game/game_choice.h"
#include "game/game_flow.h"
#include "game/game_slices.h"
#include "game/game_state.h"
#include "game/hero_pathing.h"
#include "game/reset_gamepads.h"
#include "game/main_loop_requests.h"
#include "game/map_layer_draw.h"
#include "game/map_screen.h"
#include "game/tmpdir.h"
#include "game/walkabouts.h"
#include "gamedata/general_settings.h"
#include "gamedata/maps/npc_instances.h"
#include "gamedata/needs_game.h"
#include "gamedata/record_sizes.h"
#include "gfx/fades.h"
#include "gfx/palette.h"
#include "gfx/spritecache.h"
#include "slices/slice.h"
#include "slices/types/map_slice.h"
#include "slices/slice_handles.h"
#include "storage/folders.h"
#include "storage/records.h"
#include "storage/settings.h"

namespace fs = std::filesystem;

namespace {

constexpr int kGenMaxShop = 97;
constexpr int kGenStartMap = 104;
constexpr int kUIFadeoutNewGame = 43;

// Empties one party slot; the values a later hero there does not set again
// (learnt-now bits, experience multiplier, portrait, auto battle) stay.
void empty_party_slot(int slot) {
  HeroState& h = gam.hero[size_t(slot)];
  if (h.id >= 0) h.name += "(deleted)";
  h.id = -1;
  if (Slice*& container = hero_walkabout_container(slot)) DeleteSlice(&container, 0);
  h.sl = nullptr;
  h.locked = 0;
  h.base.fill(0);
  h.cur.fill(0);
  h.max.fill(0);
  for (auto& list : h.spells) list.fill(0);
  h.levelmp.fill(0);
  h.lev = h.lev_gain = 0;
  h.exp_cur = h.exp_next = 0;
  h.battle_pic = h.battle_pal = 0;
  h.def_wep = 0;
  h.pic = h.pal = 0;
  h.rename_on_status = 0;
  h.elementals.fill(0);
  h.hand_pos = {};
  h.hand_pos_overridden = 0;
  h.equip = {-1, -1, -1, -1, -1};
}

}  // namespace

void reset_vehicle_state() { vstate = VehicleState{}; }

void discard_textbox() { reset_textbox_state(); }

void clean_inventory() { inventory.assign(kInventorySlots, InventorySlot{}); }

void reset_game_state() {
  gam.map = gen[kGenStartMap];
  // The starting map is the game's data: a negative one names no map (nor
  // any lump), so it is reported as the bad data it is, and the game starts
  // on map 0.
  if (gam.map < 0) {
    debugerror("Invalid starting map " + std::to_string(gam.map) +
               " in the general data; starting on map 0");
    gam.map = 0;
  }
  gam.prev_map = -1;
  gam.same_map = 0;
  gam.map_prep_string.clear();
  prevmap = -1;
  gam.last_battle_result = 0;
  reset_mouse_pathing_state();
  gam.after_battle_word = -1;
  random_battle_countdown = random_vary_percent(100, 60);
  defaultcursorstate();
  virtual_gamepad_shown = false;
  const size_t shops = size_t(std::max(gen[kGenMaxShop], 0)) + 1;
  gam.shop_stock.assign(shops, std::vector<int32_t>(50, 0));
  gam.shop_stock_text.assign(shops, std::vector<std::string>(50));
  gam.shop_stock_sig.assign(shops, std::vector<StockSignature>(50));
  reset_gamepad_remaps();
  load_virtual_gamepad_buttons("virtual_gamepad");
  achievements_reset_state();
}

void resetgame() {
  gam.map = 0;
  cats[0] = CatEntry{};
  text_input_wanted = false;
  camera_x = camera_y = 0;
  gold = 0;
  shown_value_text.clear();
  free_camera_on = 0;
  gameplay_paused = false;
  bload_array(game_lump_prefix + ".gen", gen, "General data is missing from " + game_path);
  check_game_resolution();
  // Pathing first: the leader's destination marker lives in the slice tree
  // that is deleted below.
  for (int rank = 0; rank < 4; ++rank) cancel_hero_pathfinding(rank, false);
  for (NPCInst& inst : npc) clear_npc_inst(inst);
  std::fill(tag_bits.begin(), tag_bits.end(), 0);
  std::fill(onetime_bits.begin(), onetime_bits.end(), 0);
  for (int slot = 0; slot < kPartySlots; ++slot) empty_party_slot(slot);
  update_hero_cat_slots();
  clean_inventory();
  std::fill(global_variables.begin(), global_variables.end(), 0);
  reset_vehicle_state();
  delete_every_state_tempfile();
  discard_textbox();
  for (Plotstring& s : plotstrings) s = Plotstring{};
  reset_menu_stack();
  killallscripts();
  free_fibre_group();
  script_log_game_ended();
  // With no script running, scripts the editor recompiled can all reload.
  reload_scripts_changed_by_editor();
  reset_timers();
  plotslices_reuse_count = 0;
  delete_game_slices();
  setup_game_slices();
  release_persist_reld();
  reset_game_state();
}

void recreate_run_tmpdir() {
  debugline("Recreating " + tmpdir);
  release_keepalive_file();
  killdir(tmpdir, true);
  const std::string place = trim_trailing_slashes(tmpdir);
  std::error_code ec;
  // Made as start-up makes it: a real folder of this user, for this user only.
  if (makedir(tmpdir) != 0 || !os_is_own_real_dir(tmpdir) ||
      fs::is_symlink(fs::symlink_status(place, ec))) {
    fatal_error("Can't recreate temp directory " + tmpdir);
  }
  fs::permissions(place, fs::perms::owner_all, fs::perm_options::replace, ec);
  write_keepalive_file();
}

void quit_game() {
  game_palette_active = false;
  end_game_window_settings(!run_game_request.empty());
  discard_textbox();
  reset_script_state();
  unloadmaptilesets(maptilesets);
  // The layer slices keep a pointer to their tileset; they get the empty one.
  for (size_t layer = 0; layer < SliceTable.MapLayer.size(); ++layer)
    if (SliceTable.MapLayer[layer]) ChangeMapSliceTileset(SliceTable.MapLayer[layer], maptilesets[layer]);
  if (SliceTable.ObsoleteOverhead) ChangeMapSliceTileset(SliceTable.ObsoleteOverhead, maptilesets[0]);
  unloadtilemaps(maptiles);
  unloadtilemap(passmap);
  unloadtilemap(foemap);
  clean_zonemap(zmap, 0, 0);
  for (int rank = 0; rank < 4; ++rank) cancel_hero_pathfinding(rank, false);
  delete_game_slices();
  report_leaked_global_nodes();
  close_general_reld();
  clear_record_sizes_cache();
  clear_stored_fixbits();
  stopsong();
  reset_sound_slots();
  clean_dead_tmpdirs();
  game_lump_prefix.clear();
  game_path.clear();
  // Settings are read from the global file again.
  game_config_file.clear();
  flip_gamepad_buttons_by_layout();
  sprite_empty_cache();
  palette16_reload_cache();
  if (!game_from_browser && run_game_request.empty()) exitprogram(true, 0);
  recreate_run_tmpdir();
  if (graphics_layer_up()) fadeout_to_master_colour(uilook[kUIFadeoutNewGame], 500);
}
