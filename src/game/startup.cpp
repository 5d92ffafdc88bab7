// The player's start-up sequence, as far as the program has parts to start.
#include <cstdint>
#include <string>
#include <vector>

#include "backends/display_startup.h"
#include "core/crashreport.h"
#include "core/debuglog.h"
#include "core/early_setup.h"
#include "core/errors.h"
#include "core/os.h"
#include "core/paths.h"
#include "core/needs_game.h"
#include "game/commandline.h"
#include "gfx/font.h"

void start_up_sequence(int argc, char* argv[]) {
  program_start_time = debug_clock_seconds();
  install_runtime_error_hook();
  os_dynamic_imports_init();
  orig_dir = os_get_cwd();
  set_app_dir(argc, argv);
  // Before the log opens: its messages go to the start-up text.
  setup_exception_handling();
  set_fpu_precision();
  std::string cwd = os_get_cwd();
  log_dir = (!cwd.empty() && cwd.back() == '/') ? cwd : cwd + "/";
  debug_in_startup = true;
  start_debug_log("Starting QUENDARO Game");
  debugline("sysinfo: " + system_info_text());
  // The built-in fonts (slots 3 and 4) must exist before anything can
  // report an error on screen; a game's own font comes later.
  std::vector<int32_t> builtin_font;
  get_default_game_font(builtin_font);
  set_fallback_font(builtin_font);
  prefer_configured_gfx_backend();
  // Nothing can be played yet, so the leftover arguments (the game path)
  // have no taker.
  process_command_line(game_option_dispatcher, argc, argv,
                       orig_dir + "/quendaro_arguments.txt");
  // The devices: resolution and zoom, the display, the window title.
  start_display_from_settings();
}
