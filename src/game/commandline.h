// The command line and the arguments file "quendaro_arguments.txt": the
// gathering of the arguments, the chain of option handlers and what the
// options of the game flow set.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct IPCChannel;

// An option handler: 0 not mine, 1 took the option, 2 took the option and
// the value that follows it.
using OptionHandler = int (*)(const std::string& option, const std::string& value);

// Lines of the arguments file first (when it can be read), then the
// program's own arguments up to the first empty one.
void gather_command_line_args(std::vector<std::string>& args, int argc, char* argv[],
                              const std::string& args_file);
// Feeds the options to the handler; what it does not take, and every
// argument that is not an option, comes back as leftovers in order.
std::vector<std::string> process_command_line(OptionHandler handler, int argc, char* argv[],
                                              const std::string& args_file);

// The handler start-up passes in: sets the flags below from the option's
// name, then asks the handlers in order (display and input, common, upgrade,
// game, back-end choice, the loaded back end's own).
int game_option_dispatcher(const std::string& option, const std::string& value);
int common_option_handler(const std::string& option, const std::string& value);
int upgrade_option_handler(const std::string& option, const std::string& value);
int game_option_handler(const std::string& option, const std::string& value);

// The help text (lines joined with CR LF).
std::string commandline_help_text();

// What the options set, each read where it takes effect.
struct CommandLineSettings {
  bool window_size_given = false;   // "zoom", "z", "width", "w"
  bool screen_mode_given = false;   // "fullscreen", "f", "windowed", "w"
  bool log_dir_given = false;       // "log"
  bool time_upgrade = false;        // the upgrader times its steps
  bool full_upgrade = false;        // the upgrader does everything the editor does
  bool autotest = false;
  bool script_logging = false;
  bool trace_to_stdout = false;     // "print"
  bool trace_to_stdout_only = false;  // "printonly"
  bool debug_keys = false;
  int32_t autosnap = 0;             // ticks between screenshots; 0 off
  bool spawned_from_vantor = false;
  bool debug_achievements = false;
  bool noexit = false;
};
extern CommandLineSettings cmdline;
// The editor's channel of "-from_Vantor"; null when none.
extern IPCChannel* vantor_channel;

// Called by "-from_Vantor" with -1 (opened) or 0 (failed); does nothing.
void editor_channel_hook(int opened);
// Lets fatal runtime errors reach an attached debugger instead of the error
// screen.
void disable_runtime_error_trap();

