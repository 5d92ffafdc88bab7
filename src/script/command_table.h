// The built-in commands: one handler per command id, kept in a table that
// the interpreter jumps through. Each family of commands lives in a file of
// its own under commands/ and adds its handlers in its register function.
// Every id 0 to 815 has an entry; one whose family is not built reports the
// unsupported command.
#pragma once
#include <cstdint>
#include <string>

#include "script/command_names.h"
#include "script/script_stack.h"

using CommandHandler = void (*)();

constexpr int32_t max_command_id = 815;

// For the family register functions.
void register_command(int32_t id, CommandHandler handler);
// Runs the command of id on command_args; unknown ids are reported.
void run_builtin_command(int32_t id);
// The built-in name of id, "" when it has none.
std::string builtin_command_name(int32_t id);
// Argument i of the running command, 0 when the script left it out.
inline int32_t command_arg(int32_t i) { return i < command_argc && i >= 0 ? command_args[i] : 0; }

// The name of math operator id, "" outside 0 to 25.
std::string math_operator_name(int32_t id);
