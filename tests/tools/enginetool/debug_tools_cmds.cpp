// The author's debug tools from outside.
// "enginetool debug-captions GAME [cpu=N] [textbox=1] [profiling=1] [errors=N]
// [gen205=N]": the debug menu's captions in that state, one a line.
// "enginetool npc-info GAME MAP": the description of each NPC instance of
// MAP (colour markup kept), a blank line after each.
// "enginetool textbox-info GAME BOX": the text the text box info overlay
// draws for BOX (no speaker).
#include <cstdio>
#include <string>

#include "core/debuglog.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/os.h"
#include "core/strutil.h"
#include "debug/debug_menu.h"
#include "debug/frame_profiler.h"
#include "debug/npc_info.h"
#include "debug/textbox_info.h"
#include "game/game_slices.h"
#include "gamedata/game_opening.h"
#include "gamedata/general_settings.h"
#include "gamedata/maps/doors.h"
#include "gamedata/maps/map_preparation.h"
#include "gamedata/maps/npc_defs.h"
#include "gamedata/maps/npc_instances.h"
#include "gamedata/maps/tilesets.h"
#include "game/map_layer_draw.h"
#include "gamedata/needs_game.h"
#include "gamedata/palettes.h"
#include "gamedata/upgrader.h"
#include "gfx/font.h"
#include "gfx/palette.h"
#include "gfx/spritecache.h"
#include "gfx/gfxio.h"
#include "menus/textbox.h"
#include "script/script_cache.h"
#include "storage/folders.h"
#include "support/open_game_data.h"
#include "tools/enginetool/enginetool.h"

namespace {

// Runs the debug menu, NPC and text box descriptions on a real game without a player session. Each
// command checks what it can of its arguments, opens the game into a temporary folder, sets the
// engine globals that the description code reads, prints the text and tears everything down again.
// Opening and closing are shared helpers and must be paired on every path once the game is open,
// or the temporary folder stays behind.
constexpr int kGenMasterPalette = 78;
// Kept outside the command so that the error-count lambda can read it without a capture.
int faked_errors = 0;

// The order matters: workingdir is built from tmpdir and must be set before the game is opened,
// and the font and the master palette number in gen are taken only after opening and upgrading.
void open_tool_game(const std::string& path) {
  log_dir = os_get_cwd() + "/";
  debug_in_startup = false;
  tmpdir = create_temp_dir();
  workingdir = tmpdir + "playing.tmp/";
  open_game_data(path);
  upgrade_options = UpgradeOptions{};
  upgrade(false);
  setfont(game_font_bits);
  load_master_and_uicolors(gen[kGenMasterPalette]);
  setdrawpalette(master_palette);
}

// The general document is closed before its folder is deleted, and tmpdir is cleared last because
// killdir still needs the path.
void close_tool_game() {
  close_general_reld();
  killdir(tmpdir, true);
  tmpdir.clear();
}

// Splits at the first '=': "cpu=2" gives key "cpu" and value 2. Without a '=' or with an
// unreadable number it returns false; in the second case key has already been changed.
bool parse_option(const std::string& arg, std::string& key, int32_t& value) {
  const size_t eq = arg.find('=');
  if (eq == std::string::npos) return false;
  key = arg.substr(0, eq);
  return parse_int(arg.substr(eq + 1), value, true);
}

int cmd_debug_captions(const EngineArgs& args) {
  struct State {
    // gen205 starts at -1, meaning that the game's own value stays; the others start at 0 and are
    // applied even when not given.
    int32_t cpu = 0, textbox = 0, profiling = 0, errors = 0, gen205 = -1;
  } st;
  // All options are read before the game is opened, so a bad one can return straight away with no
  // temporary folder to remove.
  for (size_t i = 1; i < args.size(); ++i) {
    std::string key;
    int32_t value = 0;
    if (!parse_option(args[i], key, value)) return engine_fail("not an option: " + args[i]);
    if (key == "cpu") st.cpu = value;
    else if (key == "textbox") st.textbox = value;
    else if (key == "profiling") st.profiling = value;
    else if (key == "errors") st.errors = value;
    else if (key == "gen205") st.gen205 = value;
    else return engine_fail("unknown option: " + key);
  }
  open_tool_game(args[0]);
  cpu_usage_mode = st.cpu;
  txt.showing = st.textbox != 0;
  script_profiling = st.profiling != 0;
  faked_errors = st.errors;
  debug_menu_error_count = [] { return faked_errors; };
  if (st.gen205 >= 0 && gen.size() > 205) gen[205] = st.gen205;
  for (const std::string& caption : debug_menu_captions()) std::printf("%s\n", caption.c_str());
  std::fflush(stdout);
  txt.showing = false;
  script_profiling = false;
  cpu_usage_mode = 0;
  close_tool_game();
  return 0;
}

int cmd_npc_info(const EngineArgs& args) {
  int32_t map = 0;
  if (!parse_int(args[1], map, true) || map < 0) return engine_fail("not a map: " + args[1]);
  open_tool_game(args[0]);
  // This check has to wait for the open game, since gen[0] holds its highest map number: with
  // gen[0] = 4, maps 0 to 4 pass and 5 is refused. The game is closed before failing.
  if (map > gen[0]) {
    close_tool_game();
    return engine_fail("no map " + args[1] + " in " + args[0]);
  }
  set_gfxio_defaults();
  sprite_empty_cache();
  palette16_reload_cache();
  load_global_npcs();
  setup_game_slices();
  // The map number, the previous map and the camera are globals, so they are set before the map is
  // prepared.
  doors_current_map = map;
  prevmap = -1;
  camera_x = camera_y = 0;
  prepare_map_no_battle();
  for (int i = 0; i < kMaxNPCInstances; ++i) {
    // An id of 0 marks an unused slot. The printed description is asked for by slot index, not by
    // id.
    if (npc[size_t(i)].id == 0) continue;
    std::printf("%s\n\n", describe_npc_info(i).c_str());
  }
  std::fflush(stdout);
  delete_game_slices();
  unloadmaptilesets(maptilesets);
  palette16_empty_cache();
  close_tool_game();
  return 0;
}

int cmd_textbox_info(const EngineArgs& args) {
  int32_t number = 0;
  if (!parse_int(args[1], number, true) || number < 0) return engine_fail("not a box: " + args[1]);
  open_tool_game(args[0]);
  TextBox box;
  LoadTextBox(box, number);
  // Uses the game's own width when gen[194] is positive, otherwise 320: a stored 640 gives 640, a
  // stored 0 gives 320.
  const int32_t width = gen.size() > 194 && gen[194] > 0 ? gen[194] : 320;
  std::printf("%s\n", textbox_debug_info_text(box, number, -1, width).c_str());
  std::fflush(stdout);
  close_tool_game();
  return 0;
}

const EngineCommand debug_captions_command(
    "debug-captions", "GAME [cpu=N] [textbox=1] [profiling=1] [errors=N] [gen205=N]  (the debug menu's captions)",
    1, cmd_debug_captions);
const EngineCommand npc_info_command("npc-info", "GAME MAP  (the description of each NPC instance of MAP)", 2,
                                     cmd_npc_info);
const EngineCommand textbox_info_command("textbox-info", "GAME BOX  (the text box info overlay's text for BOX)",
                                         2, cmd_textbox_info);

}  // namespace
