// Opening the chosen game: its lumps into the working folder, the log next
// to the game, the format checks, and everything that stays loaded while it
// is played. Then the game is played from its title.
#include <cstdio>
#include <string>

#include "backends/audio.h"
#include "backends/display_startup.h"
#include "backends/display_needs.h"
#include "backends/gamepad_settings.h"
#include "backends/input_settings.h"
#include "backends/input_state.h"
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
#include "gamedata/upgrader.h"
#include "game/needs_debug.h"
#include "game/needs_savegame.h"
#include "game/needs_script.h"
#include "game/commandline.h"
#include "game/game_choice.h"
#include "game/device_setup.h"
#include "game/game_flow.h"
#include "game/game_slices.h"
#include "gamedata/game_opening.h"
#include "gamedata/general_settings.h"
#include "gamedata/global_strings.h"
#include "gamedata/maps/npc_defs.h"
#include "gfx/fades.h"
#include "gfx/font.h"
#include "gfx/frame.h"
#include "gfx/palette.h"
#include "gfx/primitives.h"
#include "gfx/spritecache.h"
#include "gfx/text.h"
#include "gfx/vpages.h"
#include "storage/folders.h"
#include "storage/settings.h"

std::string game_instance_token;
bool game_opened = false;

namespace {

constexpr int kUIBackground = 0;
constexpr int kUIText = 13;
constexpr int kGenMusicVolume = 211;
constexpr int kGenSfxVolume = 212;

int32_t ui_colour(int k) { return k >= 0 && k < static_cast<int>(uilook.size()) ? uilook[k] : 0; }

// The folder of the debug log: beside the game when it can be written,
// else the program's folder, else the game's settings folder.
std::string choose_log_folder() {
  const std::string beside = trimfilename(game_path);
  if (!beside.empty() && diriswriteable(beside)) return beside;
  if (!app_dir.empty() && diriswriteable(app_dir)) return app_dir;
  return game_settings_dir;
}

void draw_loading_screen() {
  if (!graphics_layer_up()) return;
  Frame* page = vpage_frame(vpage);
  const int width = page ? page->w : 320;
  rectangle(0, 0, width, 17, ui_colour(kUIBackground), vpage);
  const std::string text = "Loading...";
  edgeprint(text, (width - textwidth(text)) / 2, 6, ui_colour(kUIText), vpage, false, true);
  setvispage(vpage, false);
}

void load_game_scripts() {
  // Another game opened in this run names its commands in its own file.
  clear_commandname_cache();
  load_script_names();
  load_qlp();
  read_srcfiles_txt();
  reset_script_state();
  reset_script_stack_state();
  interpreter_setup();
  free_fibre_group();
}

}  // namespace

void open_chosen_game() {
  set_game_dirs(game_path);
  flip_gamepad_buttons_by_layout();

  const std::string log_folder = choose_log_folder();
  end_debug();
  os_set_cwd(log_folder);
  if (!cmdline.log_dir_given) log_dir = add_trailing_slash(os_get_cwd());
  start_debug_log("Loading " + game_path);
  // The start-up ends with the game's log: what follows is the game's own,
  // not start-up text for the next log to copy nor start-up errors.
  debug_in_startup = false;
  debugline("curdir: " + os_get_cwd());
  debugline("tmpdir: " + tmpdir);
  debugline("settings_dir: " + settings_dir);
  debugline("config: " + global_config_file);
  if (headless) std::printf("Loading %s\n", game_path.c_str());
  draw_loading_screen();

  load_game_general_data();
  make_game_lumps_available();
  set_game_prefix_and_title();
  game_instance_token = std::to_string(random_below(2147483647));
  if (running_under_editor()) warn_editor_version_mismatch();
  check_game_format();
  load_game_font();
  // The editor's own folder is never upgraded by the player.
  if (!running_under_editor()) {
    upgrade_options = UpgradeOptions{cmdline.full_upgrade, cmdline.time_upgrade};
    upgrade(!game_from_run_request);
  }
  require_current_format();
  init_save_folder();
  load_game_achievements();

  set_music_volume(static_cast<float>(gen[kGenMusicVolume] * 0.01));
  set_global_sfx_volume(static_cast<float>(gen[kGenSfxVolume] * 0.01));
  sprite_empty_cache();
  palette16_reload_cache();
  setfont(game_font_bits);
  loadglobalstrings();
  load_global_npcs();
  load_game_scripts();

  if (graphics_layer_up()) fadeout_to_rgb(0, 0, 0, 500);
  apply_vpage_bitdepth();
  set_safe_zone_margin(read_config_int_within("gfx.margin", default_margin_for_console(), 0,
                                              kMaxSafeZoneMargin));
  setup_game_slices();
  reset_game_state();
  game_opened = true;
  play_opened_game();
  game_opened = false;
  // Back towards the game browser (or the game a script asked for): the
  // next game's start-up begins.
  debug_in_startup = true;
}
