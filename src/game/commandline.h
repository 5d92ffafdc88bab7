// The command line and the arguments file "quendaro_arguments.txt".
#pragma once
#include <string>
#include <vector>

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

int game_option_dispatcher(const std::string& option, const std::string& value);
int common_option_handler(const std::string& option, const std::string& value);
