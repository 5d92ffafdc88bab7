// The player's start-up, once per process: the process itself, folders,
// the log, settings, the command line, then the devices.
#include "game/needs_debug.h"
#include "game/startup.h"

#include "game/needs_savegame.h"

#include <cstdio>
#include <string>
#include <vector>

#include "backends/audio.h"
#include "backends/display_startup.h"
#include "backends/input_state.h"
#include "core/crashreport.h"
#include "core/debuglog.h"
#include "core/early_setup.h"
#include "core/errors.h"
#include "core/intern.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/os.h"
#include "core/paths.h"
#include "core/random.h"
#include "core/timers.h"
#include "core/version.h"
#include "game/commandline.h"
#include "game/global_nodes.h"
#include "game/tmpdir.h"
#include "gfx/font.h"
#include "storage/filelayer.h"
#include "storage/folders.h"
#include "storage/settings.h"

std::string exename;
std::string exepath;
std::vector<std::string> commandline_leftovers;

namespace {

std::string with_slash(const std::string& dir) {
  return (!dir.empty() && dir.back() == '/') ? dir : dir + "/";
}

// "MM-DD-YYYY HH:MM:SS", local time.
std::string start_date_text() { return local_time_text("%m-%d-%Y %H:%M:%S"); }

}  // namespace

void early_init(int argc, char* argv[]) {
  install_runtime_error_hook();
  init_locale();
  os_dynamic_imports_init();
  exename = argc > 0 && argv[0] ? trimextension(trimpath(argv[0])) : "";
  setup_exception_handling();
  init_interned_strings();
  set_fpu_precision();
  reseed_random(debug_clock_seconds() * 1e9);
}

void start_up_sequence(int argc, char* argv[]) {
  program_start_time = debug_clock_seconds();
  early_init(argc, argv);
  create_global_nodes_doc();
  orig_dir = os_get_cwd();
  set_app_dir(argc, argv);
  exepath = trim_trailing_slashes(trimfilename(os_program_path()));
  log_dir = with_slash(os_get_cwd());
  set_openfile_hook(game_file_filter, true, true);
  debug_in_startup = true;
  start_debug_log("Starting QUENDARO Game");
  debugline(start_date_text());
  debugline(long_version() + build_options_text());
  debugline("sysinfo: " + get_system_info());
  debugline("exepath: " + exepath + ", exe: " + std::string(argc > 0 && argv[0] ? argv[0] : ""));
  debugline("orig_dir: " + orig_dir);
  debugline("curdir: " + os_get_cwd());
  settings_dir = get_settings_dir();
  documents_dir = get_documents_dir();
  desktop_dir = get_desktop_dir();
  create_run_tmpdir();
  write_keepalive_file();
  set_global_config_file();
  debugline("config: " + global_config_file);
  flip_gamepad_buttons_by_layout();
  // The built-in fonts (slots 3 and 4) must exist before anything can
  // report an error on screen; a game's own font comes when it opens.
  std::vector<int32_t> builtin_font;
  get_default_game_font(builtin_font);
  set_fallback_font(builtin_font);
  prefer_configured_gfx_backend();
  commandline_leftovers = process_command_line(game_option_dispatcher, argc, argv,
                                               orig_dir + "/quendaro_arguments.txt");
  // An unattended run whose recording cannot be replayed could only play on
  // by itself where nobody sees it: it says why and ends with an error
  // status. (Asked here, when every option has been read in whatever order,
  // and before the notice of an unreadable file, which waits for Enter when
  // the player was started from a terminal.)
  if (cmdline.autotest && !replay_option_refusal.empty()) {
    const std::string why = "-autotest ends the run: " + replay_option_refusal;
    debug(why);
    std::fprintf(stderr, "%s\n", why.c_str());
    exitprogram(false, 1);
  }
  if (!replay_option_notice.empty()) display_message_fallback(replay_option_notice);
  if (cmdline.spawned_from_vantor) {
    debugline("Spawned from Vantor");
    handshake_with_Vantor();
  } else {
    steam_init();
  }
  // Resolution, zoom, the display, the window title and unlocked resizing.
  start_display_from_settings();
  music_init();
  if (headless) {
    std::printf("Running headless\n");
    std::fflush(stdout);
  }
}
