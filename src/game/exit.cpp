// The one orderly way out of the program, and the fatal shortcuts to it.
#include <string>

#include "backends/audio.h"
#include "backends/needs_game.h"
#include "backends/sfx.h"
#include "backends/window_settings.h"
#include "core/debuglog.h"
#include "core/errors.h"
#include "core/intern.h"
#include "core/intstack.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/needs_gfx.h"
#include "game/commandline.h"
#include "game/exit.h"
#include "game/game_choice.h"
#include "game/game_slices.h"
#include "gamedata/needs_game.h"
#include "game/map_layer_draw.h"
#include "game/needs_menus.h"
#include "menus/needs_game.h"

#include "game/needs_debug.h"
#include "game/needs_savegame.h"
#include "game/needs_script.h"
#include "game/tmpdir.h"
#include "gfx/fades.h"
#include "gfx/font.h"
#include "gfx/gfxstate.h"
#include "gfx/palette.h"
#include "storage/folders.h"
#include "storage/settings.h"

namespace {
// UI colour "Fadeout: quitting game".
constexpr int kUIFadeoutQuit = 46;
}  // namespace

bool game_palette_active = false;

void close_music_backend() {
  debugline("Closing music backend...");
  music_close();
  // The sound slots share the device that the music side has just closed.
  sound_close();
  debugline("...done");
}

void release_held_graphics() {
  // The program may end from inside any loop: the sprites and palettes that
  // the game's slices, map tilesets and title hold go back to their caches
  // before the caches' shutdown checks that nothing is held any more.
  delete_game_slices();
  unloadmaptilesets(maptilesets);
  release_title_screen();
}

void exitprogram(bool fade_out, int exit_code) {
  // No other game's log will come: the lines held since a game was quit,
  // and the end of the run, go where the log is now.
  resume_debug_log();
  debugline("Cleaning up and terminating exitcode=" + std::to_string(exit_code));
  game_palette_active = false;
  if (fade_out && graphics_layer_up()) fadeout_to_master_colour(uilook[kUIFadeoutQuit], 500);
  release_stack();
  reset_script_state();
  free_eval_stack();
  close_music_backend();
  remove_run_tmpdir();
  free_modified_lumps();
  release_held_graphics();
  // Devices: the graphics layer (when up) and the fonts, which start-up
  // loads before any display exists.
  restoremode();
  unload_all_fonts();
  steam_shutdown();
  // The 16-colour palettes the game loaded are held by raw pointers; left
  // for the static destructors they would be lost, not freed.
  palette16_empty_cache();
  // Last of the finalisers: the names of tree-document nodes and slice
  // properties point into these tables, and nothing after here reads one.
  destroy_interned_strings();
  debugline("End.");
  terminate_program(exit_code);
}

void exit_saving_settings(int exit_code) {
  // The window's zoom and size are the user's own only while no game is
  // open: a game sets its own (the automatic zoom of its screen size), and
  // saving those would make them the next start's. With a game open only a
  // full-screen switch the user made is kept, as quitting the game keeps it.
  if (game_path.empty())
    save_window_settings();
  else
    save_fullscreen_setting_if_changed();
  exitprogram(false, exit_code);
}

// A game picked in the browser can always go back to it; otherwise only
// "-noexit" keeps the player from leaving to the operating system.
bool exit_allowed() { return game_from_browser || !cmdline.noexit; }

void fatal_exit() { exitprogram(false, 1); }

void fatal_bug(const std::string& message) {
  showerror_at(message, true, true);
  // The screen ends the program; it can only come back here when a fatal
  // error is already ending it, and this must not return either.
  terminate_program(1);
}

void fatal_error(const std::string& message) {
  showerror_at(message, true, false);
  terminate_program(1);
}
