// The command line: options are handled by a chain of handlers; what no
// handler takes is left over for start-up to use as the game path.
#include "game/commandline.h"

#include "backends/backend_choice.h"
#include "backends/display_startup.h"
#include "backends/window_settings.h"
#include "core/debuglog.h"
#include "core/strutil.h"
#include "gfx/gfxio.h"
#include "storage/folders.h"

CommandLineSettings cmdline;
IPCChannel* vantor_channel = nullptr;

namespace {

// On this platform an absolute path begins with "/", so that prefix cannot
// also mark an option: only "-" and "--" do.
bool option_name(const std::string& argument, std::string& option) {
  if (argument.empty() || argument[0] == '/') return false;
  option = argument;
  return commandline_flag(option);
}

void set_dispatcher_flags(const std::string& option, const std::string& value) {
  if (option == "zoom" || option == "z" || option == "width" || option == "w") {
    cmdline.window_size_given = true;
    zoom_set_on_commandline = true;
  }
  // The zoom itself: the back end would get it first, but display start-up
  // hands the back end gfx_zoom, so that is where it must go.
  int32_t zoom = 0;
  if ((option == "zoom" || option == "z") && parse_int(value, zoom)) set_scale_factor(zoom, true);
  if (option == "fullscreen" || option == "f" || option == "windowed" || option == "w") {
    cmdline.screen_mode_given = true;
    fullscreen_set_on_commandline = true;
  }
  if (option == "log") cmdline.log_dir_given = true;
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

int game_option_dispatcher(const std::string& option, const std::string& value) {
  set_dispatcher_flags(option, value);
  if (int n = allgfx_option_handler(option, value)) return n;
  if (int n = common_option_handler(option, value)) return n;
  if (int n = upgrade_option_handler(option, value)) return n;
  if (int n = game_option_handler(option, value)) return n;
  if (int n = backend_option_handler(option, value)) return n;
  // Whatever nobody took goes to the loaded back end's own options.
  if (gfx_setoption) return gfx_setoption(option.c_str(), value.c_str());
  return 0;
}
