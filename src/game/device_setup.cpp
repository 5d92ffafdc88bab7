// Device set-up and the choice of a game, once per game played.
#include "game/device_setup.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "backends/audio.h"
#include "backends/display_startup.h"
#include "backends/events.h"
#include "backends/gamepad_settings.h"
#include "backends/heldkeys.h"
#include "backends/input_settings.h"
#include "backends/mouse.h"
#include "backends/window_settings.h"
#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/needs_gfx.h"
#include "core/os.h"
#include "core/paths.h"
#include "game/commandline.h"
#include "gamedata/game_path_check.h"
#include "game/game_choice.h"
#include "game/needs_menus.h"
#include "game/startup.h"
#include "game/needs_debug.h"
#include "gamedata/game_opening.h"
#include "gamedata/palettes.h"
#include "gfx/font.h"
#include "gfx/gfxio.h"
#include "gfx/gfxstate.h"
#include "storage/folders.h"
#include "storage/settings.h"

namespace fs = std::filesystem;

namespace {

constexpr GamepadMap kAndroidGamepadRemap = {0, 0, 0, 0, 28, 1, 1, 1, 73, 81, 71, 79};

void reset_gamepads() {
  for (int player = 0; player < 4; ++player) {
    GamepadMap remap = kAndroidGamepadRemap;
    remap_android_gamepad(player, remap);
  }
  hide_virtual_gamepad();
  remap_touchscreen_button(0, 28);
  remap_touchscreen_button(1, 1);
  for (int button = 2; button <= 5; ++button) remap_touchscreen_button(button, 0);
}

void default_window_settings() {
  setwindowtitle("Q.U.E.NDA.R.O");
  defaultcursorstate();
  mouse_confine_rect(-1, -1, -1, -1);
  debugline("Setting default window settings...");
  set_safe_zone_margin(default_margin());
  if (supports_fullscreen_toggle() && !fullscreen_set_on_commandline && gfx_setwindowed)
    gfx_setwindowed(-1);
  const XYPair configured = configured_resolution();
  set_resolution(configured.w, configured.h);
  unlock_resolution(320, 200);
  if (!zoom_set_on_commandline) set_scale_factor(configured_zoom(), true);
}

// No game given and none picked in the browser (or no screen to show one).
[[noreturn]] void no_game_to_play() {
  const std::string message =
      "No game to play: name a .rpg file or a .rpgdir folder on the command line";
  std::fprintf(stderr, "%s\n", message.c_str());
  debug(message);
  save_window_settings();
  exitprogram(false, 0);
}

}  // namespace

void make_fresh_working_folder() {
  workingdir = tmpdir + "playing.tmp/";
  const fs::path place(trim_trailing_slashes(workingdir));
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(place, ec);
  if (!ec && fs::exists(status)) {
    debug(trim_trailing_slashes(workingdir) + " already exists!");
    if (fs::is_directory(status)) {
      killdir(workingdir, true);
    } else {
      // A file or a link: removed as itself, whatever it points at.
      fs::remove(place, ec);
    }
  }
  if (makedir(workingdir) != 0 || !os_is_own_real_dir(workingdir) ||
      fs::is_symlink(fs::symlink_status(place, ec))) {
    fatal_error("Couldn't create " + workingdir);
  }
}

void device_setup_and_choice() {
  current_song = -1;
  current_master_palette = -1;
  // The engine's own palette, UI colours, box styles, font and text colour:
  // the game browser, shown before any game is loaded, draws with them.
  reset_default_gfx();
  if (graphics_layer_up()) {
    clear_page(vpage, -1);
    setvispage(vpage, false);
  }
  gen[60] = 1;
  reset_gamepads();
  if (run_game_request.empty()) default_window_settings();

  game_chosen = false;
  game_from_run_request = false;
  game_in_place = false;
  std::string browser_folder;

  std::string editor_game, editor_folder;
  const bool from_editor =
      run_game_request.empty() && editor_supplied_game(editor_game, editor_folder);
  // The editor's game is played in its own folder: no working folder here.
  if (!from_editor) make_fresh_working_folder();
  if (!run_game_request.empty()) {
    choose_requested_game();
  } else if (from_editor) {
    // The editor's game, played in place from its own working folder.
    choose_game_path(editor_game);
    workingdir = editor_folder;
    game_chosen = true;
    game_in_place = true;
  } else if (!commandline_used) {
    commandline_used = true;
    choose_game_from_arguments(commandline_leftovers, browser_folder);
  }
  if (!game_chosen) choose_game_beside_program(exename, exepath);
  if (!game_chosen) {
    game_from_browser = true;
    // Without a screen there is no browser to pick a game in.
    if (!graphics_layer_up() || headless) no_game_to_play();
    const std::string chosen =
        browse(3, browser_folder, "", "game_browse_rpg", true, !cmdline.noexit);
    if (chosen.empty() || !select_game_path(chosen)) no_game_to_play();
    // What the user made of the window in the browser is theirs: kept now,
    // before the game sets its own zoom and size.
    save_window_settings();
  }
}
