// The command line: options are handled by a chain of handlers; what no
// handler takes is left over for start-up to use as the game path.
#include "game/commandline.h"

#include <cstdio>

#include "backends/backend_choice.h"
#include "backends/display_startup.h"
#include "core/debuglog.h"
#include "core/errors.h"
#include "core/paths.h"
#include "core/strutil.h"
#include "core/version.h"
#include "gfx/gfxio.h"
#include "storage/embed.h"
#include "storage/folders.h"

namespace {

// On this platform an absolute path begins with "/", so that prefix cannot
// also mark an option: only "-" and "--" do.
bool option_name(const std::string& argument, std::string& option) {
  if (argument.empty() || argument[0] == '/') return false;
  option = argument;
  return commandline_flag(option);
}

}  // namespace

void gather_command_line_args(std::vector<std::string>& args, int argc, char* argv[],
                              const std::string& args_file) {
  args.clear();
  if (!args_file.empty() && fileisreadable(args_file)) {
    debugline("Reading additional commandline arguments from " + args_file);
    std::vector<std::string> lines;
    lines_from_file(lines, args_file);
    args.insert(args.end(), lines.begin(), lines.end());
  }
  for (int i = 1; i < argc && argv[i] && argv[i][0]; ++i) args.emplace_back(argv[i]);
}

std::vector<std::string> process_command_line(OptionHandler handler, int argc, char* argv[],
                                              const std::string& args_file) {
  std::vector<std::string> args, leftovers;
  gather_command_line_args(args, argc, argv, args_file);
  size_t i = 0;
  while (i < args.size()) {
    std::string option;
    if (!option_name(args[i], option)) {
      leftovers.push_back(args[i]);
      ++i;
      continue;
    }
    std::string value, ignored;
    bool has_value = i + 1 < args.size() && !option_name(args[i + 1], ignored);
    if (has_value) value = args[i + 1];
    int n = handler(option, value);
    if (n == 0) {
      leftovers.push_back(args[i]);
      n = 1;
    }
    // A handler that consumes a value it was never given ("-maxfps" with a
    // bad value) must not swallow the option that follows.
    if (n == 2 && !has_value) n = 1;
    i += n;
  }
  return leftovers;
}

int common_option_handler(const std::string& option, const std::string& value) {
  if (option == "v" || option == "version") {
    display_message_fallback(long_version() + "\n" + build_options_text());
    terminate_program(0);
  }
  if (option == "appdir") return 2;  // taken by the early scan at start-up
  if (option == "dump-embed") {
    terminate_program(dump_embedded_file(value, trimpath(value)) ? 0 : 1);
  }
  if (option == "list-embeds") {
    list_embedded_files();
    display_message_fallback("Wrote to g/c_debug.txt");
    terminate_program(0);
  }
  if (option == "log") {
    std::string folder = absolute_with_orig_path(value);
    if (!value.empty() && isdir(folder) && diriswriteable(folder)) {
      std::string dir = folder.back() == '/' ? folder : folder + "/";
      if (!paths_equal(dir, log_dir)) {
        end_debug();
        log_dir = dir;
        start_debug_log("Starting log (-log option)");
      }
      return 2;
    }
    display_message_fallback("log dir \"" + folder + "\" is not valid.\r\n" +
                             "a valid argument to -log must be a writable folder that exists.");
    return 1;
  }
  return 0;
}

int game_option_dispatcher(const std::string& option, const std::string& value) {
  // The upgrade and game handlers join this chain, between the common and
  // the back-end handlers, as their subsystems are built.
  if (int n = allgfx_option_handler(option, value)) return n;
  if (int n = common_option_handler(option, value)) return n;
  if (int n = backend_option_handler(option, value)) return n;
  // Whatever nobody took goes to the loaded back end's own options.
  if (gfx_setoption) return gfx_setoption(option.c_str(), value.c_str());
  return 0;
}
