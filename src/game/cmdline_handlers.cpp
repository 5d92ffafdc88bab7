// The option handlers of the game flow: the common options (version, help,
// log folder, embedded files), the upgrader's and the game's own.
#include <cstdio>
#include <string>

#include "backends/backend_choice.h"
#include "core/channel.h"
#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_backends.h"
#include "core/paths.h"
#include "core/strutil.h"
#include "core/version.h"
#include "game/commandline.h"
#include "game/needs_savegame.h"
#include "game/needs_script.h"
#include "game/tmpdir.h"
#include "storage/embed.h"
#include "storage/folders.h"

// Carries out the options that the command-line dispatcher offers, first to the common handler,
// then to the upgrader's and the game's. Requests for information, such as version or help, are
// answered at once and end the run, while the others mostly store a setting for later code to
// read. The return value also decides what is parsed next: 2 uses up the following argument, and 1
// leaves it to be examined in its own right. Branches that call end_before_devices have no return
// of their own and rely on it not coming back.
void editor_channel_hook(int) {}

void disable_runtime_error_trap() { remove_runtime_error_hook(); }

int common_option_handler(const std::string& option, const std::string& value) {
  if (option == "v" || option == "version") {
    display_message_fallback(long_version() + "\n" + build_options_text());
    end_before_devices(0);
  }
  if (option == "?" || option == "h" || option == "help") {
    // Loaded first because the help text names the current back end and appends that back end's
    // own options.
    load_any_gfx_backend();
    display_message_fallback(commandline_help_text());
    end_before_devices(0);
  }
  // Returning 2 also claims the folder, which would otherwise be left over and taken for a game
  // path.
  if (option == "appdir") return 2;  // taken by the early scan at start-up
  if (option == "dump-embed") {
    // The exit code reports the outcome, 0 for a written file and 1 for a failure; trimpath drops
    // the folder part from the output name.
    end_before_devices(dump_embedded_file(value, trimpath(value)) ? 0 : 1);
  }
  if (option == "list-embeds") {
    list_embedded_files();
    display_message_fallback("Wrote to g/c_debug.txt");
    end_before_devices(0);
  }
  if (option == "log") {
    std::string folder = absolute_with_orig_path(value);
    if (!value.empty() && isdir(folder) && diriswriteable(folder)) {
      // The closing slash is added once here, since log_dir is stored in that form.
      std::string dir = folder.back() == '/' ? folder : folder + "/";
      if (!paths_equal(dir, log_dir)) {
        // The running log is ended before log_dir changes and the new one started after it; naming
        // the folder already in use skips this and keeps the log going.
        end_debug();
        log_dir = dir;
        start_debug_log("Starting log (-log option)");
      }
      return 2;
    }
    display_message_fallback("log dir \"" + folder + "\" is not valid.\r\n" +
                             "a valid argument to -log must be a writable folder that exists.");
    // Only the option is taken, so the rejected folder is looked at next as an argument of its
    // own.
    return 1;
  }
  if (option == "rawexx") {
    disable_runtime_error_trap();
    return 1;
  }
  return 0;
}

int upgrade_option_handler(const std::string& option, const std::string&) {
  if (option == "time-upgrade") {
    cmdline.time_upgrade = true;
    return 1;
  }
  if (option == "full-upgrade") {
    cmdline.full_upgrade = true;
    return 1;
  }
  return 0;
}

namespace {

// Without a channel name the game starts normally, but a named channel that cannot be opened ends
// the run with code 10. The spawned flag is set only once the channel is open.
int from_vantor_option(const std::string& value) {
  if (value.empty()) {
    debug("-from_Vantor option ignored because channel not specified");
    return 1;
  }
  if (!channel_open_client(vantor_channel, value)) {
    debug("Failed to open channel '" + value + "'");
    editor_channel_hook(0);
    end_before_devices(10);
  }
  cmdline.spawned_from_vantor = true;
  debugline("Reading commands from channel_to_Vantor '" + value + "'");
  editor_channel_hook(-1);
  return 2;
}

}  // namespace

int game_option_handler(const std::string& option, const std::string& value) {
  if (option == "errlvl") {
    // The script error reporter's own threshold: reports at or below it are
    // dropped from the start of the run.
    if (parse_int(value, err_suppress_lvl)) return 2;
    // A missing or unreadable level selects 3, and the argument that follows is left for the
    // parser.
    err_suppress_lvl = 3;
    return 1;
  }
  if (option == "autotest") {
    debug("Autotesting mode enabled!");
    cmdline.autotest = true;
    autotest_mode = true;
    run_without_speed_control();
    return 1;
  }
  if (option == "scriptlog") {
    cmdline.script_logging = true;
    return 1;
  }
  if (option == "print" || option == "printonly") {
    cmdline.trace_to_stdout = true;
    trace_print_option = true;
    // "printonly" includes everything "print" does, so it sets both pairs of flags.
    if (option == "printonly") cmdline.trace_to_stdout_only = trace_printonly_option = true;
    return 1;
  }
  if (option == "debugkeys") {
    debugline("--debugkeys used");
    cmdline.debug_keys = true;
    return 1;
  }
  if (option == "autosnap") {
    if (parse_int(value, cmdline.autosnap)) {
      debug("Autosnap mode enabled every " + std::to_string(cmdline.autosnap) + " ticks");
      return 2;
    }
    debug("WARNING: autosnap argument was ignored because it should be followed by an integer");
    return 1;
  }
  if (option == "from_Vantor") return from_vantor_option(value);
  if (option == "reset_platform_achievements") {
    debug("Enqueuing platform achievement reset");
    achievements_enqueue_platform_reset();
    return 1;
  }
  if (option == "debug-achieve") {
    cmdline.debug_achievements = true;
    return 1;
  }
  if (option == "noexit") {
    debugline("Disable exit to OS");
    cmdline.noexit = true;
    return 1;
  }
  return 0;
}
